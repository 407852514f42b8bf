#include "Korva/Core/Text/IntToString.h"

#include <charconv>

namespace Korva::Core {

// std::to_chars writes the same digits a "C"-locale stream does, in either
// notation (fixed notation with precision 0 leaves an integer as it is),
// without building a stream.
bool IntToString(const int& value, CCharString& out, bool allowShrink, bool /*fixedNotation*/)
{
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits - 1, value);
  if (result.ec != std::errc())
    return false;
  *result.ptr = '\0';
  out.SetString(digits, allowShrink);
  return true;
}

} // namespace Korva::Core
