/*
 * Reduces the values of an iterator to one number: an extreme, a mean, or a 1 or 0 for an order
 * test. The public functions pass a comparison to Extreme or Ordered, or negate another result.
 * Each pass calls Start itself, because an order test can return with the iterator part of the way
 * through.
 */
#include "Korva/Math/Compositions/ValuesMuxFunctions.h"

namespace Korva::Math::FunctionsLibrary {

namespace {

double Current(const ValuesIterator& values) { return values.GetCurrent()->GetValue(); }

template <class Better>
double Extreme(ValuesIterator& values, Better better)
{
  values.Start();
  if (values.IsDone())
    return 0.0;
  double extreme = Current(values);
  // The first value is compared with itself, which a strict comparison rejects. For 3, 5, 5 the
  // maximum moves to the first 5 and stays. A later NaN never wins, but a leading NaN is never
  // replaced.
  for (; !values.IsDone(); values.Next())
  {
    const double value = Current(values);
    if (better(value, extreme))
      extreme = value;
  }
  return extreme;
}

template <class Holds>
double Ordered(ValuesIterator& values, Holds holds)
{
  values.Start();
  // Nothing to compare: the order holds. (Reading a first value that is not
  // there would go through a null current element.)
  if (values.IsDone())
    return 1.0;
  double previous = Current(values);
  values.Next();
  if (values.IsDone())
    return 1.0;
  for (;;)
  {
    const double current = Current(values);
    values.Next();
    // Continues only if the pair holds and another value follows; otherwise this pair decides. For
    // 1, 2, 2 the pair (1, 2) continues, then (2, 2) ends the run: 0 for increasing, 1 for
    // non-decreasing.
    if (!values.IsDone() && holds(previous, current))
    {
      previous = current;
      continue;
    }
    return holds(previous, current) ? 1.0 : 0.0;
  }
}

} // namespace

double MuxMax(ValuesIterator& values)
{
  return Extreme(values, [](double v, double m) { return v > m; });
}
double MuxMin(ValuesIterator& values)
{
  return Extreme(values, [](double v, double m) { return v < m; });
}
double MuxMean(ValuesIterator& values)
{
  double sum = 0.0;
  int count = 0;
  for (values.Start(); !values.IsDone(); values.Next())
  {
    sum += Current(values);
    ++count;
  }
  // The divisor 1 for no values gives 0 instead of the NaN of 0 / 0.
  return sum / (count > 0 ? count : 1);
}
double MuxNegatedMax(ValuesIterator& values) { return -MuxMax(values); }
double MuxNegatedMin(ValuesIterator& values) { return -MuxMin(values); }
double MuxNegatedMean(ValuesIterator& values) { return -MuxMean(values); }
double MuxIncreasing(ValuesIterator& values)
{
  return Ordered(values, [](double a, double b) { return a < b; });
}
double MuxNonDecreasing(ValuesIterator& values)
{
  return Ordered(values, [](double a, double b) { return a <= b; });
}
double MuxDecreasing(ValuesIterator& values)
{
  return Ordered(values, [](double a, double b) { return a > b; });
}
double MuxNonIncreasing(ValuesIterator& values)
{
  return Ordered(values, [](double a, double b) { return a >= b; });
}
double MuxEqual(ValuesIterator& values)
{
  return Ordered(values, [](double a, double b) { return a == b; });
}

} // namespace Korva::Math::FunctionsLibrary
