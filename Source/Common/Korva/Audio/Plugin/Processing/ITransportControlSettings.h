#pragma once

namespace Korva::Audio::Plugin {
class IMIDIActionTriggerSetting;
class IMIDICCSetting;

// The MIDI controls of a host's own transport, as the editor offers their
// setup dialogs to skins: the tap tempo and rewind triggers, the play and
// record controllers. Only the standalone program has a transport of its
// own; a getter answers null for a control the host lacks.
//
// The settings belong to the host and outlive the connection. Their setters
// run on the GUI (main) thread; the host's audio thread reads them in every
// block (their fields are atomic).
class ITransportControlSettings
{
public:
  virtual IMIDIActionTriggerSetting* GetTapTempoTrigger() = 0;
  virtual IMIDIActionTriggerSetting* GetRewindTrigger() = 0;
  virtual IMIDICCSetting* GetPlayControl() = 0;
  virtual IMIDICCSetting* GetRecordControl() = 0;
  virtual ~ITransportControlSettings() = default;
};

} // namespace Korva::Audio::Plugin
