#pragma once

#include "Korva/Audio/DSP/FilterBase/FilterInitRecord.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"

namespace Korva::Audio::DSP {

// The listed configuration that best matches, or -1. A negative channel count
// wants every channel of the main configuration, and a larger one is cut to
// it; a bus count of 0 takes any number of buses. Configurations offering
// fewer channels than wanted are never chosen; among the others the smallest
// channel surplus wins, the bus fit breaks ties, and on a full tie the
// earlier one stays.
[[nodiscard]] int FindBestIOConfiguration(const IProcessInfo& processInfo, int inputs, int outputs, int inputBuses,
                                          int outputBuses);
// Selects the configuration for the record's counts, stores its index in the
// record and cuts the record's counts to it (negative counts stay negative).
void SelectIOConfiguration(const IProcessInfo& processInfo, FilterInitRecord& record);

int GetMaxInputBusesCount(const IProcessInfo& processInfo);
int GetMaxOutputBusesCount(const IProcessInfo& processInfo);
// The number of leading buses that carry that many channels. When the buses
// cannot carry them all, every bus is needed: all the buses there are (1 for
// a configuration with channels but no buses, 0 with no channels).
int GetInputBusesCountForChannels(const IIOConfiguration& configuration, int channelsCount);
int GetOutputBusesCountForChannels(const IIOConfiguration& configuration, int channelsCount);
// The listed configuration at the index, or the main one. Never null.
const IIOConfiguration& GetIOConfigurationAt(const IProcessInfo& processInfo, int index);

} // namespace Korva::Audio::DSP
