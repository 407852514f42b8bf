#pragma once

#include <vector>

namespace Korva::Audio::DSP {
class IIOConfiguration;
class IProcessInfo;
} // namespace Korva::Audio::DSP

namespace KorvaExt::VST3Plugin {
// What a host's bus arrangements match among the plug-in's I/O
// configurations: the configuration's index (-1 for none) and whether it
// fits every requested bus exactly.
struct SIOMatch
{
  int index = -1;
  bool exact = false;
};

// The configuration for the requested channel counts of each input and
// output bus: one with enough channels on the main buses and enough buses,
// then the fewest spare main channels, spare buses and auxiliary
// mismatches, each compared as a pair (inputs, outputs); the earlier one on
// a tie. inputRecords and outputRecords are the plug-in's bus records.
SIOMatch MatchIOConfiguration(const Korva::Audio::DSP::IProcessInfo& processInfo, const std::vector<int>& inputs,
                              const std::vector<int>& outputs, int inputRecords, int outputRecords);

// A configuration's main (first) bus channels: its bus description's, or
// for a configuration that describes none, its channel totals, a direction
// without channels taking the other's and both 2 when neither has any.
int MainBusChannels(const Korva::Audio::DSP::IIOConfiguration& configuration, bool input);
} // namespace KorvaExt::VST3Plugin
