/*
 * Pins down the tables a Trellion core declares: its input parameters, their metadata, the custom
 * properties, the meter outputs and the numbering of the cells. ExpectedParams writes the 217
 * parameters out a second time in index order, and the first test compares that list with a live
 * core. The other tests name parameters by bare index, so a parameter inserted or moved shifts the
 * numbers they use. Text and MetadataValue wrap the two lookups the tests repeat.
 */
#include "Korva/Audio/DSP/Filters/Frames/CellIndexFromGridPosition.h"
#include "Korva/Audio/MIDI/CMIDIRoutingTable.h"
#include "Korva/Audio/PluginHost/Macros/CHostMacroParamsFilter.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/DataModel/Objects/Params/IConstParamInfo.h"
#include "Korva/DataModel/Objects/Text/IParamValueToText.h"
#include "Korva/Runtime/INamedObjectsFactory.h"
#include "Products/Trellion/CTrellionVariants.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace PluginsFilters {
namespace {

using Korva::DataModel::Objects::EParamType;
using Korva::DataModel::Objects::IConstParamInfo;

std::string Text(const IConstParamInfo& info, double value)
{
  char* text = nullptr;
  info.GetValueToText()->ValueToText(value, text);
  // The array belongs to the caller, so its text is copied before delete[] frees it. A converter
  // that leaves the pointer null gives an empty string.
  std::string result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

struct SExpectedParam
{
  std::string name;
  EParamType type;
  std::string unit;
  double minimum, maximum, defaultValue;
  // The texts of the value 0 and of the default.
  std::string zeroText, defaultText;
};

// The table as the product declares it, written out family by family.
std::vector<SExpectedParam> ExpectedParams()
{
  using namespace Korva::DataModel::Objects;
  // These seven take indices 0 to 6. Columns and Rows start at 1, yet the text for 0 is still
  // checked: the converter is expected to print a value below the minimum as it stands.
  std::vector<SExpectedParam> table = {
      {"Columns", kInteger, "cols", 1, 8, 3, "0", "3"},
      {"Rows", kInteger, "rows", 1, 8, 2, "0", "2"},
      {"Mix", kReal, "%", 0, 100, 100, "0", "100"},
      {"In Gain", kReal, "dB", -40, 40, 0, "+0.00", "+0.00"},
      {"Out Gain", kReal, "dB", -40, 40, 0, "+0.00", "+0.00"},
      {"Level Meters", kBoolean, "", 0, 1, 1, "Off", "On"},
      {"Summing", kBoolean, "", 0, 1, 0, "Average", "Average"},
  };
  // Adds one parameter for each of the eight rows, so a family fills eight indices in a row:
  // "Power 1" to "Power 8" are 7 to 14, and "Pre Gain 1" follows at 15.
  auto rows = [&](const char* word, EParamType type, const char* unit, double lo, double hi, double def,
                  const char* zero, const char* defText) {
    for (int row = 1; row <= 8; ++row)
      table.push_back({std::string(word) + " " + std::to_string(row), type, unit, lo, hi, def, zero, defText});
  };
  rows("Power", kBoolean, "", 0, 1, 1, "Muted", "On");
  rows("Pre Gain", kReal, "dB", -40, 40, 0, "+0.00", "+0.00");
  rows("Post Gain", kReal, "dB", -40, 40, 0, "+0.00", "+0.00");
  rows("Flip Phase", kBoolean, "", 0, 1, 0, "Off", "Off");
  // Control n stands at index 38 + n, from 39 for "Control 01" to 78 for "Control 40". The
  // two-digit form is part of the expected name.
  for (int macro = 1; macro <= 40; ++macro)
  {
    char name[16];
    std::snprintf(name, sizeof(name), "Control %02d", macro);
    table.push_back({name, kReal, "%", 0, 100, 0, "0.0", "0.0"});
  }
  rows("Solo", kBoolean, "", 0, 1, 0, "Off", "Off");
  table.push_back({"Spillover", kBoolean, "", 0, 1, 0, "Off", "Off"});
  table.push_back({"Multicore", kBoolean, "", 0, 1, 0, "Off", "Off"});
  // Two blocks of 64 in the same cell order, Bypass from index 89 and Display from 153. Inside a
  // block come 8 PRE cells, 48 grid cells row by row, then 8 POST cells. Cell 3:4 has the offset 8
  // + 2 * 6 + 3 = 23, so its Bypass is parameter 112.
  for (const char* word : {"Bypass", "Display"})
  {
    for (int row = 1; row <= 8; ++row)
      table.push_back({"PRE" + std::to_string(row) + " " + word, kBoolean, "", 0, 1, 0, "Off", "Off"});
    for (int row = 1; row <= 8; ++row)
      for (int column = 1; column <= 6; ++column)
        table.push_back({std::to_string(row) + ":" + std::to_string(column) + " " + word, kBoolean, "", 0, 1, 0, "Off",
                         "Off"});
    for (int row = 1; row <= 8; ++row)
      table.push_back({"POST" + std::to_string(row) + " " + word, kBoolean, "", 0, 1, 0, "Off", "Off"});
  }
  return table;
}

// Gives -1 when the parameter has no such entry, which keeps a missing entry apart from one stored
// as 0.
double MetadataValue(const IConstParamInfo& info, const char* name)
{
  double value = -1.0;
  return Korva::DataModel::ReadMetadataParam(info.GetMetadata(), name, value) ? value : -1.0;
}

TEST(TrellionDeclarationsTest, InputParametersFollowTheTable)
{
  CTrellion core(8, 8);
  const std::vector<SExpectedParam> expected = ExpectedParams();
  // 7 single parameters, 4 * 8 for the rows, 40 controls, 8 solos, 2 switches and 2 * 64 for the
  // cells. Both counts must hold before the loop indexes the two lists.
  ASSERT_EQ(expected.size(), 217u);
  ASSERT_EQ(core.GetInputParamsInfo().GetCount(), 217);
  for (int index = 0; index < 217; ++index)
  {
    const SExpectedParam& e = expected[static_cast<size_t>(index)];
    const IConstParamInfo& info = *core.GetInputParamsInfo().GetAt(index);
    SCOPED_TRACE(index);
    EXPECT_EQ(std::string(info.GetName()), e.name);
    EXPECT_EQ(info.GetType(), e.type);
    EXPECT_EQ(std::string(info.GetUnit()), e.unit);
    EXPECT_EQ(info.GetMin(), e.minimum);
    EXPECT_EQ(info.GetMax(), e.maximum);
    EXPECT_EQ(info.GetDefault(), e.defaultValue);
    EXPECT_EQ(std::string(info.GetDescription()), "");
    EXPECT_EQ(Text(info, 0.0), e.zeroText);
    EXPECT_EQ(Text(info, e.defaultValue), e.defaultText);
  }
  // Summing defaults to 0, so the loop has seen only "Average"; its other text needs a check of
  // its own.
  EXPECT_EQ(Text(*core.GetInputParamsInfo().GetAt(6), 1.0), "Sum");
  EXPECT_EQ(std::string(core.GetInputParamsInfo().GetAt(112)->GetName()), "3:4 Bypass");
}

TEST(TrellionDeclarationsTest, MetadataMarksLockedAndTransientParameters)
{
  CTrellion core(2, 2);
  const auto& params = core.GetInputParamsInfo();
  // In Gain, Out Gain and Level Meters. They must carry the entry with the value 0; having no
  // entry would read as -1 and fail.
  for (int index : {3, 4, 5})
    EXPECT_EQ(MetadataValue(*params.GetAt(index), "locked"), 0.0) << index;
  // Index 87 is Spillover.
  EXPECT_EQ(MetadataValue(*params.GetAt(87), "locked"), 1.0);
  // The Display block, one flag for each cell.
  for (int index = 153; index < 217; ++index)
    EXPECT_EQ(MetadataValue(*params.GetAt(index), "persistent"), 0.0) << index;
  // The checks above name 3 + 1 + 64 = 68 parameters with metadata. Counting over the whole table
  // shows that, besides the macros, no other parameter has any.
  int withMetadata = 0;
  for (int index = 0; index < 217; ++index)
    withMetadata += params.GetAt(index)->GetMetadata() != nullptr ? 1 : 0;
  // The 68 of the table and the 40 macros, which share the host macro
  // filter's metadata and speak through copies of its converters.
  EXPECT_EQ(withMetadata, 68 + 40);
  const auto& macros = core.GetHostMacros().GetInputParamsInfo();
  for (int macro = 0; macro < 40; ++macro)
  {
    // Addresses are compared here, not contents: the metadata must be the very same object, while
    // the converter on the next line must be a different one.
    EXPECT_EQ(params.GetAt(39 + macro)->GetMetadata(), macros.GetAt(macro)->GetMetadata()) << macro;
    EXPECT_NE(params.GetAt(39 + macro)->GetValueToText(), macros.GetAt(macro)->GetValueToText()) << macro;
  }
  EXPECT_EQ(Text(*params.GetAt(39), 12.34), "12.3");
}

// A core whose own copy of the table a test may change.
class CRenamingCore : public CTrellion
{
public:
  CRenamingCore() : CTrellion(2, 2) {}
  // Writes straight into this instance's inherited table.
  void Rename(int index, const char* name) { m_inputParams.GetItem(index).SetName(name); }
};

TEST(TrellionDeclarationsTest, InstancesOwnTheirCopiesOfTheTable)
{
  CRenamingCore first;
  first.Rename(3, "Changed");
  // Built after the rename on purpose: had the change reached a table shared between instances,
  // this core would start out with "Changed".
  CTrellion second(2, 2);
  EXPECT_STREQ(second.GetInputParamsInfo().GetAt(3)->GetName(), "In Gain");
  EXPECT_STREQ(first.GetInputParamsInfo().GetAt(3)->GetName(), "Changed");
}

TEST(TrellionDeclarationsTest, CustomPropertiesAreTheCellsThenMacrosRoutingAndSelf)
{
  CTrellion core(2, 2);
  const auto& properties = core.GetInputCustomPropertiesInfo();
  // 64 cells at 0 to 63, then the macros at 64, the routing at 65 and the plug-in itself at 66.
  ASSERT_EQ(properties.GetCount(), 67);
  for (int cell = 0; cell < 64; ++cell)
  {
    SCOPED_TRACE(cell);
    EXPECT_TRUE(Korva::DataModel::IsReferenceObject(*properties.GetAt(cell)));
    auto* metadata = const_cast<Korva::Runtime::IClonableNamedObjectsFactory*>(properties.GetAt(cell)->GetMetadata());
    ASSERT_NE(metadata, nullptr);
    // The object comes from the property's own factory and goes back to it through ReleaseObject
    // with the same interface id; it is not deleted here.
    void* mapper = metadata->CreateObject("AudioInitConfig", "{A0BE585B-1E48-4115-926B-735420DD2024}", nullptr);
    EXPECT_NE(mapper, nullptr);
    if (mapper != nullptr)
      metadata->ReleaseObject(mapper, "{A0BE585B-1E48-4115-926B-735420DD2024}");
  }
  EXPECT_EQ(properties.GetAt(64)->GetMetadata(), nullptr);
  // The value is asked for by the class id of the routing table, which is what makes the cast to
  // that class valid. A null answer stops the test before the table is used.
  const auto* routing = static_cast<const Korva::Audio::MIDI::CMIDIRoutingTable*>(
      properties.GetAt(65)->GetDefaultValue().GetInterface(Korva::Audio::MIDI::CMIDIRoutingTable::GetClassId()));
  ASSERT_NE(routing, nullptr);
  ASSERT_EQ(routing->GetCount(), 64);
  int cell = 0;
  for (const auto& connection : routing->GetConnections())
  {
    // The 64 connections differ only in the fourth argument, which runs from 0 to 63 with the
    // cells, so their order is checked too.
    EXPECT_EQ(connection, Korva::Audio::MIDI::CMIDIRoutingTable::MIDIConnection(0, 0, 1, cell, 0));
    ++cell;
  }
  double value = 0.0;
  EXPECT_TRUE(Korva::DataModel::ReadMetadataParam(properties.GetAt(66)->GetMetadata(), "self_plugin", value));
  EXPECT_EQ(value, 1.0);
  EXPECT_FALSE(Korva::DataModel::IsPersistentObject(*properties.GetAt(66)));
}

TEST(TrellionDeclarationsTest, MeterOutputsPerVariant)
{
  struct Case
  {
    std::unique_ptr<CTrellion> core;
    int expected;
  };
  // Each count is twice the inputs plus twice the outputs plus one: 16 and 16 give 65, 9 and 8
  // give 35, 8 and 16 give 49, 8 and 8 give 33.
  Case cases[] = {{std::make_unique<CTrellionStandalone>(), 65},
                  {std::make_unique<CTrellionWithSideChain>(), 35},
                  {std::make_unique<CTrellionSynth>(), 49},
                  {std::make_unique<CTrellion>(8, 8), 33}};
  for (Case& c : cases)
  {
    const auto& outputs = c.core->GetPrivateOutputParamsInfo();
    ASSERT_EQ(outputs.GetCount(), c.expected);
    const auto& values = c.core->GetPrivateOutputParamsValues();
    ASSERT_EQ(values.GetCount(), c.expected);
    // Stops one short of the end, because the last output is no meter in decibels: it has no name
    // and starts at 0 where the others start at -60.
    for (int index = 0; index + 1 < c.expected; ++index)
      EXPECT_EQ(values.GetValue(index), -60.0) << index;
    EXPECT_EQ(values.GetValue(c.expected - 1), 0.0);
    EXPECT_STREQ(outputs.GetAt(c.expected - 1)->GetName(), "");
  }
  CTrellionWithSideChain sideChain;
  const auto& outputs = sideChain.GetPrivateOutputParamsInfo();
  EXPECT_STREQ(outputs.GetAt(0)->GetName(), "In Level 1");
  // Nine inputs with a level and a hold each fill 0 to 17, so the outputs begin at 18.
  EXPECT_STREQ(outputs.GetAt(17)->GetName(), "In Hold 9");
  EXPECT_STREQ(outputs.GetAt(18)->GetName(), "Out Level 1");
  EXPECT_STREQ(outputs.GetAt(18)->GetUnit(), "dB");
  EXPECT_EQ(outputs.GetAt(18)->GetMin(), -60.0);
}

TEST(TrellionDeclarationsTest, CellNumberingBothWays)
{
  const CTrellion core(2, 2);
  const auto& params = core.GetInputParamsInfo();
  for (int cell = 0; cell < 64; ++cell)
  {
    SCOPED_TRACE(cell);
    const int number = CellPropertyToCellNumber(cell);
    EXPECT_EQ(number, Korva::Audio::DSP::Filters::CellIndexFromGridPosition(cell));
    // Properties count down the columns, eight rows at a time, with column 0 for PRE and 7 for
    // POST. Parameters count the grid along its rows, hence the conversion under test.
    const int row = cell % 8 + 1;
    const int column = cell / 8;
    std::string name = column == 0   ? "PRE" + std::to_string(row)
                       : column == 7 ? "POST" + std::to_string(row)
                                     : std::to_string(row) + ":" + std::to_string(column);
    // One cell number serves both blocks, as an offset from 89 for Bypass and from 153 for
    // Display.
    EXPECT_EQ(std::string(params.GetAt(89 + number)->GetName()), name + " Bypass");
    EXPECT_EQ(std::string(params.GetAt(153 + number)->GetName()), name + " Display");
  }
  // Property 34 is row 3, column 4: 8 + 2 * 6 + 3 = 23. Property 15 is row 8, column 1: 8 + 7 * 6
  // = 50. 64 is past the last cell and gives -1.
  EXPECT_EQ(CellPropertyToCellNumber(34), 23);
  EXPECT_EQ(CellPropertyToCellNumber(15), 50);
  EXPECT_EQ(CellPropertyToCellNumber(64), -1);
}

} // namespace
} // namespace PluginsFilters
