#pragma once

#include "Korva/Containers/IConstIterator.h"
#include "Korva/Core/Values/TIValue.h"

namespace Korva::Math {

// The iterator a value multiplexing function reads: the current values of the
// parameters of a multiple link.
using ValuesIterator = Containers::IConstIterator<Core::TIConstValue<double>>;
// Combines the values of an iterator into one number. It calls Start first and
// keeps nothing.
using ValuesMuxFunction = double (*)(ValuesIterator& values);

namespace FunctionsLibrary {

// The largest (smallest) value, keeping the first on ties and NaN; 0 for none.
double MuxMax(ValuesIterator& values);
double MuxMin(ValuesIterator& values);
// The sum divided by the number of values; 0 for none.
double MuxMean(ValuesIterator& values);
// The same negated (−0 for none).
double MuxNegatedMax(ValuesIterator& values);
double MuxNegatedMin(ValuesIterator& values);
double MuxNegatedMean(ValuesIterator& values);
// 1 when every value compares with the next as named, else 0; a NaN makes the
// test 0, a single value (or none) gives 1.
double MuxIncreasing(ValuesIterator& values);
double MuxNonDecreasing(ValuesIterator& values);
double MuxDecreasing(ValuesIterator& values);
double MuxNonIncreasing(ValuesIterator& values);
double MuxEqual(ValuesIterator& values);

} // namespace FunctionsLibrary
} // namespace Korva::Math
