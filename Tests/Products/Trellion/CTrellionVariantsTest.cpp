/*
 * Checks the input and output layouts that four variants of the Trellion core report. Each test
 * builds one variant, writes the expected list as SConfiguration records and passes both to
 * ExpectConfigurations, which compares entry by entry and leaves the buses to ExpectBuses.
 * Position counts as much as content, because the default layout is given as an index into the
 * list. PlainLayouts and AuxBuses build the repeated parts of the lists.
 */
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Composites/IBusInfo.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Products/Trellion/CTrellionVariants.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace PluginsFilters {
namespace {

using Korva::Audio::DSP::IIOConfiguration;
using Korva::Audio::DSP::IProcessInfo;

struct SBus
{
  std::string name;
  int first;
  int channels;
};

struct SConfiguration
{
  std::string name;
  int inputs;
  int outputs;
  std::vector<SBus> inputBuses;  // empty: not checked (the default bus)
  std::vector<SBus> outputBuses; // likewise
};

void ExpectBuses(const Korva::Containers::IConstVector<Korva::Audio::DSP::IBusInfo>& buses,
                 const std::vector<SBus>& expected)
{
  // Returns before the counts are compared, so an empty list cannot be used to assert that a
  // configuration has no buses.
  if (expected.empty())
    return;
  ASSERT_EQ(buses.GetCount(), static_cast<int>(expected.size()));
  for (size_t index = 0; index < expected.size(); ++index)
  {
    const auto& bus = *buses.GetAt(static_cast<int>(index));
    EXPECT_EQ(std::string(bus.GetName()), expected[index].name) << index;
    EXPECT_EQ(bus.GetFirstChannel(), expected[index].first) << index;
    EXPECT_EQ(bus.GetChannelsCount(), expected[index].channels) << index;
  }
}

void ExpectConfigurations(const IProcessInfo& info, const std::vector<SConfiguration>& expected, int defaultIndex)
{
  EXPECT_EQ(info.GetDefaultIOConfigurationIndex(), defaultIndex);
  // The loop below indexes both lists with one counter, so a difference in length has to stop
  // here. A fatal failure leaves this function only; the calling test goes on.
  ASSERT_EQ(info.GetIOConfigurations().GetCount(), static_cast<int>(expected.size()));
  for (size_t index = 0; index < expected.size(); ++index)
  {
    // Several entries share a name, such as the six "Surround" ones, so only the index tells which
    // of them failed.
    SCOPED_TRACE(index);
    const IIOConfiguration& configuration = *info.GetIOConfigurations().GetAt(static_cast<int>(index));
    const SConfiguration& e = expected[index];
    EXPECT_EQ(std::string(configuration.GetName()), e.name);
    EXPECT_EQ(configuration.GetInputsInfo().GetCount(), e.inputs);
    EXPECT_EQ(configuration.GetOutputsInfo().GetCount(), e.outputs);
    ExpectBuses(configuration.GetInputBusesInfo(), e.inputBuses);
    ExpectBuses(configuration.GetOutputBusesInfo(), e.outputBuses);
  }
}

// Nine layouts: three written out and six from the loop. "Mono > Stereo" comes first here but
// after the surround layouts in the product core and the standalone, so those two tests write
// their own lists.
std::vector<SConfiguration> PlainLayouts()
{
  std::vector<SConfiguration> list = {{"Mono > Stereo", 1, 2, {}, {}}, {"Mono", 1, 1, {}, {}}, {"Stereo", 2, 2, {}, {}}};
  for (int channels = 3; channels <= 8; ++channels)
    list.push_back({"Surround", channels, channels, {}, {}});
  return list;
}

// The main bus takes the first channels and the auxiliary buses share what is left up to outputs.
// AuxBuses(1, 8) gives Main on channel 0 and seven mono buses on channels 1 to 7.
std::vector<SBus> AuxBuses(int main, int outputs)
{
  std::vector<SBus> buses = {{"Main", 0, main}};
  const int width = outputs == 8 ? 1 : 2;
  int used = main;
  for (int aux = 1; used < outputs; ++aux)
  {
    // An odd main width leaves a single channel at the end. AuxBuses(3, 16) makes pairs from
    // channels 3, 5, 7, 9, 11 and 13, then one mono bus on 15. Without the limit the last bus
    // would reach past the outputs.
    const int channels = std::min(width, outputs - used);
    buses.push_back({"TR Aux " + std::to_string(aux), used, channels});
    used += channels;
  }
  return buses;
}

TEST(CTrellionVariantsTest, ProductCoreOffersNineLayouts)
{
  CTrellion core(8, 8);
  std::vector<SConfiguration> expected = {{"Mono", 1, 1, {}, {}}, {"Stereo", 2, 2, {}, {}}};
  for (int channels = 3; channels <= 8; ++channels)
    expected.push_back({"Surround", channels, channels, {}, {}});
  expected.push_back({"Mono > Stereo", 1, 2, {}, {}});
  ExpectConfigurations(core.GetProcessInfo(), expected, 1);
  EXPECT_STREQ(core.GetProductInfo().GetName(), "Vantrel's Trellion");
}

TEST(CTrellionVariantsTest, InstrumentHasAuxiliaryOutputs)
{
  CTrellionSynth synth;
  // Only the one-input layout has 8 outputs. The entry for n inputs stands at index n - 1, so the
  // default, index 1, is two inputs to 16 outputs.
  std::vector<SConfiguration> expected = {{"Multi Out", 1, 8, {}, AuxBuses(1, 8)}};
  for (int inputs = 2; inputs <= 8; ++inputs)
    expected.push_back({"Multi Out", inputs, 16, {}, AuxBuses(inputs, 16)});
  for (const SConfiguration& plain : PlainLayouts())
    expected.push_back(plain);
  ExpectConfigurations(synth.GetProcessInfo(), expected, 1);
  // Spelled out once: configuration 7 is Main 8 and four pairs.
  const auto& buses = synth.GetProcessInfo().GetIOConfigurations().GetAt(7)->GetOutputBusesInfo();
  ASSERT_EQ(buses.GetCount(), 5);
  // Main covers channels 0 to 7 and the pairs start at 8, 10, 12 and 14.
  EXPECT_EQ(buses.GetAt(4)->GetFirstChannel(), 14);
  EXPECT_EQ(synth.GetInputsInUse(), 0);
}

TEST(CTrellionVariantsTest, EffectHasASideChainInput)
{
  CTrellionWithSideChain effect;
  const char* names[] = {"SC Mono", "SC Stereo", "SC Srnd", "SC Srnd", "SC Srnd", "SC Srnd", "SC Srnd", "SC Srnd"};
  std::vector<SConfiguration> expected;
  for (int main = 1; main <= 8; ++main)
  {
    // The side chain is as wide as the main input up to four channels and mono above that. Main 4
    // needs 8 inputs, main 5 needs 6 and main 8 needs 9, the most of any layout here.
    const int side = main <= 4 ? main : 1;
    expected.push_back({names[main - 1], main + side, main, {{"", 0, main}, {"Side Chain", main, side}}, {}});
  }
  for (const SConfiguration& plain : PlainLayouts())
    expected.push_back(plain);
  ExpectConfigurations(effect.GetProcessInfo(), expected, 1);
}

TEST(CTrellionVariantsTest, StandaloneOffersEveryLayout)
{
  CTrellionStandalone standalone;
  // The list runs in blocks: the product core's nine layouts, eight with auxiliary outputs, eight
  // with a side chain and the full one, 26 in all. Buses stay empty and so unchecked.
  std::vector<SConfiguration> expected = {{"Mono", 1, 1, {}, {}}, {"Stereo", 2, 2, {}, {}}};
  for (int channels = 3; channels <= 8; ++channels)
    expected.push_back({"Surround", channels, channels, {}, {}});
  expected.push_back({"Mono > Stereo", 1, 2, {}, {}});
  expected.push_back({"Multi Out", 1, 8, {}, {}});
  for (int inputs = 2; inputs <= 8; ++inputs)
    expected.push_back({"Multi Out", inputs, 16, {}, {}});
  const char* names[] = {"SC Mono", "SC Stereo", "SC Srnd", "SC Srnd", "SC Srnd", "SC Srnd", "SC Srnd", "SC Srnd"};
  for (int main = 1; main <= 8; ++main)
    expected.push_back({names[main - 1], main + (main <= 4 ? main : 1), main, {}, {}});
  expected.push_back({"Full I/O", 16, 16, {}, {}});
  ExpectConfigurations(standalone.GetProcessInfo(), expected, 1);
  EXPECT_EQ(standalone.GetPrivateOutputParamsInfo().GetCount(), 65);
}

} // namespace
} // namespace PluginsFilters
