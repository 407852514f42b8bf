/*
 * Converts between the UTF-16 text of VST3 interfaces and the host's UTF-8, and writes class ids
 * as hexadecimal text.
 */
#include "Korva/Audio/VST3Host/Module/VST3Strings.h"

#include <utf8.h>

#include <cstdio>
#include <iterator>

namespace Korva::Audio::VST3Host {
std::string ToUTF8(const Steinberg::Vst::TChar* text, size_t maxLength)
{
  if (text == nullptr)
    return {};
  size_t length = 0;
  // The bound comes first in the test, so a text that fills its array without a terminator is not
  // read past the end.
  while (length < maxLength && text[length] != 0)
    ++length;
  std::u16string units(reinterpret_cast<const char16_t*>(text), length);
  std::string result;
  try
  {
    utf8::utf16to8(units.begin(), units.end(), std::back_inserter(result));
  }
  catch (const utf8::exception&)
  {
    // An unpaired surrogate: keep what converts, one replacement per bad unit.
    result.clear();
    for (char16_t unit : units)
    {
      const uint32_t codePoint = (unit >= 0xD800 && unit <= 0xDFFF) ? 0xFFFD : unit;
      utf8::append(codePoint, std::back_inserter(result));
    }
  }
  return result;
}

void ToUTF16(const char* text, Steinberg::Vst::TChar* buffer, size_t capacity)
{
  if (buffer == nullptr || capacity == 0)
    return;
  std::u16string units;
  if (text != nullptr)
  {
    std::string valid;
    // Repaired first because utf8to16 throws on invalid input.
    utf8::replace_invalid(text, text + std::char_traits<char>::length(text), std::back_inserter(valid));
    utf8::utf8to16(valid.begin(), valid.end(), std::back_inserter(units));
  }
  // One unit is kept for the terminator: 200 units into a capacity of 128 copy 127. A null text
  // leaves just the terminator.
  const size_t count = std::min(units.size(), capacity - 1);
  for (size_t i = 0; i < count; ++i)
    buffer[i] = static_cast<Steinberg::Vst::TChar>(units[i]);
  buffer[count] = 0;
}

std::string ClassIdToText(const Steinberg::TUID classId)
{
  std::string text;
  char digits[3];
  for (int i = 0; i < 16; ++i)
  {
    // Without the cast a signed char of 0xB0 would be sign-extended and print as FFFFFFB0, cut to
    // "FF" by the buffer.
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(classId[i]));
    text += digits;
  }
  return text;
}
} // namespace Korva::Audio::VST3Host
