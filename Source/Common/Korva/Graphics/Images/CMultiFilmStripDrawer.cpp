#include "Korva/Graphics/Images/CMultiFilmStripDrawer.h"

#include <algorithm>

namespace Korva::Graphics {
Geometry::Rectangle<double> CMultiFilmStripDrawer::FramePart() const
{
  const Core::C2DSize own = GetSize();
  const Core::C2DSize image = m_catalog.GetImageSize(m_imageIndex);
  const double offset =
      double(m_frame) * (m_vertical ? image.height : image.width) / GetFramesDivisor();
  return {m_vertical ? 0 : offset, m_vertical ? offset : 0, double(own.width), double(own.height)};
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
  const Core::C2DSize own = GetSize();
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
