#pragma once

#include "Korva/Audio/DSP/Composites/CProcessorIOMap.h"

#include <vector>

namespace Korva::Audio::DSP::Testing {

// A channel map from its two lists (plug-in channel to host channel); an
// empty list leaves that direction without a map (the identity).
inline CProcessorIOMap MakeIOMap(const std::vector<int>& inputs, const std::vector<int>& outputs, bool mute)
{
  CProcessorIOMap map;
  if (!inputs.empty())
    map.SetInputsCount(static_cast<int>(inputs.size()));
  for (size_t index = 0; index < inputs.size(); ++index)
    map.SetInputMap(static_cast<int>(index), inputs[index]);
  if (!outputs.empty())
    map.SetOutputsCount(static_cast<int>(outputs.size()));
  for (size_t index = 0; index < outputs.size(); ++index)
    map.SetOutputMap(static_cast<int>(index), outputs[index]);
  map.SetMuteUnusedChannels(mute);
  return map;
}

} // namespace Korva::Audio::DSP::Testing
