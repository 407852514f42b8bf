#pragma once

#include "Korva/Graphics/Drawing/C2DGraphicsBase.h"
#include "Korva/Graphics/Images/CImageCatalog.h"
#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"

namespace Korva::Graphics {
// One image, drawn normally, tiled or stretched, with device-pixel snapping
// of chosen edges so the pieces of an image frame meet without seams. Tiled
// and stretched images are drawn from a bitmap cached at device resolution.
// Main thread only.
class CImageGraphics : public C2DGraphicsBase
{
public:
  enum FillMode : int
  {
    kFillNormal = 0,
    kFillRepeat = 1,
    kFillStretch = 2,
  };
  enum SnappedEdge : int
  {
    kSnapTop = 1,
    kSnapLeft = 2,
    kSnapBottom = 4,
    kSnapRight = 8,
  };

  CImageGraphics();
  ~CImageGraphics() override = default;

  void Draw(IDrawSurface& surface) override;
  bool IsOpaqueAt(const Core::C2DPoint& point) override;
  bool SetOpacity(double opacity) override;
  bool IsTransparent() override;

  // Takes ownership of both; neither redraws nor resizes.
  void SetImage(ISharedImageResource* resource, I2DDrawer* mouseMask);
  Core::C2DSize GetImageSize() const { return m_catalog.GetImageSize(0); }
  void SetSizeFromFirstImage() { SetSize(GetImageSize()); }
  void SetFillMode(int mode);
  void SetSnappedEdges(int edges);
  void SetStretchHorizontally(bool stretch);
  void SetStretchVertically(bool stretch);

private:
  Geometry::Rectangle<double> GetDrawingRectangle(IDrawSurface& surface) const;
  void DrawNormal(IDrawSurface& surface, double w, double h);
  void DrawRepeated(IDrawSurface& surface, double w, double h);
  void DrawStretched(IDrawSurface& surface, double w, double h);
  void PaintCache(IDrawSurface& surface, double opacity);
  void RefreshRepeatCache(double sx, double sy);
  void RefreshStretchCache(double sx, double sy);
  void ResizeCache(const Core::C2DSize& size);

  CImageCatalog m_catalog{1};
  int m_fillMode = kFillNormal;
  CDIBBitmap m_cache{Core::C2DSize(), 32};
  bool m_cacheDirty = false;
  double m_lastCacheScale = 0;
  double m_opacity = 1.0;
  int m_snappedEdges = 0;
  bool m_stretchHorizontally = false;
  bool m_stretchVertically = false;
};
} // namespace Korva::Graphics
