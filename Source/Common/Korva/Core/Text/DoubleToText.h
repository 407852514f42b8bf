#pragma once

#include "Korva/Core/Text/CCharString.h"

namespace Korva::Core {

// The value with 17 significant digits (so that it reads back exactly) in
// the "C" locale, in fixed notation when fixedNotation is set and in the
// shortest of fixed and scientific otherwise ("%.17g"). On a stream failure
// out is unchanged and the result is false.
bool DoubleToText(double value, CCharString& out, bool allowShrink = true, bool fixedNotation = false);

} // namespace Korva::Core
