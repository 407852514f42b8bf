/*
 * Answers fixed questions about the effect from the arguments alone: the numeric form of a version
 * text, the VST2 category of a product, and the capabilities a host asks for by name. The
 * functions share no changing state, so they may be called in any order.
 */
#include "KorvaExt/VSTPlugin/VSTPlugTables.h"

#include "Korva/Audio/VSTHost/VSTExtension.h"
#include "Platform/VST2/VST2Interface.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace KorvaExt::VSTPlugin {
namespace {
constexpr int32_t kCockosAnswer = static_cast<int32_t>(0xbeef0000u);

// Counts the digits without a sign; 0 counts as one digit.
int DecimalDigits(long value)
{
  int digits = 1;
  for (value = value < 0 ? -value : value; value >= 10; value /= 10)
    ++digits;
  return digits;
}
} // namespace

int32_t ParseVersionNumber(const char* text)
{
  if (text == nullptr || *text == '\0')
    return 0;
  const std::string version(text);
  size_t start = 0;
  size_t dot = version.find('.');
  long result = std::strtol(version.substr(0, dot).c_str(), nullptr, 10) * 1000;
  long weight = 100;
  // Ends after the last field or once no decimal place is left. "1.2.3" gives 1000 + 200 + 30 =
  // 1230.
  while (dot != std::string::npos && weight > 0)
  {
    start = dot + 1;
    dot = version.find('.', start);
    const std::string field = version.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    const long value = std::strtol(field.c_str(), nullptr, 10);
    int zeros = 0;
    while (zeros < static_cast<int>(field.size()) && field[static_cast<size_t>(zeros)] == '0')
      ++zeros;
    // "0" alone is one digit, not a leading zero before one.
    if (value == 0 && zeros > 0)
      --zeros;
    // The places the field takes up, leading zeros included: "05" has one zero and one digit, so n
    // is 2, scale 10, and 5 * 100 / 10 adds 50.
    const int n = zeros + DecimalDigits(value);
    long scale = 1;
    for (int i = 1; i < n; ++i)
      scale *= 10;
    // Digits beyond the thousandth are cut off by the division: "1.2345" adds 2345 * 100 / 1000 =
    // 234.
    result += value * weight / scale;
    // Moves on to the first place the field left free; after "79" the weight is 100 / 10 / 10 = 1,
    // after three or more digits it is 0.
    weight = weight / 10 / scale;
  }
  return static_cast<int32_t>(result);
}

int32_t MapPlugCategory(int categoryIndex)
{
  static constexpr int32_t kCategories[15] = {
      VST2::kPlugCategEffect,    VST2::kPlugCategSynth,     VST2::kPlugCategUnknown,   VST2::kPlugCategAnalysis,
      VST2::kPlugCategMastering, VST2::kPlugCategMastering, VST2::kPlugCategEffect,    VST2::kPlugCategEffect,
      VST2::kPlugCategRoomFx,    VST2::kPlugCategRoomFx,    VST2::kPlugCategEffect,    VST2::kPlugCategUnknown,
      VST2::kPlugCategGenerator, VST2::kPlugCategUnknown,   VST2::kPlugCategUnknown};
  // The bounds must follow the table's 15 entries.
  if (categoryIndex < 0 || categoryIndex > 14)
    return VST2::kPlugCategUnknown;
  return kCategories[categoryIndex];
}

int32_t GetExtensionMagic()
{
  return Korva::Audio::VSTHost::kVSTExtensionTag;
}

int32_t AnswerCanDo(const char* text, bool hasEditor)
{
  if (text == nullptr)
    return 0;
  static constexpr const char* kYes[] = {"sizeWindow",         "conformsToWindowRules", "sendVstEvents",
                                         "sendVstMidiEvent",   "receiveVstEvents",      "receiveVstMidiEvent",
                                         "receiveVstTimeInfo", "bypass"};
  // The comparison is exact and case-sensitive; a text that matches nothing here or below gets 0.
  for (const char* yes : kYes)
    if (std::strcmp(text, yes) == 0)
      return 1;
  if (std::strcmp(text, "hasCockosExtensions") == 0)
    return kCockosAnswer;
  if (std::strcmp(text, "hasVantrelExtensions") == 0)
    return GetExtensionMagic();
  if (std::strcmp(text, "hasCockosViewAsConfig") == 0)
    return hasEditor ? kCockosAnswer : 0;
  return 0;
}

} // namespace KorvaExt::VSTPlugin
