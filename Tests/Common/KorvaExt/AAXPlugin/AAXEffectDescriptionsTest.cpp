// The product's AAX description as a recording host receives it: names,
// category, creation functions, page tables, and each component's fields,
// stems, MIDI nodes and properties.
#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "KorvaExt/AAXPlugin/AAXEffectDescriptions.h"
#include "KorvaExt/AAXPlugin/AAXPluginDescription.h"
#include "Platform/AAX/AAXHostInterfaces.h"
#include "RecordingDescriptionHost.h"
#include "Products/Trellion/TrellionDefinition.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace KorvaExt::AAXPlugin;
using namespace AAX;

namespace {
using namespace KorvaTests::AAX;
namespace Definition = PluginsFilters::TrellionDefinition;

// SEffectDefinition stores the core's creation function as a plain function address without
// arguments, so the deliverable is bound here and not passed in.
Korva::Audio::DSP::IFilter* CreateEffect()
{
  return Definition::CreateCore(PluginsFilters::EDeliverable::kEffect);
}

Korva::Audio::DSP::IFilter* CreateInstrument()
{
  return Definition::CreateCore(PluginsFilters::EDeliverable::kInstrument);
}

// Returns a complete definition of the effect but sets no page tables folder. Each test takes its
// own copy and changes single fields, so whatever is added here reaches all the tests below.
SEffectDefinition EffectDefinition()
{
  SEffectDefinition definition;
  definition.createCore = &CreateEffect;
  // Only the address is kept, so the product info has to outlive the definition.
  definition.productInfo = &Definition::GetProductInfo(PluginsFilters::EDeliverable::kEffect);
  definition.manufacturerID = FourCC("vtrl");
  definition.productID = FourCC("1kh1");
  definition.effectIdentifier = "com.vantrel.vt-trellion-aax";
  return definition;
}

TEST(AAXEffectDescriptions, TheEffectIsDescribedWithItsNamesSideChainAndComponents)
{
  SRecordingHost host;
  ASSERT_EQ(GetEffectDescriptions(host, EffectDefinition()), AAX_SUCCESS);
  // Checked with ASSERT because the next line dereferences the recorded effect.
  ASSERT_TRUE(host.effect);
  const SRecordedEffect& effect = *host.effect;
  // The last two expected names are taken from the recording itself. The comparison therefore
  // fixes the count at five and the text of the first three, and the fourth is bounded by its
  // length below.
  EXPECT_EQ(effect.names, (std::vector<std::string>{"Vantrel's Trellion", "VT Trellion", "VT Trellion",
                                                    effect.names[3], effect.names[4]}));
  EXPECT_LE(effect.names[3].size(), 8u);
  EXPECT_EQ(effect.categories, std::vector<uint32_t>{kCategory_None});
  EXPECT_EQ(effect.procs, (std::vector<EProcPointerId>{kProcPtr_EffectParameters, kProcPtr_EffectGUI}));
  ASSERT_NE(effect.properties, nullptr);
  EXPECT_EQ(effect.properties->values.at(kProperty_UsesSideChain), 1);
  EXPECT_EQ(effect.properties->values.at(kProperty_EffectProperty309), 1);
  EXPECT_TRUE(effect.resources.empty()); // no page tables folder
  EXPECT_EQ(host.identifier, "com.vantrel.vt-trellion-aax");
  EXPECT_EQ(host.maker, "Vantrel Audio");
  EXPECT_EQ(host.packageNames, effect.names);

  ASSERT_FALSE(effect.components.empty());
  // Components are recorded in the sorted order of the layouts, so the first one belongs to layout
  // 0.
  const SRecordedComponent& first = *effect.components.front();
  // "SC Mono": a side-chain field, the MIDI nodes named after the product.
  EXPECT_EQ(first.fields.back().second, EFieldKind::kSideChainInput);
  EXPECT_EQ(first.midiNodes, (std::vector<std::string>{"Vantrel's Trellion", "Vantrel's Trellion Out"}));
  ASSERT_NE(first.properties, nullptr);
  EXPECT_EQ(first.properties->values.at(kProperty_ManufacturerID), static_cast<int32_t>(FourCC("vtrl")));
  // The id is the number 10 * layout + family in four decimal digits. Layout 0 in family 0 gives
  // "0000", and the AudioSuite id adds 1000, which gives "1000".
  EXPECT_EQ(first.properties->values.at(kProperty_PlugInID_Native), static_cast<int32_t>(FourCC("0000")));
  EXPECT_EQ(first.properties->values.at(kProperty_PlugInID_AudioSuite), static_cast<int32_t>(FourCC("1000")));
  EXPECT_EQ(first.properties->values.at(kProperty_InputStemFormat), 0x1);
}

TEST(AAXEffectDescriptions, TheInstrumentsAuxiliaryStemsFollowItsBuses)
{
  SEffectDefinition definition = EffectDefinition();
  // The core and the product info must be switched together, as the layouts and the category are
  // both checked below. The ids stay those of the effect and play no part here.
  definition.createCore = &CreateInstrument;
  definition.productInfo = &Definition::GetProductInfo(PluginsFilters::EDeliverable::kInstrument);
  SRecordingHost host;
  ASSERT_EQ(GetEffectDescriptions(host, definition), AAX_SUCCESS);
  EXPECT_EQ(host.effect->categories, std::vector<uint32_t>{kCategory_SWGenerators});
  // The property must be absent, not merely zero, hence count and not at.
  EXPECT_FALSE(host.effect->properties->values.count(kProperty_UsesSideChain));
  // Finds layout 1 in family 0 by its native id: 10 * 1 + 0 is 10, written "0010".
  const auto multi = std::find_if(host.effect->components.begin(), host.effect->components.end(), [](auto* c) {
    return c->properties->values.at(kProperty_PlugInID_Native) == static_cast<int32_t>(FourCC("0010"));
  });
  ASSERT_NE(multi, host.effect->components.end());
  // Layout 1 has 16 outputs. Two of them are the main stereo bus, and the other 14 make seven
  // stereo stems.
  ASSERT_EQ((*multi)->auxStems.size(), 7u);
  EXPECT_EQ((*multi)->auxStems[0], (std::pair<std::string, StemFormat>{"TR Aux 1", 0x10002}));
}

TEST(AAXEffectDescriptions, PageTablesAreListedFromTheirFolder)
{
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "korva-aax-pagetables";
  // The folder name is fixed, so the remains of an earlier run that stopped before its clean-up
  // are removed first.
  std::filesystem::remove_all(folder);
  // A directory with a matching extension: it must not be listed as a page table.
  std::filesystem::create_directories(folder / "sub.xml");
  std::ofstream(folder / "Trellion.xml") << "<PageTables/>";
  // The extension is compared with its case, so this file must not be listed either.
  std::ofstream(folder / "notes.XML") << "";
  SEffectDefinition definition = EffectDefinition();
  definition.pageTablesFolder = folder.string();
  SRecordingHost host;
  ASSERT_EQ(GetEffectDescriptions(host, definition), AAX_SUCCESS);
  // The folder comes first with its full path, then each table by its file name alone.
  EXPECT_EQ(host.effect->resources,
            (std::vector<std::pair<EResourceType, std::string>>{{kResource_PageTableDirectory, folder.string()},
                                                                {kResource_PageTable, "Trellion.xml"}}));
  std::filesystem::remove_all(folder);
}

TEST(AAXEffectDescriptions, MissingPiecesAreReportedToTheHost)
{
  SRecordingHost host;
  SEffectDefinition definition = EffectDefinition();
  // Without a creation function there is no core to describe, so the call has to return an error
  // and not call through the null pointer.
  definition.createCore = nullptr;
  EXPECT_EQ(GetEffectDescriptions(host, definition), AAX_ERROR_NULL_OBJECT);
}
} // namespace
