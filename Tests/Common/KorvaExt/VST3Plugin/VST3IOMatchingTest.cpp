// Which I/O configuration a host's bus arrangements choose, and whether the
// choice is exact, as a table over one set of configurations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Korva/Audio/DSP/Composites/CBusInfo.h"
#include "Korva/Audio/DSP/Composites/CIOConfiguration.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "KorvaExt/VST3Plugin/VST3IOMatching.h"

namespace {
using Korva::Audio::DSP::CBusInfo;
using Korva::Audio::DSP::CIOConfiguration;
using Korva::Audio::DSP::CProcessInfo;
using KorvaExt::VST3Plugin::MainBusChannels;
using KorvaExt::VST3Plugin::MatchIOConfiguration;

// A configuration with input buses of the given channel counts (none: no bus
// descriptions) and plain outputs.
CIOConfiguration Configuration(std::vector<int> inputBuses, int inputs, int outputs)
{
  std::vector<CBusInfo> buses;
  int first = 0;
  for (int channels : inputBuses)
  {
    buses.emplace_back(nullptr, first, channels);
    first += channels;
  }
  return CIOConfiguration(inputs, outputs, nullptr, nullptr, nullptr, static_cast<int>(buses.size()), 0,
                          buses.empty() ? nullptr : buses.data(), nullptr);
}

TEST(VST3IOMatching, HostArrangementsChooseTheClosestConfiguration)
{
  const std::vector<CIOConfiguration> configurations = {
    Configuration({}, 2, 2),     // 0: stereo
    Configuration({}, 1, 2),     // 1: mono in
    Configuration({2, 2}, 4, 2), // 2: stereo with a stereo side chain
    Configuration({}, 8, 8),     // 3: eight channels
    Configuration({}, 4, 2),     // 4: four in, two out
    Configuration({}, 2, 4),     // 5: two in, four out
  };
  const CProcessInfo info(static_cast<int>(configurations.size()), configurations.data(), 0);
  struct SCase
  {
    const char* what;
    std::vector<int> inputs, outputs;
    int index;
    bool exact;
  };
  const std::vector<SCase> cases = {
    {"stereo", {2}, {2}, 0, true},
    {"mono in: fewer spare channels win", {1}, {2}, 1, true},
    {"a side chain needs two buses", {2, 2}, {2}, 2, true},
    {"a side chain of another width", {2, 1}, {2}, 2, false},
    {"wider than stereo: the next that holds it", {4}, {4}, 3, false},
    {"no inputs asked: the first that fits, exact while buses are left unasked", {}, {2}, 0, true},
    {"a trailing empty bus is not needed", {2, 0}, {2, 0}, 0, true},
    {"more than any configuration has", {16}, {2}, -1, false},
  };
  for (const SCase& c : cases)
  {
    const auto match = MatchIOConfiguration(info, c.inputs, c.outputs, 2, 1);
    EXPECT_EQ(match.index, c.index) << c.what;
    EXPECT_EQ(match.exact, c.exact) << c.what;
  }
  // (2 in, 0 spare out) against (0 spare in, 2 out): neither pair is better,
  // so the earlier of two such configurations stays.
  const std::vector<CIOConfiguration> crossed = {Configuration({}, 4, 2), Configuration({}, 2, 4)};
  const CProcessInfo crossedInfo(2, crossed.data(), 0);
  EXPECT_EQ(MatchIOConfiguration(crossedInfo, {2}, {2}, 1, 1).index, 0);
  // Every bus record asked for but a spare bus left: not exact.
  EXPECT_FALSE(MatchIOConfiguration(info, {}, {2}, 0, 1).exact);
  EXPECT_EQ(MatchIOConfiguration(CProcessInfo(), {2}, {2}, 1, 1).index, -1) << "no configuration at all";
}

TEST(VST3IOMatching, MainBusChannelsCompleteAConfigurationWithoutBuses)
{
  EXPECT_EQ(MainBusChannels(Configuration({}, 0, 6), true), 6) << "an instrument's input takes its outputs";
  EXPECT_EQ(MainBusChannels(Configuration({}, 3, 0), false), 3);
  EXPECT_EQ(MainBusChannels(Configuration({}, 0, 0), true), 2);
  EXPECT_EQ(MainBusChannels(Configuration({1, 2}, 3, 2), true), 1) << "a described bus keeps its count";
}
} // namespace
