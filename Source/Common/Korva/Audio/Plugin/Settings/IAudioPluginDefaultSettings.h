#pragma once

#include "Korva/Audio/Plugin/MIDI/IMIDICCSetting.h"
#include "Korva/Containers/IVector.h"
#include "Korva/Core/Events/IEventProvider.h"

namespace Korva::Audio::Plugin {

// The settings kept once per user and module ("global.pref"): the skin the
// editor opens with, the default MIDI CC assignments of the parameters, the
// output refresh rate, the program-change channel and the MIDI-out switch of
// the input parameters. Shared by every instance of the module; safe to call
// from several threads.
class IAudioPluginDefaultSettings
{
public:
  // Resets to the defaults, then reads the preferences file when there is one.
  virtual void Load() = 0;
  // Writes the preferences file; false when it could not be written.
  [[nodiscard]] virtual bool Save() = 0;
  virtual void SetSkinFile(const char* path) = 0;
  virtual void SetInputCCSettings(const Containers::IConstVector<IMIDICCSetting>& settings) = 0;
  virtual void SetOutputCCSettings(const Containers::IConstVector<IMIDICCSetting>& settings) = 0;
  virtual void SetOutputRefreshRate(double hz) = 0;
  // -1 off, 0 any channel, 1 to 16 one channel.
  virtual void SetProgramChangeChannel(int channel) = 0;
  virtual void SetMidiOutForInputParamsEnabled(bool enabled) = 0;
  // A new[] copy the caller frees.
  virtual void GetSkinFile(char*& path) const = 0;
  virtual void GetInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const = 0;
  virtual void GetOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const = 0;
  virtual double GetOutputRefreshRate() const = 0;
  virtual int GetProgramChangeChannel() const = 0;
  virtual bool GetMidiOutForInputParamsEnabled() const = 0;
  virtual void GetDefaultSkinFile(char*& path) const = 0;
  // Write the default assignments into the given lists.
  virtual void ResetInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const = 0;
  virtual void ResetOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const = 0;
  virtual double GetDefaultOutputRefreshRate() const = 0;
  virtual Core::IEventProvider& GetInputCCSettingsChangedEvent() = 0;
  virtual Core::IEventProvider& GetOutputCCSettingsChangedEvent() = 0;
  // Reserved for the skin file; not raised yet.
  virtual Core::IEventProvider& GetSkinFileChangedEvent() = 0;
  virtual Core::IEventProvider& GetOutputRefreshRateChangedEvent() = 0;
  virtual Core::IEventProvider& GetMidiOutForInputParamsChangedEvent() = 0;
  virtual ~IAudioPluginDefaultSettings() = default;
};

} // namespace Korva::Audio::Plugin
