/*
 * Shows one frame of the chosen strip, either through the catalog or as a blit description the
 * caller carries out. GetBlit answers from a face kept by KeepFace as long as image index, catalog
 * revision, device scale and opacity still match, and otherwise takes a new one. Frame offsets are
 * worked out afresh each time, so stepping through frames leaves the kept face valid.
 */
#include "Korva/Graphics/Images/CMultiFilmStripDrawer.h"

#include "Korva/Graphics/Surfaces/CBitmapBlit.h"

#include <algorithm>

namespace Korva::Graphics {
namespace {
// Whether a part lies within an image of that size.
bool IsWithinBounds(const Geometry::Rectangle<double>& part, const Core::C2DSize& size)
{
  return part.originX >= 0 && part.originY >= 0 && part.originX + part.sizeX <= size.width &&
         part.originY + part.sizeY <= size.height;
}
} // namespace

Geometry::Rectangle<double> CMultiFilmStripDrawer::FramePartOf(const Core::C2DSize& image) const
{
  const Core::C2DSize own = m_shownSize;
  // Frame 3 of 10 in a strip 640 high starts at 3 * 640 / 10 = 192. The offset may be fractional
  // when the strip doesn't divide evenly.
  const double offset =
      double(m_frame) * (m_vertical ? image.height : image.width) / GetFramesDivisor();
  return {m_vertical ? 0 : offset, m_vertical ? offset : 0, double(own.width), double(own.height)};
}

bool CMultiFilmStripDrawer::KeepFace(const CDoublePair& deviceScale, double opacity)
{
  // The old face is dropped first, so a failure below leaves none that could pass for current.
  m_faceKept = false;
  m_face.bitmap.reset();
  m_faceContext = nullptr;
  ISharedImageResource* resource = m_catalog.GetResource(m_imageIndex);
  if (resource == nullptr || !resource->ShareBlitSource(deviceScale, m_face))
    return false;
  (void)resource->SetOpacity(opacity);
  m_faceContext = m_face.bitmap->GetNativeContext();
  m_faceImageIndex = m_imageIndex;
  m_faceRevision = m_catalog.GetRevision();
  m_faceScale = deviceScale;
  m_faceOpacity = opacity;
  m_faceKept = true;
  return true;
}

// The blit GetPartBlit makes of the frame's part, from the kept face.
bool CMultiFilmStripDrawer::GetBlit(const CDoublePair& deviceScale, double opacity, CBitmapBlit& blit)
{
  const bool current = IsFaceOfCurrentImage() && m_faceScale.x == deviceScale.x && m_faceScale.y == deviceScale.y &&
                       m_faceOpacity == opacity;
  // Without a blit source the catalog is asked directly, and its answer may still be false.
  if (!current && !KeepFace(deviceScale, opacity))
    return m_catalog.GetPartBlit(m_imageIndex, deviceScale, FramePart(), opacity, blit);
  const Core::C2DSize size = m_face.size;
  const Core::C2DSize pixels = m_face.bitmapSize;
  const Geometry::Rectangle<double> part = FramePartOf(size);
  blit.bitmap = m_face.bitmap.get();
  blit.context = m_faceContext;
  // Negative, so that the frame's corner lands on the drawer's origin.
  blit.x = -part.originX;
  blit.y = -part.originY;
  const bool scaled = pixels != size;
  // Bitmap pixels to image units: an image 64 wide backed by 128 pixels gives 0.5.
  blit.scaleX = scaled ? double(size.width) / pixels.width : 1.0;
  blit.scaleY = scaled ? double(size.height) / pixels.height : 1.0;
  blit.opacity = opacity;
  blit.clipToBitmap = !IsWithinBounds(part, size);
  return true;
}

// The resource is told the opacity afresh at the next blit.
bool CMultiFilmStripDrawer::SetOpacity(double opacity)
{
  m_faceKept = false;
  return m_catalog.SetOpacity(m_imageIndex, opacity);
}

void CMultiFilmStripDrawer::Draw(IDrawSurface& surface)
{
  m_catalog.DrawPart(m_imageIndex, surface, FramePart(), 0, 0);
}

void CMultiFilmStripDrawer::DrawInCallerState(IDrawSurface& surface)
{
  m_catalog.DrawPartInCallerState(m_imageIndex, surface, FramePart());
}

bool CMultiFilmStripDrawer::IsOpaqueAt(const Core::C2DPoint& point)
{
  const Core::C2DSize own = m_shownSize;
  // A point outside must stop here: added to the frame's offset, it could hit a neighbouring
  // frame.
  if (point.x < 0 || point.y < 0 || point.x >= own.width || point.y >= own.height)
    return false;
  const Core::C2DSize image = m_catalog.GetImageSize(m_imageIndex);
  Core::C2DPoint tested = point;
  if (m_vertical)
    tested.y += static_cast<int>(std::int64_t(image.height) * m_frame / GetFramesDivisor());
  else
    tested.x += static_cast<int>(std::int64_t(image.width) * m_frame / GetFramesDivisor());
  return m_catalog.IsOpaqueAt(m_imageIndex, tested, Core::C2DPoint(0, 0));
}

void CMultiFilmStripDrawer::SetImageIndex(int index)
{
  if (index == m_imageIndex)
    return;
  // Compared before the index changes, while both images can still be named.
  const bool sameSource = m_catalog.IsSameSource(index, m_imageIndex);
  m_imageIndex = index;
  if (!sameSource)
    RedrawAll();
}

void CMultiFilmStripDrawer::SetFrame(int frame)
{
  if (frame == m_frame)
    return;
  m_frame = frame;
  RedrawAll();
}

void CMultiFilmStripDrawer::SizeToFrames()
{
  int width = 0, height = 0;
  for (int index = 0; index < m_catalog.GetCount(); ++index)
  {
    const Core::C2DSize size = m_catalog.GetImageSize(index);
    // Width and height are maximised separately: 64 x 640 and 80 x 320 give 80 x 640, and with 10
    // stacked frames 80 x 64.
    width = std::max(width, size.width);
    height = std::max(height, size.height);
  }
  if (m_vertical)
    height /= GetFramesDivisor();
  else
    width /= GetFramesDivisor();
  SetSize(Core::C2DSize(width, height));
}
} // namespace Korva::Graphics
