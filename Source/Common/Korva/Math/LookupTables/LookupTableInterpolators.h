#pragma once

namespace Korva::Core {

// The interpolators of TLookupTable. Each knows how many guard entries it
// needs before and after the values (so that it reads one entry beyond either
// end without a test), how to set them, and how to read the table's storage
// at a position in value steps (0 ... count - 1). All arithmetic is done in
// TValue, in the order written, so float tables give the same bits anywhere.

// The value of the nearest sample.
template <class TValue, class TPosition>
class TNearestInterpolator
{
public:
  static constexpr int kLeadingGuards = 0;
  static constexpr int kTrailingGuards = 0;

  static void SetGuards(TValue* /*storage*/, int /*count*/) {}

  static TValue Read(const TValue* values, TPosition position)
  {
    const int k = static_cast<int>(position + TPosition(0.5));
    return values[k];
  }
};

// A straight line between the two samples around the position.
template <class TValue, class TPosition>
class TLinearInterpolator
{
public:
  static constexpr int kLeadingGuards = 0;
  static constexpr int kTrailingGuards = 1;

  // storage holds count values and the guard; the guard repeats the last value.
  static void SetGuards(TValue* storage, int count) { storage[count] = storage[count - 1]; }

  static TValue Read(const TValue* values, TPosition position)
  {
    const int k = static_cast<int>(position);
    const TValue f = position - static_cast<TPosition>(k);
    return (values[k + 1] - values[k]) * f + values[k];
  }
};

// The constrained cubic spline: a Hermite cubic between the two samples around
// the position whose slope at each sample is the harmonic mean of the two
// differences meeting there, or 0 where they differ in sign or one is 0. It
// never overshoots the samples and is flat at local extremes and at both ends
// (the guards repeat the end values).
template <class TValue, class TPosition>
class TConstrainedSplineInterpolator
{
public:
  static constexpr int kLeadingGuards = 1;
  static constexpr int kTrailingGuards = 2;

  // storage holds the guard, count values and two guards.
  static void SetGuards(TValue* storage, int count)
  {
    storage[0] = storage[1];
    storage[count + 1] = storage[count];
    storage[count + 2] = storage[count];
  }

  // values points at value 0, one entry after the leading guard.
  static TValue Read(const TValue* values, TPosition position)
  {
    const TValue* storage = values - 1;
    const TValue q = position + TValue(1);
    const int i = static_cast<int>(q);
    const TValue f = q - static_cast<TValue>(i);
    const TValue y0 = storage[i - 1];
    const TValue y1 = storage[i];
    const TValue y2 = storage[i + 1];
    const TValue y3 = storage[i + 2];
    const TValue r = TValue(2) / TValue(3);
    const TValue three = TValue(3);

    const TValue d = y2 - y1;
    const TValue a = (y3 - y2) * d;
    const TValue m2 = a > TValue(0) ? (a * r) / (y3 - y1) : TValue(0);
    const TValue b = (y1 - y0) * d;
    const TValue m1 = b > TValue(0) ? (b * r) / (y2 - y0) : TValue(0);
    const TValue t = d - ((m1 + m1) + m2);
    const TValue u = ((m2 + m2) + m1) - (d + t);
    return y1 + ((d - (three * t + u)) * f + (u * f + three * t) * (f * f));
  }
};

} // namespace Korva::Core
