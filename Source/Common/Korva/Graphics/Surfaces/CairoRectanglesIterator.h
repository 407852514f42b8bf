#pragma once

#include "Korva/Containers/IConstIterator.h"
#include "Korva/Graphics/Surfaces/Rectangle.h"
#include "Platform/CoreGraphics/GraphicsHandles.h"

namespace Korva::Graphics {
// Walks the rectangles of a clip. It owns the list and stands before the
// first rectangle until Start.
class CairoRectanglesIterator : public Containers::IConstIterator<Geometry::Rectangle<double>>
{
public:
  explicit CairoRectanglesIterator(Platform::CairoRectangleListHandle list);
  CairoRectanglesIterator(const CairoRectanglesIterator&) = delete;
  CairoRectanglesIterator& operator=(const CairoRectanglesIterator&) = delete;

  bool IsDone() const override;
  void Close() override;
  void Start() override;
  void Next() override;
  // A copy valid until the next call; null once done.
  const Geometry::Rectangle<double>* GetCurrent() const override;

private:
  Platform::CairoRectangleListHandle m_list;
  int m_index = -1;
  mutable Geometry::Rectangle<double> m_current;
};
} // namespace Korva::Graphics
