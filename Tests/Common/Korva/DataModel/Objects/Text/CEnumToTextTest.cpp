/*
 * Checks the converters that turn a parameter's number into a label or a ratio and back, and the
 * builder that gives a parameter such labels. Both converter tests work in the two directions: a
 * table of values is formatted through ConverterText, and lists of texts go through ExpectParses,
 * which covers refusals too. The builder test is one sequence on one parameter, where each step
 * starts from the range and labels the step before left behind.
 */
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Objects/Text/CParamTextEnumValueBuilderString.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"

#include "Common/Korva/DataModel/DataModelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace Korva::DataModel::Objects {
namespace {
using Testing::ConverterText;

struct CParseCase
{
  const char* text;
  bool ok;
  double value;
};

void ExpectParses(const IParamValueToText& converter, std::initializer_list<CParseCase> cases)
{
  for (const CParseCase& c : cases)
  {
    // No case expects -99, so a refused text that still wrote to its output would show up below.
    double value = -99;
    EXPECT_EQ(converter.TextToValue(c.text, value), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(value, c.ok ? c.value : -99) << c.text;
  }
}

TEST(CEnumToText, ItemsByRoundedValueAndNames)
{
  const CEnumToText offOn("Off;On", 0, false);
  const std::pair<double, const char*> shown[] = {{0, "Off"},
                                                  {1, "On"},
                                                  {0.6, "On"},
                                                  {-0.4, "Off"},
                                                  {2, "Out Of Bounds"},
                                                  {NAN, "Out Of Bounds"},
                                                  {1e12, "Out Of Bounds"},
                                                  {-1e300, "Out Of Bounds"}};
  for (const auto& [value, text] : shown)
    EXPECT_EQ(ConverterText(offOn, value), text) << value;
  // A text that is no label is read as a number and is not checked against the items: "2" gives 2
  // although it formats as out of bounds. The trailing space makes "On " neither a label nor a
  // number.
  ExpectParses(offOn, {{"on", true, 1}, {"ON", true, 1}, {"2", true, 2}, {"On ", false, 0}, {nullptr, false, 0}});

  CEnumToText xyz("X;Y;Z", 1, false);
  EXPECT_EQ(ConverterText(xyz, 3), "Z");
  EXPECT_EQ(ConverterText(xyz, 0), "Out Of Bounds");
  ExpectParses(xyz, {{"y", true, 2}});
  xyz.SetCaseSensitive(true);
  ExpectParses(xyz, {{"y", false, 0}, {"Y", true, 2}});
  const std::unique_ptr<IParamValueToText> clone(xyz.Clone());
  ExpectParses(*clone, {{"y", false, 0}});

  // The empty pieces count as items, also the one after the last semicolon: a, empty, b, empty. An
  // empty text then finds the first empty item, 1 and not 3.
  const CEnumToText empties("a;;b;", 0, true);
  EXPECT_EQ(empties.GetItemCount(), 4);
  EXPECT_EQ(ConverterText(empties, 1), "");
  ExpectParses(empties, {{"", true, 1}, {"2.5", true, 2.5}});
  EXPECT_EQ(CEnumToText("", 0, false).GetItemCount(), 0);
}

TEST(CRatioToText, RatiosBothWays)
{
  // Values between 0 and 1 are shown inverted, 0.25 as 1 / 0.25 = 4.0 to one, and larger or
  // negative ones as they are. Exactly 0 and 1 have fixed texts that bypass the format.
  const CRatioToText ratio("%.1f", false);
  const std::pair<double, const char*> shown[] = {{0, "oo:1"},  {0.5, "2.0:1"}, {0.25, "4.0:1"}, {1, "1:1"},
                                                  {3, "1:3.0"}, {-2, "1:-2.0"}, {NAN, "1:nan"}};
  for (const auto& [value, text] : shown)
    EXPECT_EQ(ConverterText(ratio, value), text) << value;
  ExpectParses(
      ratio,
      {{"oops", true, 0}, {"2:1", true, 0.5}, {"1:4", true, 4}, {"0:1", true, 0}, {"4", true, 4}, {"x", false, 0}});
  // Here a plain number above one is taken as its reciprocal, 4 as 1 / 4, while 0.5 stays as it
  // is.
  const CRatioToText reciprocal("%.1f", true);
  ExpectParses(reciprocal, {{"4", true, 0.25}, {"0.5", true, 0.5}});

  // Formats from outside never reach printf unless they print one double,
  // and a print wider than the buffer is cut.
  EXPECT_STREQ(CRatioToText("%s", false).GetFormat(), "%.1f");
  // The whole text is kBufferSize - 1 characters: two for "1:" and the rest for the cut number.
  EXPECT_EQ(ConverterText(CRatioToText("%.300f", false), 3).size(), 2u + CRatioToText::kBufferSize - 3);
}

TEST(CParamTextEnumValueBuilderString, RelabelsTheParameter)
{
  auto info = std::make_unique<CParamInfo>(kInteger, "Mode", nullptr, nullptr, nullptr, 1, 1, 1);
  {
    CParamTextEnumValueBuilderString builder(info.get(), new CParamValueToText("%.1f", false, "{value}"));
    EXPECT_EQ(ConverterText(*info->GetValueToText(), 2), "2.0");
    builder.SetValue("Low;Mid;High");
    // The maximum follows from the minimum and the label count: 1 + 3 - 1 = 3.
    EXPECT_EQ(info->GetMax(), 3);
    EXPECT_EQ(ConverterText(*info->GetValueToText(), 1), "Low");
    EXPECT_EQ(ConverterText(*info->GetValueToText(), 3), "High");
    info->SetMin(0); // the labels move with the minimum
    EXPECT_EQ(ConverterText(*info->GetValueToText(), 0), "Low");
    // Without labels the builder's plain converter is back, but the maximum stays where the labels
    // put it.
    builder.SetValue("");
    EXPECT_EQ(ConverterText(*info->GetValueToText(), 2), "2.0");
    EXPECT_EQ(info->GetMax(), 3);
    builder.SetValue("A;B");
  }
  // The builder is gone; the info keeps a copy of the labels it showed.
  EXPECT_EQ(ConverterText(*info->GetValueToText(), 1), "B");
}
} // namespace
} // namespace Korva::DataModel::Objects
