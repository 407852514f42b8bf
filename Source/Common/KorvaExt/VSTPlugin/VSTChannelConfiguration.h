#pragma once

#include "Platform/VST2/VST2Interface.h"

namespace Korva::Audio::DSP {
class IIOConfiguration;
class IProcessInfo;
} // namespace Korva::Audio::DSP

namespace KorvaExt::VSTPlugin {

// How the effect's fixed VST2 channel counts meet the core's list of I/O
// configurations. Main thread.

struct VSTChannelCounts
{
  int inputs = 0;
  int outputs = 0;
};

// A configuration's counts with a zero count taking the other one and two
// zero counts becoming 2 and 2.
VSTChannelCounts CompleteChannelCounts(const Korva::Audio::DSP::IIOConfiguration& configuration);

// The configuration with the smallest surplus over the host's counts (the
// earlier one on a tie or where neither is smaller in both directions);
// -1 when none covers them.
int ChooseIOConfiguration(const Korva::Audio::DSP::IProcessInfo& description, VSTChannelCounts host);

// The configuration index names, or the description's own channel set for
// -1 or an index outside its list.
const Korva::Audio::DSP::IIOConfiguration& GetIOConfiguration(const Korva::Audio::DSP::IProcessInfo& description,
                                                              int index);

// One pin of effGetInputProperties (input) or effGetOutputProperties:
// active pins of configuration with their bus arrangement, inactive ones
// for the rest of the description's channels; false, with the record
// zeroed, beyond them. requestedArrangement is -1 for none.
bool FillPinProperties(const Korva::Audio::DSP::IProcessInfo& description,
                       const Korva::Audio::DSP::IIOConfiguration& configuration, bool input, int pin,
                       int32_t requestedArrangement, int hostChannels, VST2::VstPinProperties& properties);

} // namespace KorvaExt::VSTPlugin
