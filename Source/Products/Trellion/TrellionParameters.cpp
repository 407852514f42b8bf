/*
 * Builds the tables that describe the product core to its model: input parameters, custom
 * properties and level-meter outputs. The input table is built on the first request and then
 * shared read-only; the metadata step works on a copy of it and writes by index, so that copy must
 * already have its full size. Custom properties and meter outputs go straight into the caller's
 * list, which is resized first. Metadata prototypes are function statics attached through
 * copy-on-use wrappers.
 */
#include "Products/Trellion/TrellionParameters.h"

#include "Korva/Audio/DSP/Composites/CAutoAudioIOMapper.h"
#include "Korva/Audio/MIDI/CMIDIRoutingTable.h"
#include "Korva/Audio/PluginHost/Loaders/CAudioPlayerLoader.h"
#include "Korva/Audio/PluginHost/Loaders/PluginFileLoaders.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Params/CCopyOnUseMetadata.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"
#include "Products/Trellion/TrellionLayout.h"

#include <cstdio>
#include <memory>

namespace PluginsFilters::TrellionDeclarations {

namespace {

using Korva::DataModel::Objects::CCopyOnUseMetadata;
using Korva::DataModel::Objects::CCustomPropertyInfo;
using Korva::DataModel::Objects::CEnumToText;
using Korva::DataModel::Objects::CMTSharedMetadata;
using Korva::DataModel::Objects::CParamInfo;
using Korva::DataModel::Objects::CParamValueToText;
using Korva::DataModel::Objects::kBoolean;
using Korva::DataModel::Objects::kInteger;
using Korva::DataModel::Objects::kReal;

// A two-state parameter. The semicolon separates the texts for 0 and 1, so "Muted;On" with default
// 1 starts as On.
CParamInfo Switch(const char* name, const char* texts, double defaultValue)
{
  return CParamInfo(kBoolean, name, nullptr, "", new CEnumToText(texts, 0, false), 0.0, 1.0, defaultValue);
}

// The format is printf-style: "%+.2f" shows a gain of 3 as +3.00, while "%.0f" drops the decimals.
CParamInfo Real(const char* name, const char* unit, double minimum, double maximum, double defaultValue,
                const char* format)
{
  return CParamInfo(kReal, name, unit, "", new CParamValueToText(format, false, "{value}"), minimum, maximum,
                    defaultValue);
}

CParamInfo Integer(const char* name, const char* unit, double minimum, double maximum, double defaultValue)
{
  return CParamInfo(kInteger, name, unit, "", nullptr, minimum, maximum, defaultValue);
}

// A family of one entry per row, "<word> 1" to "<word> 8".
template <class Make>
void DeclareRowFamily(CBaseCoreDSPFilter::CParamInfos& params, int first, const char* word, Make make)
{
  // The family fills consecutive slots from first, so "Power 3" lands at Param::kPower + 2.
  for (int row = 0; row < PluginsFilters::Grid::kRows; ++row)
  {
    char name[32];
    std::snprintf(name, sizeof(name), "%s %d", word, row + 1);
    params.GetItem(first + row) = make(name);
  }
}

// "PRE1 <word>" .. "PRE8 <word>", "1:1 <word>" .. "8:6 <word>", "POST1 <word>"
// .. "POST8 <word>" in cell-number order.
void DeclareCellFamily(CBaseCoreDSPFilter::CParamInfos& params, int first, const char* word)
{
  using namespace PluginsFilters::Grid;
  // The index runs on through the three loops without a reset. With 8 rows and 6 grid columns, PRE
  // takes offsets 0 to 7, the grid 8 to 55 and POST 56 to 63.
  int index = first;
  char name[32];
  for (int row = 1; row <= kRows; ++row, ++index)
  {
    std::snprintf(name, sizeof(name), "PRE%d %s", row, word);
    params.GetItem(index) = Switch(name, "Off;On", 0.0);
  }
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kGridColumns; ++column, ++index)
    {
      // The grid is laid out row by row: "3:2" is at offset 8 + 2 * 6 + 1 = 21.
      std::snprintf(name, sizeof(name), "%d:%d %s", row, column, word);
      params.GetItem(index) = Switch(name, "Off;On", 0.0);
    }
  for (int row = 1; row <= kRows; ++row, ++index)
  {
    std::snprintf(name, sizeof(name), "POST%d %s", row, word);
    params.GetItem(index) = Switch(name, "Off;On", 0.0);
  }
}

CBaseCoreDSPFilter::CParamInfos BuildInputParams()
{
  CBaseCoreDSPFilter::CParamInfos params;
  // The size is set before the entries are assigned by index. The order of the assignments below
  // is therefore free; what fixes a parameter's place is its Param constant.
  params.SetSize(Param::kCount);
  params.GetItem(Param::kColumns) = Integer("Columns", "cols", 1, 8, 3);
  params.GetItem(Param::kRows) = Integer("Rows", "rows", 1, 8, 2);
  params.GetItem(Param::kMix) = Real("Mix", "%", 0, 100, 100, "%.0f");
  params.GetItem(Param::kInGain) = Real("In Gain", "dB", -40, 40, 0, "%+.2f");
  params.GetItem(Param::kOutGain) = Real("Out Gain", "dB", -40, 40, 0, "%+.2f");
  params.GetItem(Param::kLevelMeters) = Switch("Level Meters", "Off;On", 1);
  params.GetItem(Param::kSumming) = Switch("Summing", "Average;Sum", 0);
  // Unlike the other row switches, this one defaults to 1, because 0 is the Muted text and would
  // start the rows silent.
  DeclareRowFamily(params, Param::kPower, "Power", [](const char* name) { return Switch(name, "Muted;On", 1); });
  DeclareRowFamily(params, Param::kPreGain, "Pre Gain",
                   [](const char* name) { return Real(name, "dB", -40, 40, 0, "%+.2f"); });
  DeclareRowFamily(params, Param::kPostGain, "Post Gain",
                   [](const char* name) { return Real(name, "dB", -40, 40, 0, "%+.2f"); });
  DeclareRowFamily(params, Param::kFlipPhase, "Flip Phase", [](const char* name) { return Switch(name, "Off;On", 0); });
  for (int macro = 0; macro < Param::kMacros; ++macro)
  {
    char name[32];
    // Two digits are padded with a zero, so the first name is "Control 01".
    std::snprintf(name, sizeof(name), "Control %02d", macro + 1);
    params.GetItem(Param::kControl + macro) = Real(name, "%", 0, 100, 0, "%.1f");
  }
  DeclareRowFamily(params, Param::kSolo, "Solo", [](const char* name) { return Switch(name, "Off;On", 0); });
  params.GetItem(Param::kSpillover) = Switch("Spillover", "Off;On", 0);
  params.GetItem(Param::kMulticore) = Switch("Multicore", "Off;On", 0);
  // Both cell families use the same order, so cell number n has its switches at Param::kBypass + n
  // and Param::kDisplay + n.
  DeclareCellFamily(params, Param::kBypass, "Bypass");
  DeclareCellFamily(params, Param::kDisplay, "Display");
  return params;
}

// The counterpart of Switch for parameters inside metadata; it also takes a description, which
// Switch leaves empty.
CParamInfo MetadataSwitch(const char* name, const char* description, const char* texts, double defaultValue)
{
  return CParamInfo(kBoolean, name, nullptr, description, new CEnumToText(texts, 0, false), 0.0, 1.0, defaultValue);
}

// The metadata every instance of the module starts with, built on first use
// and shared by the instances' infos until one changes or reads its own
// (each then gets a copy). Held by function statics: the module frees them
// when it is unloaded, after its last instance.
using MetadataPrototype = std::shared_ptr<CMTSharedMetadata>;

// The fill runs once, before the pointer is handed out. After that the prototype is shared between
// infos, so a change made directly to it would reach the others too.
template <class TFill>
MetadataPrototype MakePrototype(TFill fill)
{
  auto metadata = std::make_shared<CMTSharedMetadata>();
  fill(*metadata);
  return metadata;
}

// Each call makes a new wrapper for its info and shares only the prototype behind it; the owned
// flag passes the wrapper to the info.
void AttachShared(Korva::DataModel::CObjectInfo& info, const MetadataPrototype& prototype)
{
  info.AttachMetadata(new CCopyOnUseMetadata(prototype), /*owned=*/true);
}

} // namespace

const CBaseCoreDSPFilter::CParamInfos& GetInputParamsTable()
{
  // A function static is initialised exactly once, even if several threads make the first call
  // together.
  static const CBaseCoreDSPFilter::CParamInfos table = BuildInputParams();
  return table;
}

void AttachInputParamsMetadata(CBaseCoreDSPFilter::CParamInfos& params)
{
  static const MetadataPrototype locked =
      MakePrototype([](CMTSharedMetadata& metadata) { (void)metadata.AddLockedParam(false); });
  for (int index : {Param::kInGain, Param::kOutGain, Param::kLevelMeters})
    AttachShared(params.GetItem(index), locked);

  // Built by hand rather than with AddLockedParam because this lock starts on and carries its own
  // description.
  static const MetadataPrototype spilloverLocked = MakePrototype([](CMTSharedMetadata& metadata) {
    (void)metadata.AddParam("locked", MetadataSwitch("Locked", "Item is Locked when loading presets", "Off;On", 1.0));
  });
  AttachShared(params.GetItem(Param::kSpillover), spilloverLocked);

  static const MetadataPrototype notPersistent =
      MakePrototype([](CMTSharedMetadata& metadata) { (void)metadata.AddPersistentParam(false); });
  for (int cell = 0; cell < Grid::kCells; ++cell)
    AttachShared(params.GetItem(Param::kDisplay + cell), notPersistent);
}

void DeclareCustomProperties(CBaseCoreDSPFilter::CCustomPropertyInfos& properties)
{
  properties.SetSize(Property::kCount);
  // One prototype serves the cell properties, so the loaders and the mapper factory are registered
  // once here, not again for each cell or instance.
  static const MetadataPrototype cellMetadata = MakePrototype([](CMTSharedMetadata& metadata) {
    (void)metadata.AddIsReferenceParam();
    // The plug-in file loaders, the audio-file player loaders, then the
    // automatic I/O mapper.
    Korva::Audio::PluginHost::RegisterPluginFileLoaders(metadata);
    Korva::Audio::DSP::RegisterAudioPlayerLoaders(metadata);
    metadata.AddFactory(Korva::Audio::DSP::CAutoAudioIOMappingFactory());
  });
  for (int cell = 0; cell < Grid::kCells; ++cell)
    AttachShared(properties.GetItem(cell), cellMetadata);

  Korva::Audio::MIDI::CMIDIRoutingTable routing;
  // Adds one connection per cell; the cell number is the sole argument that varies.
  for (int cell = 0; cell < Grid::kCells; ++cell)
    (void)routing.AddConnection(Korva::Audio::MIDI::CMIDIRoutingTable::MIDIConnection(0, 0, 1, cell, 0));
  properties.GetItem(Property::kMIDIRouting).SetDefaultValue(routing);

  static const MetadataPrototype privateObject =
      MakePrototype([](CMTSharedMetadata& metadata) { metadata.AddPrivateObjectMetadata(); });
  AttachShared(properties.GetItem(Property::kSelfPlugin), privateObject);
}

void DeclareMeterOutputs(CBaseCoreDSPFilter::CParamInfos& outputs, int inputsCount, int outputsCount)
{
  static const CParamInfo meter = Real("Out", "dB", -60, 0, -60, "%+.2f");
  // Two entries per channel plus the unnamed last one: 2 inputs and 2 outputs give 9, with "Out
  // Level 1" at index 4. With no channels, just the unnamed entry remains.
  outputs.SetSize(2 * inputsCount + 2 * outputsCount + 1);
  int index = 0;
  // Captures index by reference, so successive calls fill successive slots. The calls must
  // therefore match the count used for the size above.
  auto declare = [&](const char* format, int channel) {
    char name[32];
    std::snprintf(name, sizeof(name), format, channel);
    CParamInfo& info = outputs.GetItem(index++);
    // The shared meter description is copied in first, since the assignment would otherwise
    // overwrite the channel's own name.
    info = meter;
    info.SetName(name);
  };
  for (int channel = 1; channel <= inputsCount; ++channel)
  {
    declare("In Level %d", channel);
    declare("In Hold %d", channel);
  }
  for (int channel = 1; channel <= outputsCount; ++channel)
  {
    declare("Out Level %d", channel);
    declare("Out Hold %d", channel);
  }
  // After the loops, index stands at the last slot, 8 in the example above.
  outputs.GetItem(index) = CParamInfo(kReal, nullptr, nullptr, nullptr, nullptr, 0.0, 0.0, 0.0);
}

} // namespace PluginsFilters::TrellionDeclarations
