/*
 * Converts pasteboard type names to dynamic identifiers and back, writing each byte of the name as
 * two hexadecimal digits after a fixed prefix.
 */
#include "Platform/CoreServices/UniformTypes.h"

namespace Korva::Platform {
namespace {
const char kDynamicPrefix[] = "dyn.k";
const char kDigits[] = "0123456789abcdef";

int HexValue(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  // Upper-case digits are refused too, as the encoder never writes them.
  return -1;
}
} // namespace

std::string CreateDynamicTypeForPasteboardName(const std::string& name)
{
  std::string type = kDynamicPrefix;
  // The unsigned type keeps both digit indexes within 0 to 15. "AB" becomes "dyn.k4142".
  for (unsigned char c : name)
  {
    type += kDigits[c >> 4];
    type += kDigits[c & 0x0F];
  }
  return type;
}

bool GetPasteboardNameOfDynamicType(const std::string& type, std::string& name)
{
  name.clear();
  const std::string prefix = kDynamicPrefix;
  // A text shorter than the prefix fails the comparison first, so the subtraction cannot wrap
  // around.
  if (type.compare(0, prefix.size(), prefix) != 0 || (type.size() - prefix.size()) % 2 != 0)
    return false;
  for (size_t i = prefix.size(); i < type.size(); i += 2)
  {
    const int high = HexValue(type[i]);
    const int low = HexValue(type[i + 1]);
    // A NUL would cut the name short wherever it is used as a C text.
    if (high < 0 || low < 0 || (high == 0 && low == 0))
    {
      name.clear();
      return false;
    }
    name += static_cast<char>(high * 16 + low);
  }
  return !name.empty();
}
} // namespace Korva::Platform
