#pragma once

namespace Korva::Audio::Plugin {
class IAudioProcessor;
} // namespace Korva::Audio::Plugin

namespace Korva::Audio::PluginHost {

// Where the host macros reach the plug-ins they drive: the processor in
// each plug-in place (a grid cell, or the product's own plug-in), or null
// for an empty place. Asked on the audio thread, between the owner's own
// changes of the places: answers without locking or allocating.
class IHostMacroPlaces
{
public:
  virtual int GetPlacesCount() const = 0;
  virtual Plugin::IAudioProcessor* GetProcessorAt(int place) const = 0;
  virtual ~IHostMacroPlaces() = default;
};

} // namespace Korva::Audio::PluginHost
