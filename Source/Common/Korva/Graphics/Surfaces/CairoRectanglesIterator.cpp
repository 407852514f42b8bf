/*
 * Walks cairo's clip rectangle list by index, a negative index meaning not started or closed.
 * Close keeps the list, so Start can begin again.
 */
#include "Korva/Graphics/Surfaces/CairoRectanglesIterator.h"

#include <cairo.h>

#include <utility>

namespace Korva::Graphics {
CairoRectanglesIterator::CairoRectanglesIterator(Platform::CairoRectangleListHandle list) : m_list(std::move(list)) {}

bool CairoRectanglesIterator::IsDone() const
{
  // An empty list is done right after Start, as 0 >= 0.
  return m_list == nullptr || m_index < 0 || m_index >= m_list->num_rectangles;
}

void CairoRectanglesIterator::Close() { m_index = -1; }

void CairoRectanglesIterator::Start() { m_index = 0; }

void CairoRectanglesIterator::Next()
{
  // Before Start and after Close the index stays at -1; raising it to 0 would begin the walk.
  if (m_index >= 0)
    ++m_index;
}

const Geometry::Rectangle<double>* CairoRectanglesIterator::GetCurrent() const
{
  if (IsDone())
    return nullptr;
  const cairo_rectangle_t& rectangle = m_list->rectangles[m_index];
  m_current = {rectangle.x, rectangle.y, rectangle.width, rectangle.height};
  return &m_current;
}
} // namespace Korva::Graphics
