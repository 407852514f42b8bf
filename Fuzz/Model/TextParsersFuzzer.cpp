// The text and number parsers: numbers parsed from any text format back to a
// text that parses to the same value, a search finds what std::string_view
// finds, fields split by the tokenizer join back to the text, and a text
// without wildcards matches itself.

#include "FuzzCheck.h"
#include "SplitInput.h"

#include <Korva/Core/Text/CCharString.h>
#include <Korva/Core/Text/CCharStringTokenizer.h>
#include <Korva/Core/Text/IntToString.h>
#include <Korva/CoreUtilities/TextFunctions.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Korva::Core::CCharString;
namespace Text = Korva::CoreUtilities;

void CheckIntegers(const std::string& text)
{
  int value = 0;
  const int consumed = Text::ParseInt(text.c_str(), value);
  KORVA_FUZZ_CHECK(consumed >= 0 && consumed <= static_cast<int>(text.size()));
  if (consumed == 0)
    return;
  CCharString formatted;
  KORVA_FUZZ_CHECK(Korva::Core::IntToString(value, formatted));
  int again = 0;
  KORVA_FUZZ_CHECK(Text::ParseInt(formatted.GetString(), again) == formatted.GetLength());
  KORVA_FUZZ_CHECK(again == value);
  int hex = 0;
  KORVA_FUZZ_CHECK(Text::ParseInt(text.c_str(), hex, 16) <= static_cast<int>(text.size()));
}

void CheckDoubles(const std::string& text)
{
  double value = 0;
  const int consumed = Text::ParseDouble(text.c_str(), value);
  KORVA_FUZZ_CHECK(consumed >= 0 && consumed <= static_cast<int>(text.size()));
  if (consumed == 0)
    return;
  CCharString formatted;
  formatted.Format("%.17g", value);
  double again = 0;
  KORVA_FUZZ_CHECK(Text::ParseDouble(formatted.GetString(), again) == formatted.GetLength());
  if (std::isnan(value))
    KORVA_FUZZ_CHECK(std::isnan(again));
  else
    KORVA_FUZZ_CHECK(std::memcmp(&again, &value, sizeof value) == 0);
}

void CheckFind(const std::string& text, const std::string& pattern)
{
  const CCharString haystack(text.c_str());
  // An empty text holds nothing, not even the empty pattern.
  const size_t expected = text.empty() ? std::string_view::npos : std::string_view(text).find(pattern);
  const int found = haystack.Find(pattern.c_str());
  KORVA_FUZZ_CHECK(expected == std::string_view::npos ? found < 0 : found == static_cast<int>(expected));
  if (!pattern.empty())
  {
    const size_t expectedChar = text.find(pattern[0]);
    const int foundChar = haystack.Find(pattern[0]);
    KORVA_FUZZ_CHECK(expectedChar == std::string::npos ? foundChar < 0 : foundChar == static_cast<int>(expectedChar));
  }
}

void CheckTokenizer(const std::string& text)
{
  const CCharString source(text.c_str());
  Korva::Core::CCharStringTokenizer fields(source, ',');
  std::vector<std::string> forward;
  for (fields.First(); !fields.IsDone(); fields.Next())
    forward.emplace_back(fields.GetCurrent().GetString());
  std::vector<std::string> backward;
  for (fields.Last(); !fields.IsDone(); fields.Previous())
    backward.emplace_back(fields.GetCurrent().GetString());
  KORVA_FUZZ_CHECK(std::vector<std::string>(backward.rbegin(), backward.rend()) == forward);
  std::string joined;
  for (size_t i = 0; i < forward.size(); ++i)
    joined += (i == 0 ? "" : ",") + forward[i];
  KORVA_FUZZ_CHECK(text.empty() || joined == text);
}

void CheckWildcards(const std::string& text)
{
  KORVA_FUZZ_CHECK(Text::WildcardMatch(text.c_str(), "*"));
  if (!Text::HasWildcards(text.c_str()))
    KORVA_FUZZ_CHECK(Text::WildcardMatch(text.c_str(), text.c_str()));
}

} // namespace

// The text up to the first NUL; when there is one, what follows it is a
// pattern to search for.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const auto [text, pattern] = Korva::Fuzzing::SplitAtNul(data, size);
  CheckIntegers(text);
  CheckDoubles(text);
  CheckFind(text, pattern);
  CheckTokenizer(text);
  CheckWildcards(text);
  return 0;
}
