#pragma once

// How the AU wrapper reads the core's I/O configurations: bus and channel
// counts (a configuration without bus descriptions has one bus per
// direction holding all its channels), the published channel-count list,
// and the choice of the configuration that fits the host's element formats.

#include "Platform/AudioUnit/AudioUnitTypes.h"

#include <vector>

namespace Korva::Audio::DSP {
class IIOConfiguration;
class IProcessInfo;
} // namespace Korva::Audio::DSP

namespace KorvaExt::AUPlugin {
using Korva::Audio::DSP::IIOConfiguration;
using Korva::Audio::DSP::IProcessInfo;

// The number of listed configurations, at least 1.
int GetIOConfigurationsCount(const IProcessInfo& info);
// The listed configuration, or the description's own outside the list.
const IIOConfiguration& GetIOConfigurationAt(const IProcessInfo& info, int index);
// The configuration at the default index, or the description's own.
const IIOConfiguration& GetDefaultIOConfiguration(const IProcessInfo& info);
int GetInputBusesCount(const IIOConfiguration& configuration);
int GetOutputBusesCount(const IIOConfiguration& configuration);
int GetInputBusChannelsCount(const IIOConfiguration& configuration, int bus);
int GetOutputBusChannelsCount(const IIOConfiguration& configuration, int bus);
// A zero count takes the other one; two zeros become 2 and 2.
void CompleteChannelsPair(int& inputs, int& outputs);
// The total counts, completed.
void GetMainChannelsCounts(const IIOConfiguration& configuration, int& inputs, int& outputs);
// The most buses any configuration (or the description's own) has, at least 1.
int GetMaxInputBusesCount(const IProcessInfo& info);
int GetMaxOutputBusesCount(const IProcessInfo& info);

// The channel counts of the host's elements, element 0 first.
struct SElementChannels
{
  std::vector<int> inputs;
  std::vector<int> outputs;
};

// The configuration whose buses best fit the elements, -1 when none
// scores; with requireExact (no channel list published) only one whose
// main buses and every further bus match. The lowest index wins a tie.
// Throws kAudioUnitErr_InvalidElement without input or output element 0.
int SelectIOConfiguration(const IProcessInfo& info, const SElementChannels& elements, bool requireExact);
// The score of one configuration against the elements, and whether it
// matches exactly.
int ScoreIOConfiguration(const IIOConfiguration& configuration, const SElementChannels& elements, bool& exact);

struct SHostChannels
{
  int inputs = 0;
  int outputs = 0;
};
// The channels of the buses that exist both in the configuration and as
// elements, each sum limited to the configuration's total; 0 and 0 for a
// negative index.
SHostChannels CountHostChannels(const IProcessInfo& info, int index, int inputElements, int outputElements);

// The channel list that SupportedNumChannels publishes: empty for a music
// device with a single configuration and no extra mono layout.
std::vector<AU::AUChannelInfo> MakeChannelList(const IProcessInfo& info, uint32_t componentType,
                                               bool hasExtraMonoLayout);
} // namespace KorvaExt::AUPlugin
