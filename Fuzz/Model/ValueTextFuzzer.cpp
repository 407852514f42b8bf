// Value texts typed by users and value formats, enumeration items and ratios
// from skins. The input is split at its first two newlines into a format or
// pattern, an item list and a text to parse. Properties: a parsed value is a
// finite number (an integer in 32 bits for integer parameters); a refused
// format or pattern changes nothing and an accepted one prints within the
// buffer; "%.17g" prints every parsed value so that it parses back exactly;
// an enumeration shows item k for the value first + k and parses that item
// back to the first equal item; a ratio prints within its buffer.

#include "FuzzCheck.h"

#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"
#include "Korva/DataModel/Objects/Text/ParamValueText.h"

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

using namespace Korva::DataModel::Objects;

namespace {
std::string Text(const IParamValueToText& converter, double value)
{
  char* text = nullptr;
  converter.ValueToText(value, text);
  KORVA_FUZZ_CHECK(text != nullptr);
  const std::unique_ptr<char[]> owner(text);
  return text;
}

std::string Upper(std::string text)
{
  for (char& c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Piece(const std::string& input, size_t& position)
{
  const size_t end = input.find('\n', position);
  const std::string piece = input.substr(position, end == std::string::npos ? std::string::npos : end - position);
  position = end == std::string::npos ? input.size() : end + 1;
  return piece;
}

void CheckParsing(const std::string& text)
{
  for (const EParamType type : {kBoolean, kInteger, kReal, kTrigger})
  {
    double value = 0.0;
    if (!ParseParamValue(text.c_str(), value, type))
      continue;
    KORVA_FUZZ_CHECK(std::isfinite(value));
    if (type == kInteger)
      KORVA_FUZZ_CHECK(value == std::trunc(value) && value >= -2147483648.0 && value <= 2147483647.0);
    if (type == kReal)
    {
      const CParamValueToText exact("%.17g", false, "{value}");
      double back = 0.0;
      KORVA_FUZZ_CHECK(exact.TextToValue(Text(exact, value).c_str(), back) && back == value);
    }
  }
  const CParamValueToText suffixed("%.2f", true, "{value}");
  double value = 0.0;
  if (suffixed.TextToValue(text.c_str(), value))
    KORVA_FUZZ_CHECK(!std::isnan(value));
}

void CheckFormat(const std::string& format)
{
  CParamValueToText converter("%.2f", false, "[{value}]");
  const bool accepted = converter.SetFormat(format.c_str());
  KORVA_FUZZ_CHECK(accepted == IsSingleRealFormat(format.c_str()));
  KORVA_FUZZ_CHECK(std::strcmp(converter.GetFormat(), accepted ? format.c_str() : "%.2f") == 0);
  KORVA_FUZZ_CHECK(IsValidValueFormat(converter.GetValueFormat()));
  for (const double value : {0.0, -1.5, 1234.5678, 1e300, std::nan("")})
    KORVA_FUZZ_CHECK(Text(converter, value).size() < CParamValueToText::kNumberBufferSize + 2);

  // From a set pattern, a refused or empty one gives the default format.
  CParamValueToText patterned("%.2f", true, "{value}");
  KORVA_FUZZ_CHECK(patterned.SetValueFormat(".4"));
  const std::string pattern = format.c_str(); // what a C text of it holds
  const bool patternAccepted = patterned.SetValueFormat(pattern.c_str());
  KORVA_FUZZ_CHECK(patternAccepted == IsValidValueFormat(pattern.c_str()));
  if (!patternAccepted || pattern.empty())
    KORVA_FUZZ_CHECK(std::strcmp(patterned.GetFormat(), "%.1f") == 0 && *patterned.GetValueFormat() == '\0');
  else
    KORVA_FUZZ_CHECK(patterned.GetFormat() == "%" + pattern + "f");
  KORVA_FUZZ_CHECK(IsSingleRealFormat(patterned.GetFormat()));
  KORVA_FUZZ_CHECK(Text(patterned, 1500).size() < CParamValueToText::kNumberBufferSize + 1);

  const CRatioToText ratio(format.c_str(), false);
  for (const double value : {0.0, 0.25, 1.0, 4.0, -1e300})
    KORVA_FUZZ_CHECK(Text(ratio, value).size() < static_cast<size_t>(CRatioToText::kBufferSize));
}

void CheckEnumeration(const std::string& items, const std::string& text)
{
  const CEnumToText enumeration(items.c_str(), -3, false);
  const int count = enumeration.GetItemCount();
  std::string item;
  size_t start = 0;
  for (int k = 0; k < count && k < 64; ++k)
  {
    const size_t end = items.find(';', start);
    item = items.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? items.size() : end + 1;
    KORVA_FUZZ_CHECK(Text(enumeration, k - 3) == item);
    double value = 0.0;
    if (enumeration.TextToValue(item.c_str(), value) && value - (-3) <= k)
    {
      const int found = static_cast<int>(value) + 3;
      KORVA_FUZZ_CHECK(found >= 0 && Upper(Text(enumeration, found - 3)) == Upper(item));
    }
  }
  KORVA_FUZZ_CHECK(Text(enumeration, count - 3) == "Out Of Bounds");
  double value = 0.0;
  if (enumeration.TextToValue(text.c_str(), value))
    KORVA_FUZZ_CHECK(std::isfinite(value));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (input.find('\0') != std::string::npos || size > 4096)
    return 0;
  size_t position = 0;
  const std::string format = Piece(input, position);
  const std::string items = Piece(input, position);
  const std::string text = input.substr(position);
  CheckFormat(format);
  CheckEnumeration(items, text);
  CheckParsing(text);
  CheckParsing(format);
  return 0;
}
