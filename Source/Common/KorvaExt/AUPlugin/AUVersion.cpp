/*
 * Turns a version text into the packed 32-bit component version, taking whole fields for three or
 * more and single digits after the dot for fewer.
 */
#include "KorvaExt/AUPlugin/AUVersion.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace KorvaExt::AUPlugin {
namespace {
// A field's leading decimal number, 0 when it starts with none; a number
// too large for the field saturates rather than wrapping.
uint32_t DecimalField(std::string_view field)
{
  uint32_t value = 0;
  // Parsing stops at the first character that is no digit, so "3b1" gives 3, while "b3" fails and
  // counts 0.
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error == std::errc::result_out_of_range)
    return 0xFF;
  return error == std::errc() ? value : 0;
}

std::vector<std::string_view> SplitAtDots(std::string_view text)
{
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (size_t dot = text.find('.'); dot != std::string_view::npos; dot = text.find('.', start))
  {
    fields.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
  // The rest after the last dot is always added, so even an empty text yields one field.
  fields.push_back(text.substr(start));
  return fields;
}
} // namespace

uint32_t ParseAUVersionNumber(std::string_view text)
{
  const std::vector<std::string_view> fields = SplitAtDots(text);
  if (fields.size() >= 3)
  {
    uint32_t result = 0;
    // Capping at 0xFF keeps a field out of its neighbour's byte: "1.300.2" becomes 0x0001FF02.
    for (size_t i = 0; i < 3; ++i)
      result |= (std::min<uint32_t>(DecimalField(fields[i]), 0xFF)) << (16 - 8 * i);
    return result;
  }
  if (text.empty())
    return 0;
  uint32_t result = std::min<uint32_t>(DecimalField(fields[0]), 0xFFFF) << 16;
  if (fields.size() < 2)
    return result;
  int shift = 8;
  for (const char c : fields[1])
  {
    // Bytes 8 and 0 are filled after two digits, so "2.791" gives the same as "2.79".
    if (shift < 0)
      break;
    if (c != '0')
      result |= static_cast<uint32_t>(c >= '0' && c <= '9' ? c - '0' : 0) << shift;
    shift -= 8;
  }
  return result;
}
} // namespace KorvaExt::AUPlugin
