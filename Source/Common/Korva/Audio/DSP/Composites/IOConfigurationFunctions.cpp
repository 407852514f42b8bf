/*
 * Matches channel and bus counts against the layouts a processor offers. FindBestIOConfiguration
 * scores the listed configurations and returns an index, with -1 for the main one;
 * GetIOConfigurationAt turns such an index back into a configuration, and SelectIOConfiguration
 * uses both to fill an init record. The remaining functions count buses, either the largest number
 * any layout has or how many are needed for a number of channels.
 */
#include "Korva/Audio/DSP/Composites/IOConfigurationFunctions.h"

#include <algorithm>
#include <cstdlib>

namespace Korva::Audio::DSP {

namespace {

// A direction with channels and no buses counts as one bus.
int EffectiveBuses(int buses, int channels)
{
  if (buses != 0)
    return buses;
  return channels > 0 ? 1 : 0;
}

int BusesForChannels(const Containers::IConstVector<IBusInfo>& buses, int channelsInConfiguration, int wanted)
{
  // Adds up buses in order until they carry enough: with buses of 2, 1 and 2 channels and 3
  // wanted, the sum reaches 3 at the second bus and the result is 2.
  int carried = 0;
  for (int index = 0; index < buses.GetCount(); ++index)
  {
    carried += buses.GetAt(index)->GetChannelsCount();
    if (carried >= wanted)
      return index + 1;
  }
  if (wanted <= 0)
    return 0;
  if (buses.GetCount() > 0)
    return buses.GetCount();
  return channelsInConfiguration > 0 ? 1 : 0;
}

} // namespace

int FindBestIOConfiguration(const IProcessInfo& processInfo, int inputs, int outputs, int inputBuses,
                            int outputBuses)
{
  const int mainInputs = processInfo.GetInputsInfo().GetCount();
  const int mainOutputs = processInfo.GetOutputsInfo().GetCount();
  // Cutting the request to the main configuration keeps an oversized one from ruling out every
  // layout: 8 wanted of a main 6 becomes 6.
  const int wantedInputs = inputs < 0 ? mainInputs : std::min(inputs, mainInputs);
  const int wantedOutputs = outputs < 0 ? mainOutputs : std::min(outputs, mainOutputs);
  const Containers::IConstVector<IIOConfiguration>& list = processInfo.GetIOConfigurations();
  if (list.GetCount() == 0)
    return -1;

  int result = -1;
  // The starting score adds the wanted counts instead of subtracting them, so a listed
  // configuration replaces the main one easily. With 2 in and 2 out both offered and wanted, the
  // start is 8, and a listed 4 in and 4 out, with a surplus of 4, is taken.
  long long bestInputs = static_cast<long long>(mainInputs) + wantedInputs;
  long long bestOutputs = static_cast<long long>(mainOutputs) + wantedOutputs;
  long long bestInputBuses =
      static_cast<long long>(EffectiveBuses(processInfo.GetInputBusesInfo().GetCount(), mainInputs)) + inputBuses;
  long long bestOutputBuses =
      static_cast<long long>(EffectiveBuses(processInfo.GetOutputBusesInfo().GetCount(), mainOutputs)) + outputBuses;
  for (int index = 0; index < list.GetCount(); ++index)
  {
    const IIOConfiguration& configuration = *list.GetAt(index);
    const int configurationInputs = configuration.GetInputsInfo().GetCount();
    const int configurationOutputs = configuration.GetOutputsInfo().GetCount();
    const long long dIn = configurationInputs - wantedInputs;
    const long long dOut = configurationOutputs - wantedOutputs;
    // A wanted bus count of 0 gives a difference of 0, so that direction neither blocks an exact
    // match nor adds to the bus score.
    const long long dInBus =
        inputBuses == 0 ? 0 : EffectiveBuses(configuration.GetInputBusesInfo().GetCount(), configurationInputs) - inputBuses;
    const long long dOutBus =
        outputBuses == 0 ? 0
                         : EffectiveBuses(configuration.GetOutputBusesInfo().GetCount(), configurationOutputs) - outputBuses;
    // Nothing later can beat an exact match, so the search ends at the first.
    if (dIn == 0 && dOut == 0 && dInBus == 0 && dOutBus == 0)
      return index;
    if (dIn < 0 || dOut < 0)
      continue;
    const long long surplus = dIn + dOut;
    const long long bestSurplus = std::llabs(bestInputs) + std::llabs(bestOutputs);
    bool take = surplus < bestSurplus;
    if (surplus == bestSurplus)
    {
      // On equal surplus, a candidate short of buses may not replace a choice that has enough:
      // with 2 input buses wanted, one offering 1 loses to one offering 3, although both are off
      // by 1.
      const bool worseInputBuses = dInBus < 0 && bestInputBuses >= 0;
      const bool worseOutputBuses = dOutBus < 0 && bestOutputBuses >= 0;
      take = !worseInputBuses && !worseOutputBuses &&
             std::llabs(dInBus) + std::llabs(dOutBus) < std::llabs(bestInputBuses) + std::llabs(bestOutputBuses);
    }
    if (take)
    {
      result = index;
      bestInputs = dIn;
      bestOutputs = dOut;
      bestInputBuses = dInBus;
      bestOutputBuses = dOutBus;
    }
  }
  return result;
}

void SelectIOConfiguration(const IProcessInfo& processInfo, FilterInitRecord& record)
{
  // The bus counts of 0 let channel counts alone decide.
  const int index = FindBestIOConfiguration(processInfo, record.inputsCount, record.outputsCount, 0, 0);
  const IIOConfiguration& chosen = GetIOConfigurationAt(processInfo, index);
  // The minimum leaves a negative count as it is: 4 offered and -1 requested gives -1.
  record.inputsCount = std::min(chosen.GetInputsInfo().GetCount(), record.inputsCount);
  record.outputsCount = std::min(chosen.GetOutputsInfo().GetCount(), record.outputsCount);
  record.ioConfigurationIndex = index;
}

// The main configuration is not reached through the list, so its count is the starting value.
// Buses are counted as declared: a layout with channels but no buses adds 0 here, unlike in the
// matching above.
int GetMaxInputBusesCount(const IProcessInfo& processInfo)
{
  int largest = processInfo.GetInputBusesInfo().GetCount();
  const Containers::IConstVector<IIOConfiguration>& list = processInfo.GetIOConfigurations();
  for (int index = 0; index < list.GetCount(); ++index)
    largest = std::max(largest, list.GetAt(index)->GetInputBusesInfo().GetCount());
  return largest;
}

int GetMaxOutputBusesCount(const IProcessInfo& processInfo)
{
  int largest = processInfo.GetOutputBusesInfo().GetCount();
  const Containers::IConstVector<IIOConfiguration>& list = processInfo.GetIOConfigurations();
  for (int index = 0; index < list.GetCount(); ++index)
    largest = std::max(largest, list.GetAt(index)->GetOutputBusesInfo().GetCount());
  return largest;
}

int GetInputBusesCountForChannels(const IIOConfiguration& configuration, int channelsCount)
{
  return BusesForChannels(configuration.GetInputBusesInfo(), configuration.GetInputsInfo().GetCount(), channelsCount);
}

int GetOutputBusesCountForChannels(const IIOConfiguration& configuration, int channelsCount)
{
  return BusesForChannels(configuration.GetOutputBusesInfo(), configuration.GetOutputsInfo().GetCount(),
                          channelsCount);
}

// The process info is itself the main configuration, so -1 or an index past the list returns the
// argument, and the reference is good only as long as that object lives.
const IIOConfiguration& GetIOConfigurationAt(const IProcessInfo& processInfo, int index)
{
  const Containers::IConstVector<IIOConfiguration>& list = processInfo.GetIOConfigurations();
  if (index >= 0 && index < list.GetCount())
    return *list.GetAt(index);
  return processInfo;
}

} // namespace Korva::Audio::DSP
