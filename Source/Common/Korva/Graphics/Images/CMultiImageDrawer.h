/*
 * Shows whichever entry of its own catalog the index picks; drawing, hit tests, transparency and
 * opacity all go to that entry, so a new index switches them together.
 */
#pragma once

#include "Korva/Graphics/Drawing/C2DGraphicsBase.h"
#include "Korva/Graphics/Images/CImageCatalog.h"

#include <cstdint>

namespace Korva::Graphics {
// One whole image out of several, clipped to the drawer. Main thread only.
class CMultiImageDrawer : public C2DGraphicsBase
{
public:
  CMultiImageDrawer() = default;
  ~CMultiImageDrawer() override = default;

  void Draw(IDrawSurface& surface) override;
  bool IsOpaqueAt(const Core::C2DPoint& point) override
  {
    return m_catalog.IsOpaqueAt(m_imageIndex, point, Core::C2DPoint(0, 0));
  }
  bool SetOpacity(double opacity) override { return m_catalog.SetOpacity(m_imageIndex, opacity); }
  bool IsTransparent() override { return m_catalog.IsTransparent(m_imageIndex); }

  CDynamicImageCatalog& GetCatalog() { return m_catalog; }
  void SetImageIndex(int index);
  int GetImageIndex() const { return m_imageIndex; }
  Core::C2DSize GetMaxImageSize() const;
  // To be called after the catalog is filled: images set later don't change the drawer's size by
  // themselves.
  void SizeToImages() { SetSize(GetMaxImageSize()); }

private:
  CDynamicImageCatalog m_catalog;
  std::int32_t m_imageIndex = 0;
};
} // namespace Korva::Graphics
