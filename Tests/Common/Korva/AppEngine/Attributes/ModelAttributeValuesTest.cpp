/*
 * Runs tables of attribute texts through the flag, integer and real readers and compares each
 * result with the value its row expects. Every row gets a fresh attribute set, so no text can
 * carry over into the next case.
 */
#include "Korva/AppEngine/Attributes/ModelAttributeValues.h"

#include "Korva/Containers/CNamedAttributes.h"

#include <gtest/gtest.h>

#include <climits>

namespace Korva::AppEngine {
namespace {
// One attribute "a" of the given text, or none for null.
Containers::CNamedAttributes With(const char* text)
{
  Containers::CNamedAttributes attributes;
  if (text != nullptr)
    attributes.SetValue("a", text);
  return attributes;
}

TEST(ModelAttributeValuesTest, FlagsAreExactWordsAndIntegersTheLeadingNumber)
{
  struct Case
  {
    const char* text;
    bool flag;
    bool defaultTrueFlag;
    int integer; // with the fallback 7
  };
  // Text outside the exact words leaves each flag at its own default, so "TRUE" reads false from
  // one reader and true from the other. An integer past the range of int stops at the limit:
  // 99999999999 gives INT_MAX.
  const Case cases[] = {
      {nullptr, false, true, 7},
      {"true", true, true, 1},
      {"1", true, true, 1},
      {"false", false, false, 0},
      {"0", false, false, 0},
      {"TRUE", false, true, 7},
      {"yes", false, true, 7},
      {"", false, true, 7},
      {" 42ms", false, true, 42},
      {"-3", false, true, -3},
      {"+8", false, true, 8},
      {"1.9", false, true, 1},
      {"99999999999", false, true, INT_MAX},
      {"-99999999999", false, true, INT_MIN},
  };
  for (const Case& c : cases)
  {
    const Containers::CNamedAttributes attributes = With(c.text);
    // Streaming a null char pointer is undefined, so the absent row needs a printable label.
    const char* shown = c.text != nullptr ? c.text : "(absent)";
    EXPECT_EQ(ReadBoolAttribute(attributes, "a"), c.flag) << shown;
    EXPECT_EQ(ReadDefaultTrueAttribute(attributes, "a"), c.defaultTrueFlag) << shown;
    EXPECT_EQ(ReadIntAttribute(attributes, "a", 7), c.integer) << shown;
  }
}
TEST(ModelAttributeValuesTest, RealsAreTheLeadingNumberWhateverTheLocale)
{
  // The comma ends the number, so "3,5" gives 3.0, while the exponent in " -1e3x" counts and gives
  // -1000.
  const std::pair<const char*, double> cases[] = {
      {nullptr, 7.0}, {"2.5", 2.5}, {" -1e3x", -1000.0}, {"+0.25", 0.25}, {"true", 1.0},
      {"false", 0.0}, {"abc", 7.0}, {"", 7.0},           {"3,5", 3.0},    {".5", 0.5},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_DOUBLE_EQ(ReadDoubleAttribute(With(text), "a", 7.0), expected) << (text != nullptr ? text : "(absent)");
}
} // namespace
} // namespace Korva::AppEngine
