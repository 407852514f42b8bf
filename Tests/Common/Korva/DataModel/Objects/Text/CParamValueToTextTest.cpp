/*
 * Checks how parameter values become text and how text is read back, first through the converter
 * classes and then through the free functions for parsing, rounding and formatting. One table of
 * format cases is shared: it runs once in the ordinary locale, on a converter and on its clone,
 * and once more under the decimal-comma fixture, where the same texts must come out. The setter
 * test is a single sequence whose event counts build on each other, so its steps cannot be
 * reordered freely. The last test also sends a function object through XML to see that its numbers
 * keep the decimal point.
 */
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"
#include "Korva/DataModel/Objects/Text/ParamValueText.h"

#include "Common/Korva/CoreUtilities/DecimalCommaLocale.h"
#include "Common/Korva/DataModel/DataModelTestSupport.h"

#include "Korva/Math/Functions/CConstant.h"
#include "Korva/Math/Compositions/CConstantComposition.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/Serialization/Serializers/CTypeSerializer.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/Serialization/Serializers/TRuntimeDeSerializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace Korva::DataModel::Objects {
namespace {
using Testing::ConverterText;

struct CFormatCase
{
  const char* format;
  // Scales the number and appends a letter, as 1500 becomes "1.50k". Negative values, infinity,
  // NaN, and values such as 0.05 and 1e15 are printed without one.
  bool suffix;
  // Only "{value}" is replaced. A doubled opening brace gives a single one, while unknown names,
  // an unclosed "{value" and a lone closing brace are copied as they stand.
  const char* textTemplate;
  // The value is rounded to this many digits before printing, so 1234.5 at three digits prints as
  // "1230.0"; -1 turns the rounding off.
  int significantDigits;
  // Removes zeros only behind the decimal point, and the point itself when nothing is left behind
  // it: "10.00" becomes "10", but "100" stays. With significant digits set, enough zeros remain to
  // show them: 1.5 at three digits is "1.50".
  bool dropZeros;
  bool space;
  double value;
  const char* expected;
};

// The suffix is chosen from the value before it is rounded for printing, which is why 999999 gives
// "1000.00k" and does not move on to M. The letter p is worth 1e-9 here, so 2e-10 prints as
// "0.20p"; the parsing test below relies on the same scale.
const CFormatCase kFormatCases[] = {
    {"%.1f", false, "{value} Hz", -1, false, false, 440, "440.0 Hz"},
    {"%.0f", false, "a{{b{value}c", -1, false, false, 5, "a{b5c"},
    {"%.0f", false, "{unit}{value}", -1, false, false, 5, "{unit}5"},
    {"%.0f", false, "x{value", -1, false, false, 5, "x{value"},
    {"%.0f", false, "}{value}}", -1, false, false, 5, "}5}"},
    {"%.2f", true, "{value}", -1, false, false, 1500, "1.50k"},
    {"%.2f", true, "{value}", -1, false, false, 0.0005, "0.50m"},
    {"%.2f", true, "{value}", -1, false, false, 0.05, "0.05"},
    {"%.2f", true, "{value}", -1, false, false, 999, "999.00"},
    {"%.2f", true, "{value}", -1, false, false, 1000, "1.00k"},
    {"%.2f", true, "{value}", -1, false, false, 999999, "1000.00k"},
    {"%.2f", true, "{value}", -1, false, false, 1e15, "1000000000000000.00"},
    {"%.2f", true, "{value}", -1, false, false, -1500, "-1500.00"},
    {"%.2f", true, "{value}", -1, false, true, 2e6, "2.00 M"},
    {"%.2f", true, "{value}", -1, false, false, 2e-9, "0.00u"}, // log10 −8.7 truncates to −8: d = −2
    {"%.2f", true, "{value}", -1, false, false, 2e-10, "0.20p"},
    {"%.2f", true, "{value}", -1, false, false, INFINITY, "inf"},
    {"%.2f", true, "{value}", -1, false, false, NAN, "nan"},
    {"%.3f", false, "{value}", -1, true, false, 2.5, "2.5"},
    {"%.2f", false, "{value}", -1, true, false, 10, "10"},
    {"%.3f", false, "{value}", 3, true, false, 1.5, "1.50"},
    {"%.0f", false, "{value}", -1, true, false, 100, "100"},
    {"%.1f", false, "{value}", 3, false, false, 1234.5, "1230.0"},
    // As many digits as an int holds (a skin's attribute): the value as it is.
    {"%.3f", false, "{value}", 2147483647, true, false, 0.25, "0.250"},
    {"%.2f", false, "{value}", 2147483647, false, false, 1234.5, "1234.50"},
};

TEST(CParamValueToText, FormatsTheTableOfCases)
{
  for (const CFormatCase& c : kFormatCases)
  {
    CParamValueToText converter(c.format, c.suffix, c.textTemplate);
    // These three settings are not constructor arguments. They are made before the clone is taken,
    // so the clone's text also shows whether they were carried over.
    converter.SetSignificantDigits(c.significantDigits);
    converter.SetDropTrailingZeros(c.dropZeros);
    converter.SetAddSpaceAfterValue(c.space);
    EXPECT_EQ(ConverterText(converter, c.value), c.expected) << c.format << " " << c.textTemplate << " " << c.value;
    // A clone has no pattern of its own but formats exactly the same.
    const std::unique_ptr<IParamValueToText> clone(converter.Clone());
    EXPECT_EQ(ConverterText(*clone, c.value), c.expected);
  }
}

TEST(CParamValueToText, ParsesBackWithSuffixes)
{
  // A suffix may follow a space, and its case matters: "5K" has no known suffix and reads as plain
  // 5. Other trailing text is ignored once a number was found, but "nan" and "inf" are refused
  // although they are numbers to strtod.
  const CParamValueToText converter("%.2f", true, "{value}");
  struct
  {
    const char* text;
    bool ok;
    double value;
  } cases[] = {{"1.5k", true, 1500}, {"2 M", true, 2e6}, {"1e3", true, 1000}, {"3u", true, 3e-6},
               {"7p", true, 7e-9},   {"5K", true, 5},    {"abc", false, 0},   {"", false, 0},
               {"nan", false, 0},    {"inf", false, 0},  {"12abc", true, 12}};
  for (const auto& c : cases)
  {
    // A refused text must leave this -1 untouched.
    double value = -1;
    EXPECT_EQ(converter.TextToValue(c.text, value), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(value, c.ok ? c.value : -1) << c.text;
  }
  double value = -1;
  EXPECT_FALSE(converter.TextToValue(nullptr, value));
  // With suffixes off the k is only trailing text, so "1.5k" reads as 1.5 and not 1500.
  const CParamValueToText plain("%.2f", false, "{value}");
  ASSERT_TRUE(plain.TextToValue("1.5k", value));
  EXPECT_EQ(value, 1.5);
}

TEST(CParamValueToText, FormatAndPatternSetters)
{
  CParamValueToText converter("%.2f", false, "{value}");
  Testing::CEventCounter events(converter.GetChangeEvent());

  // A value format is the part of a printf conversion between the percent sign and the f, so ".3"
  // stands for "%.3f".
  EXPECT_TRUE(converter.SetValueFormat(".3"));
  EXPECT_STREQ(converter.GetFormat(), "%.3f");
  EXPECT_EQ(events.Count(), 1);
  EXPECT_TRUE(converter.SetValueFormat(".3"));
  EXPECT_EQ(events.Count(), 1); // no change, no event

  // A pattern from a skin that is no usable conversion gives the default
  // format and an empty pattern, with an event, and reports the refusal.
  for (const char* bad : {"abc", "3x", "5.5.5", "1234", ".%n", "*"})
  {
    // Going back to ".3" first makes each refusal a real change from ".3" to empty, which is what
    // the one expected event per bad pattern depends on.
    ASSERT_TRUE(converter.SetValueFormat(".3"));
    const int before = events.Count();
    EXPECT_FALSE(converter.SetValueFormat(bad)) << bad;
    EXPECT_STREQ(converter.GetFormat(), "%.1f") << bad;
    EXPECT_STREQ(converter.GetValueFormat(), "") << bad;
    EXPECT_EQ(events.Count(), before + 1) << bad;
  }
  // Already empty: nothing changes, no event.
  const int afterRefusals = events.Count();
  EXPECT_FALSE(converter.SetValueFormat("abc"));
  EXPECT_EQ(events.Count(), afterRefusals);

  // A format that would not print exactly one double is refused and the
  // previous one kept.
  ASSERT_TRUE(converter.SetValueFormat(".3"));
  // Taken after the setter above, whose own change fires an event; the refused formats below must
  // add none.
  const int expectedEvents = events.Count();
  for (const char* bad : {"%d", "%s", "%n", "%.2f%.2f", "%*f", "no conversion", "%.2Lf", "%1000f", "%.2f%"})
  {
    EXPECT_FALSE(converter.SetFormat(bad)) << bad;
    EXPECT_STREQ(converter.GetFormat(), "%.3f") << bad;
  }
  EXPECT_EQ(events.Count(), expectedEvents);

  // An empty pattern also leads to the default format, but as a valid request: the result is true,
  // unlike for a refused one.
  EXPECT_TRUE(converter.SetValueFormat(""));
  EXPECT_STREQ(converter.GetFormat(), "%.1f");
  EXPECT_STREQ(converter.GetValueFormat(), "");

  // Setting a full format updates the pattern too, so the pattern read back can be set again and
  // gives the same format.
  EXPECT_TRUE(converter.SetFormat("%.2f"));
  EXPECT_STREQ(converter.GetValueFormat(), ".2");
  EXPECT_TRUE(converter.SetValueFormat(converter.GetValueFormat()));
  EXPECT_STREQ(converter.GetFormat(), "%.2f");
  EXPECT_TRUE(converter.SetFormat("%5.1lf"));
  EXPECT_STREQ(converter.GetValueFormat(), ""); // "l" is no part of a pattern
  // 2.25 lies exactly between two one-decimal values and prints as 2.2; the width of 5 adds the
  // two leading spaces.
  EXPECT_EQ(ConverterText(converter, 2.25), "  2.2");
  // The doubled percent sign prints a literal one and does not count as a second conversion.
  EXPECT_TRUE(converter.SetFormat("%.0f%%"));
  EXPECT_EQ(ConverterText(converter, 50), "50%");

  // A width beyond the number buffer is cut, never overrun.
  EXPECT_TRUE(converter.SetValueFormat("999.3"));
  EXPECT_EQ(ConverterText(converter, 1).size(), static_cast<size_t>(CParamValueToText::kNumberBufferSize - 1));

  // A constructor format that would reach printf unchecked gives the default.
  const CParamValueToText fromSkin("%s%s%n", false, "{value}");
  EXPECT_STREQ(fromSkin.GetFormat(), "%.1f");
}

TEST(CParamValueToText, OffThresholdAndCeiling)
{
  // The threshold itself already counts as off, and so does everything below it. NaN compares
  // false with any limit and therefore takes the normal path.
  const CParamValueToTextWithOffThreshold threshold("%.2f", "--", false, "{value}", -60);
  EXPECT_EQ(ConverterText(threshold, -60), "--");
  EXPECT_EQ(ConverterText(threshold, -70), "--");
  EXPECT_EQ(ConverterText(threshold, -59), "-59.00");
  EXPECT_EQ(ConverterText(threshold, NAN), "nan");
  double value = 0;
  // The off text carries no number of its own, so it reads back as the threshold: a value of -70
  // shown as "--" returns as -60.
  ASSERT_TRUE(threshold.TextToValue("--", value));
  EXPECT_EQ(value, -60);
  ASSERT_TRUE(threshold.TextToValue("-3", value));
  EXPECT_EQ(value, -3);

  // The mirrored case: values at or above the limit show the off text. The clone below has to keep
  // both the limit and the text.
  const CParamValueToTextWithOffCeiling ceiling("%.2f", "oo", false, "{value}", 60.01);
  EXPECT_EQ(ConverterText(ceiling, 61), "oo");
  EXPECT_EQ(ConverterText(ceiling, 2), "2.00");
  const std::unique_ptr<IParamValueToText> clone(ceiling.Clone());
  EXPECT_EQ(ConverterText(*clone, 60.01), "oo");
  ASSERT_TRUE(clone->TextToValue("oo", value));
  EXPECT_EQ(value, 60.01);

  const CParamValueToTextWithOffThreshold emptyOff("%.2f", nullptr, false, "{value}", 0);
  ASSERT_TRUE(emptyOff.TextToValue(nullptr, value)); // a null text compares as the empty off text
  EXPECT_EQ(value, 0);
}

TEST(ParamValueText, ParseByTypeAndRounding)
{
  // The words for booleans and triggers are matched with their case, and a number is taken as it
  // is, 7 included. Integers drop their fraction and are held to the 32-bit range. A type outside
  // the enumeration is parsed like a real.
  struct
  {
    const char* text;
    EParamType type;
    bool ok;
    double value;
  } parses[] = {
      {"yes", kBoolean, true, 1},
      {"no", kTrigger, true, 0},
      {"YES", kBoolean, false, 0},
      {"7", kBoolean, true, 7},
      {"true", kTrigger, true, 1},
      {"12abc", kReal, true, 12},
      {"1.5", kInteger, true, 1},
      {"99999999999", kInteger, true, 2147483647},
      {"-99999999999", kInteger, true, -2147483648.0},
      {"nan", kReal, false, 0},
      {"-inf", kReal, false, 0},
      {"2,5", kReal, true, 2},
      {"x", EParamType(9), false, 0},
      {"0.25", EParamType(-4), true, 0.25},
  };
  for (const auto& c : parses)
  {
    double value = -1;
    EXPECT_EQ(ParseParamValue(c.text, value, c.type), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : -1) << c.text;
  }
  double value = -1;
  EXPECT_FALSE(ParseParamValue(nullptr, value, kReal));

  // Halves round away from zero, -1.25 to -1.3. Small values keep fewer digits than asked for: at
  // two digits 0.5678 gives 0.57, but 0.0123 gives 0.01. Zero digits still leaves a whole number,
  // 3 for 2.5.
  struct
  {
    int n;
    double x, expected;
  } rounds[] = {{3, 1234.5, 1230}, {2, -1.25, -1.3}, {2, 0.0123, 0.01}, {2, 0.00123, 0.001}, {2, 0.5678, 0.57},
                {0, 2.5, 3},       {2, 211.47, 210}, {3, 0.0, 0.0},     {5, -0.0, -0.0}};
  for (const auto& c : rounds)
    EXPECT_DOUBLE_EQ(RoundToSignificantDigits(c.n, c.x), c.expected) << c.n << " " << c.x;
  EXPECT_TRUE(std::isnan(RoundToSignificantDigits(3, NAN)));
  EXPECT_EQ(RoundToSignificantDigits(3, INFINITY), INFINITY);
  // Scaling by such powers of ten could overflow a double; the value has to come back unchanged.
  EXPECT_EQ(RoundToSignificantDigits(20, 1e300), 1e300);

  // Formatting an integer rounds, while parsing one truncates: 1.5 is written as "2", but the text
  // "1.5" is read as 1.
  const std::unique_ptr<char[]> whole(FormatParamValue(kInteger, 1.5));
  EXPECT_STREQ(whole.get(), "2");
  const std::unique_ptr<char[]> real(FormatParamValue(EParamType(7), 1.5));
  EXPECT_STREQ(real.get(), "1.50");
  // No pattern at all is acceptable, and so are flags and a width, but a length modifier is not.
  EXPECT_TRUE(IsValidValueFormat(nullptr));
  EXPECT_TRUE(IsValidValueFormat("-08.3"));
  EXPECT_FALSE(IsValidValueFormat("5.1l"));
}

using DecimalCommaLocale = Korva::Testing::CDecimalCommaLocaleTest;

TEST_F(DecimalCommaLocale, TextsAndParsingIgnoreTheUserLocale)
{
  // A number printed through the user's locale would have a comma here, "440,0 Hz" for the first
  // row, and fail against the same expected text.
  for (const CFormatCase& c : kFormatCases)
  {
    CParamValueToText converter(c.format, c.suffix, c.textTemplate);
    converter.SetSignificantDigits(c.significantDigits);
    converter.SetDropTrailingZeros(c.dropZeros);
    converter.SetAddSpaceAfterValue(c.space);
    EXPECT_EQ(ConverterText(converter, c.value), c.expected) << c.format << " " << c.value;
  }
  double value = 0;
  // A locale-bound parse would stop at the point and give 2.
  ASSERT_TRUE(ParseParamValue("2.75", value, kReal));
  EXPECT_EQ(value, 2.75);
  ASSERT_TRUE(CParamValueToText("%.2f", true, "{value}").TextToValue("1.5k", value));
  EXPECT_EQ(value, 1500);
  const std::unique_ptr<char[]> text(FormatParamValue(kReal, 0.5));
  EXPECT_STREQ(text.get(), "0.50");

  // Saved function objects keep their numbers in the "C" form too.
  const Math::CConstantComposition composition(Math::FunctionsLibrary::SquareInstance().Clone(),
                                               new Math::CConstant(0.25), true);
  Serialization::CXmlDataObject document("Root", 0);
  ASSERT_TRUE(document.WriteObject("c", Serialization::CTypeSerializer(&composition)));
  char* xml = nullptr;
  ASSERT_TRUE(document.SaveToString(xml));
  // The saved text is an array that the caller has to free.
  const std::unique_ptr<char[]> xmlOwner(xml);
  EXPECT_NE(std::strstr(xml, "value=\"0.25\""), nullptr) << xml;
  Math::IConstant* loaded = nullptr;
  Serialization::TRuntimeDeSerializer<Math::IConstant> reader(&loaded);
  ASSERT_TRUE(document.ReadObject("c", reader));
  const std::unique_ptr<Math::IConstant> loadedOwner(loaded);
  // The composition is read back as a constant with the square applied: 0.25 * 0.25 = 0.0625. Had
  // the point ended the number, the result would be 0.
  EXPECT_EQ(loaded->GetValue(), 0.0625);
}
} // namespace
} // namespace Korva::DataModel::Objects
