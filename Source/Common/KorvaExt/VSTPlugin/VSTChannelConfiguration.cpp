/*
 * Matches the channel counts a VST2 host uses against the I/O configurations a processor
 * describes, and fills the pin records the host reads. The index from ChooseIOConfiguration goes
 * to GetIOConfiguration, whose result FillPinProperties takes together with the full description.
 * Nothing is kept between calls, so an index holds only as long as the description's list stays
 * the same.
 */
#include "KorvaExt/VSTPlugin/VSTChannelConfiguration.h"

#include "Korva/Audio/DSP/Composites/IBusInfo.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"

#include <cstring>

namespace KorvaExt::VSTPlugin {
using Korva::Audio::DSP::IIOConfiguration;
using Korva::Audio::DSP::IProcessInfo;

namespace {
int ChannelCount(const IIOConfiguration& configuration, bool input)
{
  return input ? configuration.GetInputsInfo().GetCount() : configuration.GetOutputsInfo().GetCount();
}

// A missing channel record or a null name becomes an empty text, so CopyLabel can copy the result
// without a test of its own.
const char* ChannelName(const IIOConfiguration& configuration, bool input, int channel)
{
  const Korva::DataModel::IConstObjectInfo* info =
      input ? static_cast<const Korva::DataModel::IConstObjectInfo*>(configuration.GetInputsInfo().GetAt(channel))
            : configuration.GetOutputsInfo().GetAt(channel);
  return info != nullptr && info->GetName() != nullptr ? info->GetName() : "";
}

void CopyLabel(char (&label)[64], const char* text)
{
  // Copies at most 63 bytes; strncpy writes no terminator when the text fills them, hence the
  // explicit zero after it.
  std::strncpy(label, text, sizeof(label) - 1);
  label[sizeof(label) - 1] = '\0';
}

// The flags and arrangement the buses give the active pin.
void ApplyBuses(const IIOConfiguration& configuration, bool input, int pin, VST2::VstPinProperties& properties)
{
  const auto& buses = input ? configuration.GetInputBusesInfo() : configuration.GetOutputBusesInfo();
  for (int i = 0; i < buses.GetCount(); ++i)
  {
    const Korva::Audio::DSP::IBusInfo* bus = buses.GetAt(i);
    const int first = bus->GetFirstChannel();
    const int count = bus->GetChannelsCount();
    // Stopping here relies on the buses being listed by ascending first channel; a later bus could
    // not hold the pin either.
    if (pin < first)
      break;
    // Only the first pin of a two-channel bus carries the stereo flag, while both get the stereo
    // arrangement: for a bus at channel 2, pin 2 has flag and arrangement, pin 3 the arrangement
    // alone.
    if (pin == first && count == 2)
      properties.flags |= VST2::kVstPinIsStereo;
    if (pin < first + count)
      properties.arrangementType = count == 1   ? VST2::kSpeakerArrMono
                                   : count == 2 ? VST2::kSpeakerArrStereo
                                                : VST2::kSpeakerArrUserDefined;
  }
}
} // namespace

VSTChannelCounts CompleteChannelCounts(const IIOConfiguration& configuration)
{
  // An instrument with 0 inputs and 2 outputs counts as 2 and 2.
  VSTChannelCounts counts{ChannelCount(configuration, true), ChannelCount(configuration, false)};
  if (counts.inputs == 0 && counts.outputs == 0)
    return {2, 2};
  if (counts.inputs == 0)
    counts.inputs = counts.outputs;
  if (counts.outputs == 0)
    counts.outputs = counts.inputs;
  return counts;
}

int ChooseIOConfiguration(const IProcessInfo& description, VSTChannelCounts host)
{
  const auto& configurations = description.GetIOConfigurations();
  int best = -1;
  VSTChannelCounts bestSurplus;
  for (int i = 0; i < configurations.GetCount(); ++i)
  {
    const VSTChannelCounts counts = CompleteChannelCounts(*configurations.GetAt(i));
    if (counts.inputs < host.inputs || counts.outputs < host.outputs)
      continue;
    const VSTChannelCounts surplus{counts.inputs - host.inputs, counts.outputs - host.outputs};
    // A later configuration wins only if it is no worse in both directions and better in one. For
    // a 2/2 host, 4/2 (surplus 2/0) stays ahead of a later 2/4 (surplus 0/2), but a later 2/2
    // (surplus 0/0) replaces it.
    const bool smaller = best < 0 || (surplus.inputs <= bestSurplus.inputs && surplus.outputs <= bestSurplus.outputs &&
                                      (surplus.inputs < bestSurplus.inputs || surplus.outputs < bestSurplus.outputs));
    if (smaller)
    {
      best = i;
      bestSurplus = surplus;
    }
  }
  return best;
}

const IIOConfiguration& GetIOConfiguration(const IProcessInfo& description, int index)
{
  const auto& configurations = description.GetIOConfigurations();
  // The -1 of a failed choice ends here too; the description serves as a configuration itself.
  if (index < 0 || index >= configurations.GetCount())
    return description;
  return *configurations.GetAt(index);
}

bool FillPinProperties(const IProcessInfo& description, const IIOConfiguration& configuration, bool input, int pin,
                       int32_t requestedArrangement, int hostChannels, VST2::VstPinProperties& properties)
{
  std::memset(&properties, 0, sizeof(properties));
  if (pin < 0)
    return false;
  const int channels = ChannelCount(configuration, input);
  if (pin < channels)
  {
    properties.flags = VST2::kVstPinIsActive;
    // Starting values for a pin that no bus covers; ApplyBuses runs afterwards and replaces the
    // arrangement where one does.
    properties.arrangementType = VST2::kSpeakerArrUserDefined;
    if (channels == 2)
    {
      properties.arrangementType = VST2::kSpeakerArrStereo;
      if (pin == 0)
        properties.flags |= VST2::kVstPinIsStereo;
    }
    CopyLabel(properties.label, ChannelName(configuration, input, pin));
    ApplyBuses(configuration, input, pin, properties);
    // A requested arrangement is applied last and so overrides what the buses gave.
    if (requestedArrangement != -1)
    {
      properties.flags |= VST2::kVstPinUseSpeaker;
      properties.arrangementType = requestedArrangement;
    }
    else if (hostChannels > 1 && properties.arrangementType == VST2::kSpeakerArrUserDefined)
      properties.flags |= VST2::kVstPinIsStereo;
    return true;
  }
  // A channel of the description that the active configuration leaves out: it gets its label, but
  // flags stay 0, so the pin exists and reads as inactive.
  if (pin < ChannelCount(description, input))
  {
    CopyLabel(properties.label, ChannelName(description, input, pin));
    return true;
  }
  return false;
}

} // namespace KorvaExt::VSTPlugin
