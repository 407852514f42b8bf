#pragma once

#include "Korva/Core/Text/CCharString.h"

namespace Korva::Core {

// Decimal text of value in the "C" locale (no digit grouping, whatever the
// process locale). On success the text replaces out's; on a stream failure
// out is unchanged and the result is false. fixedNotation selects fixed
// notation with precision 0, which leaves an integer's text as it is.
bool IntToString(const int& value, CCharString& out, bool allowShrink = true, bool fixedNotation = false);

} // namespace Korva::Core
