#pragma once

#include "Korva/Core/Events/IEventProvider.h"

namespace Korva::Audio::Plugin {
class IMIDIActionTriggerSetting;
class IMIDICCSetting;
class ITransportControl;

// The audio engine a plug-in runs in, as its model shows it to skins (only
// the standalone program has one): running state, the MIDI controls of the
// transport and the synchronisation switches. Main thread.
class IAudioEngineControl
{
public:
  virtual void SetRunning(bool running) = 0;
  virtual bool IsRunning() const = 0;
  virtual Core::IEventProvider& GetStateChangedEvent() = 0;
  virtual ITransportControl& GetTransportControl() = 0;
  virtual IMIDICCSetting& GetPlayControlSetting() = 0;
  virtual IMIDICCSetting& GetRecordControlSetting() = 0;
  virtual IMIDIActionTriggerSetting& GetRewindControlSetting() = 0;
  virtual IMIDIActionTriggerSetting& GetTapTempoSetting() = 0;
  virtual void SetMTCSync(bool follow) = 0;
  virtual bool IsMTCSync() const = 0;
  virtual void SetMIDIClockSync(bool follow) = 0;
  virtual bool IsMIDIClockSync() const = 0;
  virtual void SetMTCOutput(bool send) = 0;
  virtual bool IsMTCOutput() const = 0;
  virtual void SetMIDIClockOutput(bool send) = 0;
  virtual bool IsMIDIClockOutput() const = 0;
  virtual Core::IEventProvider& GetSyncSettingsChangedEvent() = 0;
  virtual ~IAudioEngineControl() = default;
};
} // namespace Korva::Audio::Plugin
