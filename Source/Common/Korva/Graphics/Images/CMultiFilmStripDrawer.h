#pragma once

#include "Korva/Graphics/Drawing/C2DGraphicsBase.h"
#include "Korva/Graphics/Images/CImageCatalog.h"

#include <cstdint>

namespace Korva::Graphics {
// One frame of a film strip (frames of equal size side by side or stacked)
// out of one of several images: the owner picks the image (usually by
// widget state) and the frame (usually by value). Main thread only.
class CMultiFilmStripDrawer : public C2DGraphicsBase
{
public:
  CMultiFilmStripDrawer() = default;
  ~CMultiFilmStripDrawer() override = default;

  // Both final: a drawer drawing more in Draw would lose it inside a tree.
  void Draw(IDrawSurface& surface) final;
  // The frame's part fills the drawer's rectangle, within which the caller
  // has clipped: the image draws it without a state or a clip of its own.
  void DrawInCallerState(IDrawSurface& surface) final;
  // The frame's part of the image as one blit, when the image is a bitmap.
  bool GetBlit(const CDoublePair& deviceScale, double opacity, CBitmapBlit& blit) final
  {
    return m_catalog.GetPartBlit(m_imageIndex, deviceScale, FramePart(), opacity, blit);
  }
  bool IsOpaqueAt(const Core::C2DPoint& point) override;
  bool SetOpacity(double opacity) override { return m_catalog.SetOpacity(m_imageIndex, opacity); }
  bool IsTransparent() override { return m_catalog.IsTransparent(m_imageIndex); }

  CDynamicImageCatalog& GetCatalog() { return m_catalog; }
  void SetFramesCount(int count) { m_framesCount = count; }
  void SetVertical(bool vertical) { m_vertical = vertical; }
  // Redraws only when the new image is not the same file as the old one.
  void SetImageIndex(int index);
  void SetFrame(int frame);
  int GetImageIndex() const { return m_imageIndex; }
  int GetFrame() const { return m_frame; }
  // The largest image with the strip dimension divided by the frames count.
  void SizeToFrames();
  // Fires the redraw event for the whole drawer: for an owner that changed
  // its images or layout.
  void RedrawWhole() { RedrawAll(); }

private:
  // The frame's part of the current image.
  Geometry::Rectangle<double> FramePart() const;
  int GetFramesDivisor() const { return m_framesCount < 1 ? 1 : m_framesCount; }

  // Before the catalog: a value change and a drawing read them first.
  std::int32_t m_framesCount = 1;
  bool m_vertical = true;
  std::int32_t m_imageIndex = 0;
  std::int32_t m_frame = 0;
  CDynamicImageCatalog m_catalog;
};
} // namespace Korva::Graphics
