/*
 * Draws the chosen image from its top left corner, cut to the drawer's size, and measures the
 * catalog.
 */
#include "Korva/Graphics/Images/CMultiImageDrawer.h"

#include <algorithm>

namespace Korva::Graphics {
void CMultiImageDrawer::Draw(IDrawSurface& surface)
{
  const Core::C2DSize own = GetSize();
  m_catalog.DrawPart(m_imageIndex, surface, Core::C2DRectangle(0, 0, own.width, own.height), Core::C2DPoint(0, 0));
}

void CMultiImageDrawer::SetImageIndex(int index)
{
  if (index == m_imageIndex)
    return;
  m_imageIndex = index;
  RedrawAll();
}

// Each side is maximised separately: 40 x 10 and 20 x 30 give 40 x 30, which need not be any
// image's size.
Core::C2DSize CMultiImageDrawer::GetMaxImageSize() const
{
  Core::C2DSize largest;
  for (int index = 0; index < m_catalog.GetCount(); ++index)
  {
    const Core::C2DSize size = m_catalog.GetImageSize(index);
    largest = Core::C2DSize(std::max(largest.width, size.width), std::max(largest.height, size.height));
  }
  return largest;
}
} // namespace Korva::Graphics
