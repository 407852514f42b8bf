#include "Korva/DataModel/Capture/ValueText.h"

#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace Korva::DataModel {
namespace {
using Objects::CParamValueToText;
using Objects::IParamValueToText;

// A frequency as the built-in effects show it: SI prefixes, 3 significant
// digits, trailing zeros dropped and a space after the number.
IParamValueToText* Frequency()
{
  auto* display = new CParamValueToText("%.2f", true, "{value}");
  display->SetSignificantDigits(3);
  display->SetDropTrailingZeros(true);
  display->SetAddSpaceAfterValue(true);
  return display;
}

IParamValueToText* Spaced(const char* format)
{
  auto* display = new CParamValueToText(format, false, "{value}");
  display->SetAddSpaceAfterValue(true);
  return display;
}

struct SUnitCase
{
  const char* name;
  std::function<IParamValueToText*()> converter;
  const char* unit;
  double value;
  const char* text;
};

// The value's text and its unit are one space apart, however the converter
// spaces its number: no second space after one that puts a space after its
// number, and an SI prefix it writes stays with the unit.
TEST(ValueText, AParametersTextAndItsUnitAreOneSpaceApart)
{
  const SUnitCase cases[] = {
      {"a plain number", [] { return new CParamValueToText("%.1f", false, "{value}"); }, "dB", 1.0, "1.0 dB"},
      {"a spaced number", [] { return Spaced("%.2f"); }, "Oct", 1.0, "1.00 Oct"},
      {"a spaced frequency", Frequency, "Hz", 20.0, "20.0 Hz"},
      {"a spaced frequency with its prefix", Frequency, "Hz", 2000.0, "2.00 kHz"},
      {"a spaced frequency with a larger prefix", Frequency, "Hz", 1.5e6, "1.50 MHz"},
      {"a prefix without a space", [] { return new CParamValueToText("%.1f", true, "{value}"); }, "Hz", 2000.0,
       "2.0k Hz"},
      {"the off text of a spaced frequency",
       [] {
         auto* display = new Objects::CParamValueToTextWithOffCeiling("%.2f", "--", true, "{value}", 21999.99);
         display->SetAddSpaceAfterValue(true);
         return display;
       },
       "Hz", 22000.0, "-- Hz"},
      {"no unit", Frequency, "", 20.0, "20.0 "},
  };
  for (const SUnitCase& c : cases)
  {
    const Objects::CParamInfo info(Objects::kReal, "p", c.unit, nullptr, c.converter(), 0.0, 1e7, 0.0);
    const std::unique_ptr<char[]> text(GetParamValueText(info, c.value));
    EXPECT_STREQ(text.get(), c.text) << c.name;
  }
}
} // namespace
} // namespace Korva::DataModel
