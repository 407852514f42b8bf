/*
 * Reads bus and channel counts from a plug-in's I/O configurations and picks the one that best
 * fits the host's elements. Missing lists are filled in along the way: the process info itself
 * stands in for an absent configuration, and channels without a bus list count as one bus.
 * SelectIOConfiguration ranks the candidates with ScoreIOConfiguration, and the index it returns
 * can go to CountHostChannels, which also accepts its -1. MakeChannelList builds the input and
 * output pairs that describe the configurations to the host.
 */
#include "KorvaExt/AUPlugin/AUIOConfigurations.h"

#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"

#include <algorithm>

namespace KorvaExt::AUPlugin {
namespace {
using Korva::Audio::DSP::IBusInfo;
using CBuses = Korva::Containers::IConstVector<IBusInfo>;

int BusesCount(const CBuses& buses, int channels)
{
  return buses.GetCount() > 0 ? buses.GetCount() : (channels > 0 ? 1 : 0);
}

int BusChannels(const CBuses& buses, int channels, int bus)
{
  // Without a bus list, bus 0 carries all channels and other buses none. With a list, an index out
  // of range or a null entry gives 0.
  if (buses.GetCount() == 0)
    return bus == 0 ? channels : 0;
  const IBusInfo* info = bus >= 0 && bus < buses.GetCount() ? buses.GetAt(bus) : nullptr;
  return info != nullptr ? info->GetChannelsCount() : 0;
}

// Channel count of bus 0 when the configuration lists buses, else 0.
int MainBusChannels(const CBuses& buses)
{
  return buses.GetCount() > 0 ? BusChannels(buses, 0, 0) : 0;
}

// The score of one direction's further buses (b from 1): +10 each match.
int ScoreFurtherBuses(const CBuses& buses, const std::vector<int>& elements, bool& exact)
{
  int score = 0;
  // Only buses present on both sides are compared. Elements {2, 1, 1} against buses {2, 1} compare
  // bus 1 alone, add 10 and leave exact as it was.
  const int last = std::min(static_cast<int>(elements.size()), buses.GetCount());
  for (int b = 1; b < last; ++b)
  {
    if (BusChannels(buses, 0, b) == elements[static_cast<size_t>(b)])
      score += 10;
    else
      exact = false;
  }
  return score;
}
} // namespace

// The result is at least 1, because GetIOConfigurationAt answers index 0 with info itself when the
// list is empty.
int GetIOConfigurationsCount(const IProcessInfo& info)
{
  return std::max(1, info.GetIOConfigurations().GetCount());
}

// Never fails: a bad index or a null entry falls back to info, which is itself a configuration.
const IIOConfiguration& GetIOConfigurationAt(const IProcessInfo& info, int index)
{
  const auto& list = info.GetIOConfigurations();
  const IIOConfiguration* found = index >= 0 && index < list.GetCount() ? list.GetAt(index) : nullptr;
  return found != nullptr ? *found : info;
}

const IIOConfiguration& GetDefaultIOConfiguration(const IProcessInfo& info)
{
  return GetIOConfigurationAt(info, info.GetDefaultIOConfigurationIndex());
}

int GetInputBusesCount(const IIOConfiguration& configuration)
{
  return BusesCount(configuration.GetInputBusesInfo(), configuration.GetInputsInfo().GetCount());
}

int GetOutputBusesCount(const IIOConfiguration& configuration)
{
  return BusesCount(configuration.GetOutputBusesInfo(), configuration.GetOutputsInfo().GetCount());
}

int GetInputBusChannelsCount(const IIOConfiguration& configuration, int bus)
{
  return BusChannels(configuration.GetInputBusesInfo(), configuration.GetInputsInfo().GetCount(), bus);
}

int GetOutputBusChannelsCount(const IIOConfiguration& configuration, int bus)
{
  return BusChannels(configuration.GetOutputBusesInfo(), configuration.GetOutputsInfo().GetCount(), bus);
}

// A 0 means "not given" and takes the other side's count: (0, 1) becomes (1, 1), (0, 0) becomes
// (2, 2), and (1, 2) stays.
void CompleteChannelsPair(int& inputs, int& outputs)
{
  if (inputs == 0 && outputs == 0)
    inputs = outputs = 2;
  else if (inputs == 0)
    inputs = outputs;
  else if (outputs == 0)
    outputs = inputs;
}

// Counts the channels of the whole configuration, not those of bus 0 alone.
void GetMainChannelsCounts(const IIOConfiguration& configuration, int& inputs, int& outputs)
{
  inputs = configuration.GetInputsInfo().GetCount();
  outputs = configuration.GetOutputsInfo().GetCount();
  CompleteChannelsPair(inputs, outputs);
}

int GetMaxInputBusesCount(const IProcessInfo& info)
{
  // The search starts from info's own buses, so they count even when the listed configurations
  // have fewer. The result is at least 1, also for a plug-in that lists no buses.
  int most = info.GetInputBusesInfo().GetCount();
  const auto& list = info.GetIOConfigurations();
  for (int i = 0; i < list.GetCount(); ++i)
    most = std::max(most, list.GetAt(i)->GetInputBusesInfo().GetCount());
  return std::max(1, most);
}

int GetMaxOutputBusesCount(const IProcessInfo& info)
{
  int most = info.GetOutputBusesInfo().GetCount();
  const auto& list = info.GetIOConfigurations();
  for (int i = 0; i < list.GetCount(); ++i)
    most = std::max(most, list.GetAt(i)->GetOutputBusesInfo().GetCount());
  return std::max(1, most);
}

int ScoreIOConfiguration(const IIOConfiguration& configuration, const SElementChannels& elements, bool& exact)
{
  // Element 0 of both directions is read below, so an empty list is refused by throwing the error
  // code.
  if (elements.inputs.empty() || elements.outputs.empty())
    throw AU::kAudioUnitErr_InvalidElement;
  // Only listed buses count here, so a configuration without any bus list is scored as 2 in and 2
  // out.
  int mainIn = MainBusChannels(configuration.GetInputBusesInfo());
  int mainOut = MainBusChannels(configuration.GetOutputBusesInfo());
  CompleteChannelsPair(mainIn, mainOut);
  int score = 0;
  exact = true;
  for (const auto& [main, element] : {std::pair{mainIn, elements.inputs[0]}, std::pair{mainOut, elements.outputs[0]}})
  {
    // The weights rank the criteria: a main match outweighs both bus-count matches, and one of
    // those outweighs up to 999 further buses. Input buses {2, 1} and output bus {2} against the
    // same elements score 2000000 + 20000 + 10 = 2020010.
    if (main == element)
      score += 1000000;
    else
      exact = false;
  }
  // A different number of buses only loses these points; it does not clear exact.
  if (GetInputBusesCount(configuration) == static_cast<int>(elements.inputs.size()))
    score += 10000;
  if (GetOutputBusesCount(configuration) == static_cast<int>(elements.outputs.size()))
    score += 10000;
  score += ScoreFurtherBuses(configuration.GetInputBusesInfo(), elements.inputs, exact);
  score += ScoreFurtherBuses(configuration.GetOutputBusesInfo(), elements.outputs, exact);
  return score;
}

int SelectIOConfiguration(const IProcessInfo& info, const SElementChannels& elements, bool requireExact)
{
  int best = -1;
  int bestScore = 0;
  bool bestExact = false;
  // Going downwards and accepting equal scores gives a tie to the lowest index.
  for (int c = GetIOConfigurationsCount(info) - 1; c >= 0; --c)
  {
    bool exact = false;
    const int score = ScoreIOConfiguration(GetIOConfigurationAt(info, c), elements, exact);
    if (score > 0 && score >= bestScore)
    {
      best = c;
      bestScore = score;
      bestExact = exact;
    }
  }
  // requireExact is tested on the winner alone, after the ranking.
  if (best < 0 || (requireExact && !bestExact))
    return -1;
  return best;
}

SHostChannels CountHostChannels(const IProcessInfo& info, int index, int inputElements, int outputElements)
{
  SHostChannels counts;
  // An index of -1, meaning nothing was selected, returns the counts as initialised.
  if (index < 0)
    return counts;
  const IIOConfiguration& configuration = GetIOConfigurationAt(info, index);
  // Buses for which the host has no element are left out: buses of 2 and 1 channels with one
  // element count 2.
  for (int b = 0; b < std::min(GetInputBusesCount(configuration), inputElements); ++b)
    counts.inputs += GetInputBusChannelsCount(configuration, b);
  for (int b = 0; b < std::min(GetOutputBusesCount(configuration), outputElements); ++b)
    counts.outputs += GetOutputBusChannelsCount(configuration, b);
  // The sum over the buses never exceeds the number of channels the configuration describes.
  counts.inputs = std::min(counts.inputs, configuration.GetInputsInfo().GetCount());
  counts.outputs = std::min(counts.outputs, configuration.GetOutputsInfo().GetCount());
  return counts;
}

std::vector<AU::AUChannelInfo> MakeChannelList(const IProcessInfo& info, uint32_t componentType,
                                               bool hasExtraMonoLayout)
{
  std::vector<AU::AUChannelInfo> list;
  const int count = GetIOConfigurationsCount(info);
  // A music device with one configuration and no extra mono layout reports an empty list instead
  // of a single pair.
  if (count <= 1 && !hasExtraMonoLayout && componentType == AU::kAudioUnitType_MusicDevice)
    return list;
  for (int c = 0; c < count; ++c)
  {
    const IIOConfiguration& configuration = GetIOConfigurationAt(info, c);
    int inputs = 0;
    int outputs = 0;
    GetMainChannelsCounts(configuration, inputs, outputs);
    // A listed bus 0 replaces the completed count, so a bus of 0 channels puts back the 0 that the
    // completion had filled in.
    if (configuration.GetInputBusesInfo().GetCount() > 0)
      inputs = GetInputBusChannelsCount(configuration, 0);
    if (configuration.GetOutputBusesInfo().GetCount() > 0)
      outputs = GetOutputBusChannelsCount(configuration, 0);
    list.push_back({static_cast<int16_t>(inputs), static_cast<int16_t>(outputs)});
  }
  if (hasExtraMonoLayout)
    list.push_back({1, 1});
  return list;
}
} // namespace KorvaExt::AUPlugin
