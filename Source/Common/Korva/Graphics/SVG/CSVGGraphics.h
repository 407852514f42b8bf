#pragma once

#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/Graphics/Drawing/C2DGraphicsBase.h"
#include "Korva/Graphics/SVG/CNanoSVGImage.h"
#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"

namespace Korva::Graphics {
// One SVG image drawn at the drawer's size. Hit tests read a bitmap cached
// at that size, redrawn when the size or the image changes. Main thread only.
class CSVGGraphics : public C2DGraphicsBase
{
public:
  CSVGGraphics() = default;
  ~CSVGGraphics() override = default;

  void Draw(IDrawSurface& surface) override;
  bool IsOpaqueAt(const Core::C2DPoint& point) override;
  bool SetOpacity(double) override { return false; }
  bool IsTransparent() override;

  // Deletes the previous image when it was owned and differs.
  void SetImage(IConstSVGImage* image, bool owned);
  const IConstSVGImage* GetImage() const { return m_image.Get(); }
  void SetHitCacheDirty() { m_hitCacheDirty = true; }
  using C2DGraphicsBase::RedrawAll;

private:
  void RefreshHitCache();

  Core::TOwnership<IConstSVGImage> m_image;
  CDIBBitmap m_hitCache{Core::C2DSize(), 32};
  bool m_hitCacheDirty = false;
  bool m_hasTransparency = true;
};
} // namespace Korva::Graphics
