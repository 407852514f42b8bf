#pragma once

#include "Korva/Graphics/Resources/ISharedImageResource.h"

#include <string>

namespace Korva::Graphics {
class IGraphicResourcesManager;
class ISharedBitmap;

// A cached bitmap as an image resource, drawn at its display scale; on
// surfaces with a whole device size it draws from a copy rescaled for that
// device scale. Main thread only.
class CSharedBitmapResource : public ISharedImageResource
{
public:
  // Takes over the bitmap reference. grayBitmaps says which of the manager's
  // maps the bitmap came from; the name is the key of its cache entries.
  CSharedBitmapResource(ISharedBitmap* bitmap, bool grayBitmaps, double loadScale, double displayScale,
                        bool hasTransparency, IGraphicResourcesManager* manager, const char* name);
  CSharedBitmapResource(const CSharedBitmapResource&) = delete;
  CSharedBitmapResource& operator=(const CSharedBitmapResource&) = delete;
  ~CSharedBitmapResource() override;

  void Draw(IDrawSurface& surface) override;
  // Clips to the part only when the clip does not lie within it already (a
  // widget clipped to its film-strip frame), and to the bitmap's bounds only
  // when the part reaches past them.
  // Both final: they must draw the same part the same way.
  void DrawPart(IDrawSurface& surface, const Geometry::Rectangle<double>& source, double x, double y) final;
  void DrawPartInCallerState(IDrawSurface& surface, const Geometry::Rectangle<double>& source) final;
  bool GetPartBlit(const CDoublePair& deviceScale, const Geometry::Rectangle<double>& source, double opacity,
                   CBitmapBlit& blit) final;
  bool ShareBlitSource(const CDoublePair& deviceScale, CBlitSource& source) final;
  bool IsOpaqueAt(const Core::C2DPoint& point) override;
  bool SetOpacity(double opacity) override;
  Core::C2DSize GetSize() override { return m_size; }
  ISharedBitmap* GetBitmap(double scale) override;
  bool IsTransparent() override { return m_hasTransparency; }
  void SetStretched(bool stretched) override { m_stretched = stretched; }
  const void* GetSourceHandle() override;
  bool IsStretched() const { return m_stretched; }

private:
  // The bitmap's size at the display scale; the bitmap never changes.
  Core::C2DSize DrawnSize() const;

  struct CChosenBitmap
  {
    const ISharedBitmap* bitmap = nullptr;
    Core::C2DSize size;
  };
  // The bitmap drawn on the surface, with its size: the copy for its device
  // scale when the resource (of the given size) has a whole size in device
  // pixels there, else the bitmap; no bitmap when there is nothing to draw.
  CChosenBitmap ChooseBitmap(const CDoublePair& deviceScale, const Core::C2DSize& size);
  // Within a saved state: the chosen bitmap painted at the resource's size
  // with its opacity, clipped to the bitmap's bounds when asked.
  void PaintBitmap(IDrawSurface& surface, const CChosenBitmap& chosen, const Core::C2DSize& size, bool clipToBounds);

  // What every drawing reads, first and together (a frame of hundreds of
  // widgets meets each resource once); m_size is made of the two before it.
  ISharedBitmap* m_bitmap;
  double m_displayScale;
  // The sizes every drawing asks for, kept here rather than read through
  // each bitmap's shared data and context.
  Core::C2DSize m_bitmapSize;
  Core::C2DSize m_size; // DrawnSize()
  ISharedBitmap* m_deviceBitmap = nullptr;
  Core::C2DSize m_deviceBitmapSize;
  double m_opacity = 1.0;
  bool m_hasTransparency;
  bool m_stretched = false;
  bool m_grayBitmaps;
  double m_loadScale;
  IGraphicResourcesManager* m_manager;
  std::string m_name;
};
} // namespace Korva::Graphics
