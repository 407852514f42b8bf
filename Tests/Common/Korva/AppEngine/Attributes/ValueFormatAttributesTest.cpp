/*
 * Checks how value format attributes reach a text converter. Accepted formats must print what the
 * C library prints for the same specification, refused ones must leave the converter as it was and
 * log one warning, and the remaining options are read afresh on each call. Each format case builds
 * its own converter, attributes and log, so message counts start from zero.
 */
#include "Korva/AppEngine/Attributes/ValueFormatAttributes.h"

#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
std::string Text(const DataModel::Objects::CParamValueToText& converter, double value)
{
  // The converter hands back an array that the caller must release with delete[], so the text is
  // copied first. A null result counts as empty text.
  char* text = nullptr;
  converter.ValueToText(value, text);
  const std::string result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

std::string Printf(const std::string& valueFormat, double value)
{
  char buffer[128];
  // The attribute holds only the part between the percent sign and the letter: "8.2" becomes
  // "%8.2f" here.
  std::snprintf(buffer, sizeof buffer, ("%" + valueFormat + "f").c_str(), value);
  return buffer;
}

TEST(ValueFormatAttributesTest, AcceptedFormatsPrintAsPrintfDoes)
{
  // A bare "5" is a width, so -1.5 prints with printf's six default decimals as "-1.500000".
  const std::vector<std::string> formats = {".0", ".3", "8.2", "-8.2", "+.1", "08.3", " .2", "#.0", "+-#0 12.5", "5"};
  for (const std::string& format : formats)
    for (double value : {0.0, -1.5, 3.14159, 12345.678})
    {
      DataModel::Objects::CParamValueToText converter(nullptr, false, nullptr);
      Containers::CNamedAttributes attributes;
      attributes.SetValue("x_value_format", format.c_str());
      CoreUtilities::CMemMessageLog log;
      ReadValueFormatAttributes(converter, attributes, "x_", &log, "CURVE");
      EXPECT_EQ(log.GetMessageCount(), 0) << format;
      EXPECT_EQ(converter.GetValueFormat(), format);
      EXPECT_EQ(Text(converter, value), Printf(format, value)) << format << " " << value;
    }
}

TEST(ValueFormatAttributesTest, AnyOtherTextIsRefusedWithAWarningAndChangesNothing)
{
  // The whole text must fit, not just its start: "8.2 f" and "-08.3x" begin well and are still
  // refused.
  const std::vector<std::string> refused = {"%n",     ".2f%s", "s",    "1$.2",  "*.2",  ".2l",
                                            "1234.1", ".1234", "3.2e", "8.2 f", ".2%%", "-08.3x"};
  for (const std::string& format : refused)
  {
    DataModel::Objects::CParamValueToText converter(nullptr, false, nullptr);
    // A format set beforehand shows that a refusal keeps the current one; the "default" in the
    // warning is this ".3".
    ASSERT_TRUE(converter.SetValueFormat(".3"));
    Containers::CNamedAttributes attributes;
    attributes.SetValue("value_format", format.c_str());
    CoreUtilities::CMemMessageLog log;
    ReadValueFormatAttributes(converter, attributes, "", &log, "PARAM");
    ASSERT_EQ(log.GetMessageCount(), 1) << format;
    EXPECT_EQ(log.GetMessageType(0), 1);
    EXPECT_EQ(std::string(log.GetMessageText(0)), "PARAM, '" + format + "' : Invalid value format. Using default.");
    EXPECT_STREQ(converter.GetValueFormat(), ".3") << format;
  }
}

TEST(ValueFormatAttributesTest, OptionsTakeTheirAttributesAndAnAbsentOneSwitchesOff)
{
  DataModel::Objects::CParamValueToText converter(nullptr, false, nullptr);
  // All three start switched on, so an option that ends up off was switched off by the read.
  converter.SetValueSuffix(true);
  converter.SetDropTrailingZeros(true);
  converter.SetAddSpaceAfterValue(true);
  Containers::CNamedAttributes attributes;
  attributes.SetValue("value_suffix", "1");
  attributes.SetValue("drop_trailing_zeros", "yes"); // only "true" and "1" are true
  attributes.SetValue("significant_digits", " 4 digits");
  ReadValueFormatAttributes(converter, attributes, nullptr, nullptr, "PARAM");
  EXPECT_TRUE(converter.GetValueSuffix());
  EXPECT_FALSE(converter.GetDropTrailingZeros());
  EXPECT_FALSE(converter.GetAddSpaceAfterValue());
  EXPECT_EQ(converter.GetSignificantDigits(), 4);
  Containers::CNamedAttributes none;
  // With no attribute the digits go back to -1 instead of keeping the 4 read before.
  ReadValueFormatAttributes(converter, none, nullptr, nullptr, "PARAM");
  EXPECT_EQ(converter.GetSignificantDigits(), -1);
  EXPECT_FALSE(converter.GetValueSuffix());
}
} // namespace
} // namespace Korva::AppEngine
