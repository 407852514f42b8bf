#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

namespace Korva::DataModel {
// A model value (double) into an integer member: truncation toward zero,
// clamped to the member type's range; NaN gives 0. A plain cast is undefined
// for values that do not fit, and model values come from users and hosts.
template <typename Integer>
Integer TruncateClamped(double value)
{
  static_assert(std::is_integral_v<Integer>);
  if (std::isnan(value))
    return 0;
  constexpr double kLowest = static_cast<double>(std::numeric_limits<Integer>::lowest());
  // The first double above the range: 2^bits for the maximum of a type.
  constexpr double kAbove = static_cast<double>(std::numeric_limits<Integer>::max()) + 1.0;
  if (value <= kLowest)
    return std::numeric_limits<Integer>::lowest();
  if (value >= kAbove)
    return std::numeric_limits<Integer>::max();
  return static_cast<Integer>(value);
}

// The plain conversions between a member's type and a model value: bool to
// 0 or 1 and back (any value but 0, NaN included, is true); integers exact to
// the value and truncated (clamped) back; float and double as numbers; an
// enumeration by its number, set through int; texts unchanged.
template <typename TGet, typename TValue, typename TSet>
struct DefaultGetValueConverter
{
  static TValue ToValue(TGet member)
  {
    if constexpr (std::is_same_v<TValue, double>)
    {
      if constexpr (std::is_same_v<TGet, bool>)
        return member ? 1.0 : 0.0;
      else
        return static_cast<double>(member);
    }
    else
      return member;
  }

  static TSet ToMember(TValue value)
  {
    if constexpr (std::is_same_v<TValue, double>)
    {
      if constexpr (std::is_same_v<TSet, bool>)
        return value != 0.0;
      else if constexpr (std::is_integral_v<TSet>)
        return TruncateClamped<TSet>(value);
      else if constexpr (std::is_enum_v<TSet>)
        return static_cast<TSet>(TruncateClamped<int>(value));
      else
        return static_cast<TSet>(value);
    }
    else
      return value;
  }
};
} // namespace Korva::DataModel
