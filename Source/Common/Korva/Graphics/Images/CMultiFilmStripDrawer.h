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
  // The frame's part of the image as one blit, when the image is a bitmap;
  // from the kept face while it is the current image's at that device scale.
  bool GetBlit(const CDoublePair& deviceScale, double opacity, CBitmapBlit& blit) final;
  bool IsOpaqueAt(const Core::C2DPoint& point) override;
  bool SetOpacity(double opacity) override;
  bool IsTransparent() override
  {
    return IsFaceOfCurrentImage() ? m_face.transparent : m_catalog.IsTransparent(m_imageIndex);
  }
  // The size as the base keeps it, answered from the copy beside the frame.
  void SetSize(const Core::C2DSize& size) override
  {
    C2DGraphicsBase::SetSize(size);
    m_shownSize = C2DGraphicsBase::GetSize();
  }
  Core::C2DSize GetSize() const override { return m_shownSize; }

  CDynamicImageCatalog& GetCatalog() { return m_catalog; }
  void SetFramesCount(int count) { m_framesCount = count; }
  int GetFramesCount() const { return m_framesCount; }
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
  // The frame's part of the current image, of that size.
  Geometry::Rectangle<double> FramePart() const { return FramePartOf(m_catalog.GetImageSize(m_imageIndex)); }
  Geometry::Rectangle<double> FramePartOf(const Core::C2DSize& image) const;
  int GetFramesDivisor() const { return m_framesCount < 1 ? 1 : m_framesCount; }

  // Whether the kept face was taken from the current image as the catalog
  // holds it now (whatever the device scale).
  bool IsFaceOfCurrentImage() const
  {
    return m_faceKept && m_faceImageIndex == m_imageIndex && m_faceRevision == m_catalog.GetRevision();
  }
  // Takes the face afresh from the current image's resource, which is given
  // the opacity as its GetPartBlit would; false when it has no blit source.
  bool KeepFace(const CDoublePair& deviceScale, double opacity);

  // Before the catalog: a value change and a drawing read them first.
  std::int32_t m_framesCount = 1;
  bool m_vertical = true;
  // Whether m_face holds what the keys below name.
  bool m_faceKept = false;
  std::int32_t m_imageIndex = 0;
  std::int32_t m_frame = 0;
  // C2DGraphicsBase::GetSize(), which lies with the events far from here.
  Core::C2DSize m_shownSize;
  // What every drawing as a blit reads, in place of a visit to the resource
  // and its bitmap: the face of image m_faceImageIndex as the catalog held
  // it at m_faceRevision, at device scale m_faceScale, its resource told
  // the opacity m_faceOpacity last.
  std::int32_t m_faceImageIndex = -1;
  std::uint32_t m_faceRevision = 0;
  CDoublePair m_faceScale;
  double m_faceOpacity = 1.0;
  NativeContextRef m_faceContext = nullptr;
  CBlitSource m_face;
  CDynamicImageCatalog m_catalog;
};
} // namespace Korva::Graphics
