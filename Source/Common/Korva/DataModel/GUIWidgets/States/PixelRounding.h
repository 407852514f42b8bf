#pragma once

#include <cmath>

namespace Korva::DataModel::GUIWidgets {
// To the nearest integer, halves away from zero: pixel lengths and offsets
// of the widgets' drawings.
inline int RoundHalfAway(double value)
{
  return static_cast<int>(value < 0 ? value - 0.5 : value + 0.5);
}
} // namespace Korva::DataModel::GUIWidgets
