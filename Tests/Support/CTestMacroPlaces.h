#pragma once

#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/PluginHost/Macros/IHostMacroPlaces.h"

#include <vector>

namespace Korva::Testing {

// Host macro places over plain processor pointers, as the grid's cells give
// them; a test puts processors in and takes them out at will.
class CTestMacroPlaces : public Audio::PluginHost::IHostMacroPlaces
{
public:
  explicit CTestMacroPlaces(int count) : processors(static_cast<size_t>(count), nullptr) {}

  int GetPlacesCount() const override { return static_cast<int>(processors.size()); }
  Audio::Plugin::IAudioProcessor* GetProcessorAt(int place) const override
  {
    return processors[static_cast<size_t>(place)];
  }

  std::vector<Audio::Plugin::IAudioProcessor*> processors;
};

} // namespace Korva::Testing
