/*
 * Checks what the product definition gives the plug-in framework: cores, names, options,
 * factories, the skin model loader and the handling of old saved states. The macro below binds
 * this program to the effect, so the framework's global functions answer for that deliverable,
 * while the table test asks the definition about each deliverable directly. Tests that create a
 * plug-in by class id call RegisterProductFactories first, as the lookup relies on it. When they
 * run in one process that call is repeated, and it must return true each time.
 */
#include "Products/Trellion/TrellionDefinition.h"
#include "Korva/AppEngine/PluginEditor/AboutText.h"
#include "Korva/AppEngine/PluginExposure/CSkinModelLoader.h"
#include "Korva/Audio/Plugin/Editor/ISkinModelLoader.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Settings/IPackageInfo.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValueLoader.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Runtime/INamedObjectsFactory.h"
#include "Products/Trellion/CTrellionVariants.h"
#include "Products/Trellion/TrellionLegacyState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// This test program is the effect deliverable.
KORVA_DEFINE_TRELLION_PLUGIN(PluginsFilters::EDeliverable::kEffect)

namespace PluginsFilters {
namespace {

using Korva::Audio::Plugin::IAudioPlugin;
namespace Definition = TrellionDefinition;

// The caller owns the result, or gets null when nothing can be made. The cast is right for the
// default interface id only, so another id may be passed just where null is expected.
std::unique_ptr<IAudioPlugin> CreateSelf(const char* classId, const char* interfaceId = IAudioPlugin::GetInterfaceId())
{
  return std::unique_ptr<IAudioPlugin>(static_cast<IAudioPlugin*>(Korva::Runtime::CreateObject(classId, interfaceId)));
}

TEST(TrellionDefinitionTest, DefinitionFunctionsDescribeTheDeliverable)
{
  std::unique_ptr<Korva::Audio::DSP::IFilter> core(Korva::Audio::Plugin::CreatePluginCore());
  // The type of the core shows which deliverable was bound: the effect is the variant with the
  // side chain.
  ASSERT_NE(dynamic_cast<CTrellionWithSideChain*>(core.get()), nullptr);
  EXPECT_STREQ(Korva::Audio::Plugin::GetPluginProductInfo().GetName(), "Vantrel's Trellion");
  EXPECT_STREQ(Korva::Audio::Plugin::GetPluginPackageInfo().GetVendor(), "Vantrel Audio");
  EXPECT_STREQ(Korva::Audio::Plugin::GetPluginPackageInfo().GetTitle(), "Vantrel's Trellion");
  EXPECT_STREQ(Korva::Audio::Plugin::GetPluginPackageInfo().GetExtra(), "");
  EXPECT_EQ(Korva::Audio::Plugin::GetPluginOutputRefreshRate(), 50.0);
  Korva::Audio::Plugin::PluginOptions options;
  Korva::Audio::Plugin::GetPluginOptions(options);
  EXPECT_TRUE(options.storeStateInPresets);
  EXPECT_EQ(options.undoDepth, 128);
  EXPECT_EQ(options.presetPathRule, 2);
  EXPECT_FALSE(options.cpuMetering);
  EXPECT_TRUE(options.flagC && options.flagD && options.flagF && !options.flagE);
  EXPECT_TRUE(options.mainThreadValueRelease && options.mainThreadPresetRequests);
  EXPECT_TRUE(options.selectableIOConfiguration);
  // Nothing is checked afterwards; the hook only has to accept a null first argument and return.
  Korva::Audio::Plugin::PluginModelFactoryHook(nullptr, "model.xml");
}

TEST(TrellionDefinitionTest, DeliverablesTable)
{
  struct SCase
  {
    EDeliverable deliverable;
    int inputs;
    int outputs;
    const char* title;
    const char* shortName;
    int code;
    bool selectable;
    bool generator;
  };
  // The effect has 9 inputs because its widest layout adds one side-chain channel to eight main
  // ones. The instrument and the AU instrument differ in the deliverable alone and expect the same
  // answers.
  const SCase cases[] = {
      {EDeliverable::kStandalone, 16, 16, "Vantrel's Trellion", "VT Trellion", 14, false, true},
      {EDeliverable::kEffect, 9, 8, "Vantrel's Trellion", "VT Trellion", 14, true, false},
      {EDeliverable::kInstrument, 8, 16, "Vantrel's Trellion Synth", "VT Trellion Synth", 1, true, false},
      {EDeliverable::kAUMIDIEffect, 8, 8, "Vantrel's Trellion MFX", "VT Trellion MFX", 2, false, true},
      {EDeliverable::kAUInstrument, 8, 16, "Vantrel's Trellion Synth", "VT Trellion Synth", 1, true, false},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.title);
    std::unique_ptr<Korva::Audio::DSP::IFilter> filter(Definition::CreateCore(c.deliverable));
    // The definition returns the general filter interface; the meter outputs and IsGenerator are
    // read through the Trellion class.
    auto* core = dynamic_cast<CTrellion*>(filter.get());
    ASSERT_NE(core, nullptr);
    // The meter outputs count both channel counts: 2I + 2O + 1.
    EXPECT_EQ(core->GetPrivateOutputParamsInfo().GetCount(), 2 * c.inputs + 2 * c.outputs + 1);
    EXPECT_EQ(core->IsGenerator(), c.generator);
    const auto& info = Definition::GetProductInfo(c.deliverable);
    EXPECT_STREQ(info.GetName(), c.title);
    EXPECT_STREQ(info.GetShortName(), c.shortName);
    EXPECT_EQ(info.GetProductCode(), c.code);
    EXPECT_STREQ(info.GetVersion(), "2.79");
    EXPECT_STREQ(info.GetMaker(), "Vantrel Audio");
    // The editor's about box puts "Copyright " before the legal text, so the
    // text has no such word of its own: users read "Copyright Copyright ...".
    for (const auto* product : {&info, &core->GetProductInfo()})
      EXPECT_NE(Korva::Audio::Plugin::BuildAboutText(product, {}, false).text.find("\n\nCopyright (c) Vantrel Audio\n"),
                std::string::npos);
    EXPECT_EQ(Definition::GetOptions(c.deliverable).selectableIOConfiguration, c.selectable);
    // What the editor tells its skins, for the output meters.
    EXPECT_EQ(Definition::GetInputChannelsCount(c.deliverable), c.inputs);
  }
}

TEST(TrellionDefinitionTest, SelfBuiltinFactoriesMakeTheProductForTheCategoryOnly)
{
  ASSERT_TRUE(Definition::RegisterProductFactories());
  // The right class asked for under another interface id gives nothing, and on the next line
  // neither does another class id under the usual interface.
  EXPECT_EQ(CreateSelf(Definition::kEffectClassId, "{1CB9A905-C305-400d-8779-1D74B17255AB}"), nullptr);
  EXPECT_EQ(CreateSelf("{00000000-3236-4534-B2AA-984753A60D35}"), nullptr);
  struct SCase
  {
    const char* classId;
    int privateOutputs;
  };
  for (const SCase& c : {SCase{Definition::kEffectClassId, 2 * 9 + 2 * 8 + 1},
                         SCase{Definition::kInstrumentClassId, 2 * 8 + 2 * 16 + 1}})
  {
    SCOPED_TRACE(c.classId);
    std::unique_ptr<IAudioPlugin> plugin = CreateSelf(c.classId);
    ASSERT_NE(plugin, nullptr);
    // The format name is kept in the internals, which are reached through the concrete class and
    // not through IAudioPlugin.
    auto* fromCore = dynamic_cast<Korva::Audio::Plugin::CAudioPluginFromCore*>(plugin.get());
    ASSERT_NE(fromCore, nullptr);
    EXPECT_STREQ(fromCore->GetInternals().GetFormatName(), "SelfBuiltin");
    // "Bypass", then the core's 217 parameters.
    EXPECT_STREQ(plugin->GetAudioProcessor().GetParameters().GetAt(1)->GetInfo().GetName(), "Columns");
  }
}

TEST(TrellionDefinitionTest, TheProductInstallsTheSkinModelLoader)
{
  ASSERT_TRUE(Definition::RegisterProductFactories());
  // The loader is looked up through the framework's own getter, so the cast shows that
  // registration put the product's class there.
  EXPECT_NE(dynamic_cast<Korva::AppEngine::CSkinModelLoader*>(Korva::AppEngine::GetSkinModelLoader()), nullptr);
}

// An old name holds a row and a column, where column 1 is PRE and 8 is POST, so grid column c was
// written as c + 1. "plugin_bypass3_4" therefore means cell 3:3, number 8 + 2 * 6 + 2 = 22.
TEST(TrellionDefinitionTest, LegacyBypassEntriesSetTheCellBypass)
{
  ASSERT_TRUE(Definition::RegisterProductFactories());
  struct SCase
  {
    const char* name;
    int position; // -1: nothing changes
    const char* parameter;
  };
  // Positions are one higher than the core's indices, since the plug-in puts its own "Bypass"
  // first: the cells start at 90, not 89. The names with -1 have a row or column out of range, a
  // missing separator, a trailing character or a misspelt word, and must be ignored.
  const SCase cases[] = {
      {"plugin_bypass1_1", 90, "PRE1 Bypass"},  {"plugin_bypass3_4", 90 + 22, "3:3 Bypass"},
      {"plugin_bypass2_8", 147, "POST2 Bypass"}, {"plugin_bypass9_1", -1, nullptr},
      {"plugin_bypass1_0", -1, nullptr},         {"plugin_bypass11", -1, nullptr},
      {"plugin_bypass1_1x", -1, nullptr},        {"plugin_bypasz1_1", -1, nullptr},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A new plug-in for each case, so a bypass set by one name cannot show up in the next.
    std::unique_ptr<IAudioPlugin> plugin = CreateSelf(Definition::kEffectClassId);
    ASSERT_NE(plugin, nullptr);
    auto& params = plugin->GetAudioProcessor().GetParameters();
    SRestoredModelState state;
    state.params = {{c.name, 1.0}};
    CTrellionPluginCallbacks::Get().OnStateLoaded(plugin.get(), state);
    // Goes over the 64 cell bypasses, which also catches a wrong cell being switched. With -1 no
    // position matches, so each must still be 0.
    for (int position = 90; position < 154; ++position)
      EXPECT_EQ(params.GetAt(position)->GetValue(), position == c.position ? 1.0 : 0.0) << position;
    // Position -1 must not be used as an index.
    if (c.parameter != nullptr)
    {
      EXPECT_STREQ(params.GetAt(c.position)->GetInfo().GetName(), c.parameter);
    }
    // Undo and redo never convert.
    state.incremental = true;
    // The same entry is offered again, now with the flag set, and the call must return 0.
    EXPECT_EQ(ConvertLegacyBypassEntries(params, state), 0);
  }
}

TEST(TrellionDefinitionTest, CellsOfferThePluginAndAudioFileLoaders)
{
  CTrellion core(2, 2);
  const char* loaderId = Korva::DataModel::Objects::IDynamicPropertyValueLoader::GetInterfaceId();
  // The first cell, one inside the grid and the last.
  for (int cell : {0, 37, 63})
  {
    const auto* metadata = core.GetInputCustomPropertiesInfo().GetAt(cell)->GetMetadata();
    ASSERT_NE(metadata, nullptr);
    auto* factory = const_cast<Korva::Runtime::IClonableNamedObjectsFactory*>(metadata);
    for (const char* name : {"vst3_file_loader", "vst_file_loader", "component_file_loader", "mp3_file_loader",
                             "wav_file_loader", "flac_file_loader"})
    {
      void* loader = factory->CreateObject(name, loaderId, nullptr);
      EXPECT_NE(loader, nullptr) << cell << " " << name;
      // Each loader goes back to the factory that made it, under the interface id it was asked
      // for.
      EXPECT_TRUE(factory->ReleaseObject(loader, loaderId));
    }
  }
  // Index 64 is the first property after the cells. It has no metadata, and so no factory to ask
  // for a loader.
  EXPECT_EQ(core.GetInputCustomPropertiesInfo().GetAt(64)->GetMetadata(), nullptr);
}

} // namespace
} // namespace PluginsFilters
