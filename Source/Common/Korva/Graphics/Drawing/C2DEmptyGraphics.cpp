/*
 * Hit test for a graphics that paints nothing; a size of 10 x 5 accepts x 0 to 9 and y 0 to 4.
 */
#include "Korva/Graphics/Drawing/C2DEmptyGraphics.h"

namespace Korva::Graphics {
bool C2DEmptyGraphics::IsOpaqueAt(const Core::C2DPoint& point)
{
  const Core::C2DSize size = GetSize();
  return m_hitArea && point.x >= 0 && point.x < size.width && point.y >= 0 && point.y < size.height;
}
} // namespace Korva::Graphics
