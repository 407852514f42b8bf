#pragma once

#include "Korva/Layout/CGroupLayoutCell.h"

namespace Korva::Layout::Testing {

// A cell of a fixed explicit size with no children.
inline CGroupLayoutCell* Leaf(int width, int height)
{
  auto* leaf = new CGroupLayoutCell(width, height, 0, 0, 0, kLayoutHorizontal);
  leaf->SetAutoSize(false);
  return leaf;
}

} // namespace Korva::Layout::Testing
