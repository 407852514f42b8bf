#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Korva/Audio/IO/Devices/IAudioSessionEventsCallback.h"
#include "Korva/Audio/Plugin/MIDI/CDroppedMIDIReport.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIActionTriggerSetting.h"
#include "Korva/Audio/Plugin/MIDI/CMIDICCSetting.h"
#include "Korva/Audio/Plugin/Processing/ITransportControlSettings.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/System/Invokers/CMTEventProvider.h"
#include "KorvaExt/StandAlonePlugin/Engine/CEngineControl.h"
#include "KorvaExt/StandAlonePlugin/Engine/CMIDITransportSync.h"
#include "KorvaExt/StandAlonePlugin/Engine/CProcessorAudioIOCallback.h"
#include "KorvaExt/StandAlonePlugin/Engine/IMIDICallback.h"

namespace Korva::Audio::DSP {
class IProcessInfo;
} // namespace Korva::Audio::DSP
namespace Korva::Audio::IO {
class IAudioDevice;
class IAudioSession;
class IAudioSubSystem;
class IAudioSystem;
} // namespace Korva::Audio::IO
namespace Korva::Audio::MIDIIO {
class IMIDISystem;
} // namespace Korva::Audio::MIDIIO
namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core
namespace Korva::System {
class IThreadInvoker;
} // namespace Korva::System
namespace Korva::Serialization {
class IReadDataStream;
class IWriteDataStream;
} // namespace Korva::Serialization

namespace KorvaExt::StandAlonePlugin {
// The standalone program's audio and MIDI engine: it keeps the device
// settings, opens one audio session on the chosen devices (or the
// device-less session when none can be used and a processor is attached),
// opens the chosen MIDI ports, drives the plug-in's processor through the I/O
// callback, follows and sends MIDI sync, and reads and writes its setup
// ("audio-midi-setup.xml").
//
// Threads: everything public runs on the main thread, except the two MIDI
// hooks, which the I/O callback calls on the audio thread with its lock
// held. Events a block causes (tempo, playing) are noted there and fired on
// the main thread by DeliverBlockEvents, so the audio thread never waits for
// a listener's lock. The four MIDI controls of the transport are edited on
// the main thread (the preferences, the editor's setup dialogs) and read by
// the audio thread's hooks in every block.
class CAudioMIDIEngine : public IMIDICallback,
                         public Korva::Audio::IO::IAudioSessionEventsCallback,
                         public virtual Korva::Audio::Plugin::ITransportControlSettings
{
public:
  enum EMIDIPortsMode
  {
    kNoPorts = 0,
    kAllPorts = 1,
    kListedPorts = 2,
  };

  // The systems are not owned; the log may be null.
  CAudioMIDIEngine(Korva::Audio::IO::IAudioSystem& audioSystem, Korva::Audio::MIDIIO::IMIDISystem& midiSystem,
                   Korva::Core::IMessageLog* log = nullptr);
  CAudioMIDIEngine(const CAudioMIDIEngine&) = delete;
  CAudioMIDIEngine& operator=(const CAudioMIDIEngine&) = delete;
  ~CAudioMIDIEngine() override;

  // A sine of this frequency (0: silence) on the inputs of the device-less
  // session opened from now on; closing that session reports the output's
  // peak in the log.
  void SetTestSignal(double frequency) { m_testSignalHz = frequency; }

  // The systems whose devices the settings index.
  Korva::Audio::IO::IAudioSystem& GetAudioSystem() const { return m_audioSystem; }
  Korva::Audio::MIDIIO::IMIDISystem& GetMIDISystem() const { return m_midiSystem; }

  // Lifecycle.
  void SetAudioProcessor(Korva::Audio::Plugin::IAudioProcessor* processor);
  void InitializeDevices();
  void OpenDevices(bool usePreferredBlockSize);
  void CloseDevices();
  void StartProcessing();
  void StopProcessing();
  bool IsRunning() const;
  Korva::Audio::IO::IAudioSession* GetSession() const { return m_session.get(); }

  // Where restarts asked from other threads run (the main thread's invoker);
  // without one they are dropped.
  void SetMainThreadInvoker(Korva::System::IThreadInvoker* invoker) { m_mainThread = invoker; }
  // From any thread: one restart of the devices queued at a time.
  void RequestRestart();
  void OnResetRequest() override { RequestRestart(); }
  // The queued restart (main thread): reopens and runs, whatever ran before.
  void RestartDevices();
  // Closes the devices and has the audio system look for driver types and
  // devices again (a JACK server started since); true when it did, and the
  // driver type and devices are then found again by name at the next
  // opening. A refusal after the session ended by itself (its server
  // stopped) is said in the log, since the device cannot come back in this
  // run. Main thread.
  bool RescanAudioDevices();

  // Settings. Setters that change a value reopen the devices when a session
  // was open or processing ran, and resume processing when it ran.
  int GetConfigIndex() const { return m_configIndex; }
  void SetConfigIndex(int index);
  int GetSubSystemIndex() const { return m_subSystemIndex; }
  void SetSubSystemIndex(int index);
  int GetInputDeviceIndex() const { return m_inputDeviceIndex; }
  void SetInputDeviceIndex(int index);
  int GetOutputDeviceIndex() const { return m_outputDeviceIndex; }
  void SetOutputDeviceIndex(int index);
  // The processor's, or without one a "Main" configuration of no channels.
  const Korva::Audio::DSP::IProcessInfo& GetProcessInfo() const;
  // Input plus output latency of the session, in milliseconds (0 once the
  // session ended by itself).
  double GetIOLatency() const;
  // The block sizes the engine runs at. Below 16 frames the device-less
  // session's timer would fire faster than every 0.4 ms (and a device
  // session of 0 frames plays nothing); above 8192 the MIDI buffers (4096
  // events) no longer cover a block of dense input.
  static constexpr int kMinBufferSize = 16;
  static constexpr int kMaxBufferSize = 8192;
  int GetBufferSize() const { return m_bufferSize; }
  // A size outside the limits takes the nearest limit, and the log says so.
  void SetBufferSize(int frames);
  double GetSampleRate() const { return m_sampleRate; }
  void SetSampleRate(double rate);
  int GetInputMap(int channel) const;
  void SetInputMap(int channel, int deviceChannel);
  int GetOutputMap(int channel) const;
  void SetOutputMap(int channel, int deviceChannel);
  int GetMIDIInputsMode() const { return m_midiInputsMode; }
  void SetMIDIInputsMode(int mode);
  int GetMIDIOutputsMode() const { return m_midiOutputsMode; }
  void SetMIDIOutputsMode(int mode);
  bool IsMIDIInputDeviceActive(int index) const;
  void SetMIDIInputDeviceActive(int index, bool active);
  bool IsMIDIOutputDeviceActive(int index) const;
  void SetMIDIOutputDeviceActive(int index, bool active);
  const std::string& GetMIDIInputDevicesList() const { return m_midiInputList; }
  const std::string& GetMIDIOutputDevicesList() const { return m_midiOutputList; }
  const std::string& GetSubSystemName() const { return m_subSystemName; }
  const std::string& GetInputDeviceName() const { return m_inputDeviceName; }
  const std::string& GetOutputDeviceName() const { return m_outputDeviceName; }

  // Transport and sync.
  CEngineControl& GetEngineControl() { return m_control; }
  CProcessorAudioIOCallback& GetIOCallback() { return m_callback; }
  bool IsRecordOnPlay() const { return m_recordOnPlay.load(); }
  void SetRecordOnPlay(bool recordOnPlay) { m_recordOnPlay.store(recordOnPlay); }
  void SetTempo(double tempo);
  void SetTimeSignature(int numerator, int denominator);
  // The transport's values as the next block reads them.
  double GetTempo() const { return m_callback.GetTransport().tempo; }
  int GetTimeSigTop() const { return m_callback.GetTransport().numerator; }
  int GetTimeSigBottom() const { return m_callback.GetTransport().denominator; }
  void SetTimeSigTop(int numerator) { SetTimeSignature(numerator, GetTimeSigBottom()); }
  void SetTimeSigBottom(int denominator) { SetTimeSignature(GetTimeSigTop(), denominator); }
  bool IsMTCSync() const { return m_mtcFollow; }
  void SetMTCSync(bool follow);
  bool IsMIDIClockSync() const { return m_clockFollow; }
  void SetMIDIClockSync(bool follow);
  bool IsMTCOutput() const { return m_mtcSend; }
  void SetMTCOutput(bool send);
  bool IsMIDIClockOutput() const { return m_clockSend; }
  void SetMIDIClockOutput(bool send);
  Korva::Audio::Plugin::CMIDIActionTriggerSetting& GetTapTempoSetting() { return m_tapTempo; }
  Korva::Audio::Plugin::CMIDICCSetting& GetPlayControlSetting() { return m_playControl; }
  Korva::Audio::Plugin::CMIDICCSetting& GetRecordControlSetting() { return m_recordControl; }
  Korva::Audio::Plugin::CMIDIActionTriggerSetting& GetRewindControlSetting() { return m_rewindControl; }

  // ITransportControlSettings: the same four settings, for the editor.
  Korva::Audio::Plugin::IMIDIActionTriggerSetting* GetTapTempoTrigger() override { return &m_tapTempo; }
  Korva::Audio::Plugin::IMIDIActionTriggerSetting* GetRewindTrigger() override { return &m_rewindControl; }
  Korva::Audio::Plugin::IMIDICCSetting* GetPlayControl() override { return &m_playControl; }
  Korva::Audio::Plugin::IMIDICCSetting* GetRecordControl() override { return &m_recordControl; }

  Korva::Core::IEventProvider& GetStateChangedEvent() { return m_stateChanged; }
  // What the log was told of a session that ended by itself (its device or
  // server gone) since the last call, for the user's eyes; empty for
  // nothing. Main thread.
  std::string TakeSessionEndReport() { return std::exchange(m_sessionEndReport, std::string()); }
  // What the log was told at the last opening of a device the setup names
  // that is not there (its driver type, a JACK server not running, or its
  // device, a card unplugged), for the user's eyes; empty when every one
  // was there. Main thread.
  const std::string& GetMissingDeviceReport() const { return m_missingDeviceReport; }
  Korva::Core::IEventProvider& GetTempoChangedEvent() { return m_tempoChanged; }
  Korva::Core::IEventProvider& GetTimeSigChangedEvent() { return m_timeSigChanged; }
  Korva::Core::IEventProvider& GetSyncSettingsChangedEvent() { return m_syncSettingsChanged; }
  Korva::Core::IEventProvider& GetBufferSizeChangedEvent() { return m_bufferSizeChanged; }
  Korva::Core::IEventProvider& GetSampleRateChangedEvent() { return m_sampleRateChanged; }
  Korva::Core::IEventProvider& GetDeviceSettingsChangedEvent() { return m_deviceSettingsChanged; }
  // Fires the events the blocks since the last call caused, notices a
  // session that ended by itself (its device went away): that is said once
  // in the log and fires the state-changed event, and tells the log of MIDI
  // that the I/O callback dropped and of the inputs that overflowed since.
  // Main thread, periodically.
  void DeliverBlockEvents();

  // The setup file: every value of the table, in order; false when a value
  // could not be written (the file is then not replaced).
  bool WriteSetup(Korva::Serialization::IWriteDataStream& stream);
  // Reads and applies what it finds, range-checked (out-of-range values are
  // reported to the log and leave the setting as it was); false when one of
  // the main keys is missing.
  bool ReadSetup(const Korva::Serialization::IReadDataStream& stream);

  // IMIDICallback (audio thread).
  void ProcessMIDIInput(CTransportInfo& transport, double inputTime,
                        const Korva::Containers::IConstVector<Korva::Audio::MIDI::IConstMIDIEvent>& events,
                        int frames) override;
  void ProcessMIDIOutput(const CTransportInfo& transport, Korva::Audio::MIDI::IMIDITarget& output,
                         int frames) override;

private:
  struct SConfigurationCounts
  {
    int inputs = 0;
    int outputs = 0;
  };

  Korva::Audio::IO::IAudioSubSystem* FindSubSystem();
  Korva::Audio::IO::IAudioDevice* FindDevice(Korva::Audio::IO::IAudioSubSystem& subSystem, bool input);
  SConfigurationCounts GetConfigurationCounts() const;
  void ResizeMaps(bool identity);
  void PushMaps();
  // The device channels a map asks for: its largest entry + 1, at least 1.
  static int ChannelsNeeded(const std::vector<int>& map);
  // What a session on the device opens for a map.
  static int ChannelsToOpen(const Korva::Audio::IO::IAudioDevice* device, const std::vector<int>& map, bool input);
  void ReopenWhenChannelsChange();
  void OpenMIDI();
  void CloseMIDI();
  // Says in the log which open inputs overflowed since the last look.
  void ReportInputOverflows();
  void RebuildMIDIList(bool inputs);
  void ApplyMIDIMode(bool inputs, int mode);
  bool WasActive() const { return m_session != nullptr || m_running; }
  void ReopenAndResume(bool wasActive, bool wasRunning);
  void LogRangeError(const char* key) const;
  // The devices the current settings lead to (as the next opening finds
  // them); either may be null.
  void LookUpDevices(Korva::Audio::IO::IAudioDevice*& input, Korva::Audio::IO::IAudioDevice*& output);
  void ListenToDeviceSettings(bool listen);
  void NotifyDeviceSettingsChanged() { m_deviceSettingsChanged.Notify(); }
  void ReportTestSignal() const;
  // Says in the log when the driver type the settings name is not there (a
  // JACK server not running yet), or a device they name (a card unplugged):
  // the engine then runs without it, which would otherwise look like a
  // device that plays nothing. Kept as the missing-device report.
  void ReportMissingDevices(const Korva::Audio::IO::IAudioSubSystem* subSystem,
                            const Korva::Audio::IO::IAudioDevice* input, const Korva::Audio::IO::IAudioDevice* output);
  void NoticeSessionEnd();
  // A driver type just chosen opens its first devices rather than none.
  void ChooseFirstDevices();
  // Devices that cannot run at the engine's rate (a JACK server has one
  // rate) make the engine take theirs.
  void FollowDeviceRate(Korva::Audio::IO::IAudioSubSystem& subSystem, Korva::Audio::IO::IAudioDevice* input,
                        Korva::Audio::IO::IAudioDevice* output);
  // "JACK Audio Connection Kit: system" for the open devices.
  std::string DescribeDevices() const;
  void LogError(const std::string& text) const;
  void ReadRangedSettings(const Korva::Serialization::IReadDataStream& stream, bool& complete);
  void ReadMIDIPorts(const Korva::Serialization::IReadDataStream& stream, bool inputs, bool& complete);
  void ReadSyncSwitches(const Korva::Serialization::IReadDataStream& stream);

  Korva::Audio::IO::IAudioSystem& m_audioSystem;
  Korva::Audio::MIDIIO::IMIDISystem& m_midiSystem;
  double m_testSignalHz = 0.0;
  Korva::Core::IMessageLog* m_log;
  CMIDITransportSync m_sync;
  Korva::Audio::Plugin::IAudioProcessor* m_processor = nullptr;
  int m_configIndex = -1;
  int m_subSystemIndex = -1;
  std::string m_subSystemName;
  std::string m_inputDeviceName = "Input";
  std::string m_outputDeviceName = "Output";
  int m_inputDeviceIndex = -1;
  int m_outputDeviceIndex = -1;
  int m_bufferSize = 256;
  double m_sampleRate = 44100.0;
  std::vector<int> m_inputMap;
  std::vector<int> m_outputMap;
  Korva::Audio::Plugin::CMIDIActionTriggerSetting m_tapTempo;
  Korva::Audio::Plugin::CMIDICCSetting m_playControl;
  Korva::Audio::Plugin::CMIDICCSetting m_recordControl;
  Korva::Audio::Plugin::CMIDIActionTriggerSetting m_rewindControl;
  int m_midiInputsMode = kAllPorts;
  int m_midiOutputsMode = kNoPorts;
  std::vector<bool> m_midiInputActive;
  std::vector<bool> m_midiOutputActive;
  std::string m_midiInputList;
  std::string m_midiOutputList;
  // Read by the audio thread's hooks; written on the main thread.
  std::atomic<bool> m_mtcFollow{false};
  std::atomic<bool> m_clockFollow{false};
  std::atomic<bool> m_mtcSend{false};
  std::atomic<bool> m_clockSend{false};
  std::atomic<bool> m_recordOnPlay{false};
  // Set by the hooks, taken by DeliverBlockEvents.
  std::atomic<bool> m_tempoChangedInBlock{false};
  std::atomic<bool> m_playingChangedInBlock{false};
  std::atomic<bool> m_recordingChangedInBlock{false};
  // The I/O callback's drops, said in the log as they grow.
  Korva::Audio::Plugin::CDroppedMIDIReport m_inputDropsReport{"from the MIDI inputs"};
  Korva::Audio::Plugin::CDroppedMIDIReport m_outputDropsReport{"on the way to the MIDI outputs"};
  bool m_running = false;
  // The session's Start succeeded; its end is reported once.
  bool m_sessionStarted = false;
  bool m_sessionEndReported = false;
  // A session ended by itself once in this run (a device went away).
  bool m_sessionEndedInRun = false;
  std::string m_sessionEndReport;
  std::string m_missingDeviceReport;
  // The realtime pool was handed the session's work group.
  bool m_poolJoinedWorkGroup = false;
  // The devices of the open session (either may be null).
  Korva::Audio::IO::IAudioDevice* m_inputDevice = nullptr;
  Korva::Audio::IO::IAudioDevice* m_outputDevice = nullptr;
  std::vector<Korva::Audio::MIDIIO::IMIDIInputSession*> m_midiInputs;
  // Beside each input session: its port's name and the overflows said.
  std::vector<std::string> m_midiInputNames;
  std::vector<std::int64_t> m_reportedOverflows;
  std::vector<Korva::Audio::MIDIIO::IMIDIOutputSession*> m_midiOutputs;
  Korva::System::CMTEventProvider m_stateChanged;
  Korva::System::CMTEventProvider m_tempoChanged;
  Korva::System::CMTEventProvider m_timeSigChanged;
  Korva::System::CMTEventProvider m_syncSettingsChanged;
  Korva::System::CMTEventProvider m_deviceSettingsChanged;
  Korva::Core::CEventProvider m_bufferSizeChanged;
  Korva::Core::CEventProvider m_sampleRateChanged;
  Korva::Core::TCommand<CAudioMIDIEngine> m_deviceSettingsCommand{this, &CAudioMIDIEngine::NotifyDeviceSettingsChanged};
  Korva::System::IThreadInvoker* m_mainThread = nullptr;
  std::atomic<int> m_restartPending{0};
  Korva::Core::TCommand<CAudioMIDIEngine> m_restartCommand{this, &CAudioMIDIEngine::RestartDevices};
  CEngineControl m_control{*this};
  // Before the session, which calls it: destroyed after it.
  CProcessorAudioIOCallback m_callback{this};
  std::unique_ptr<Korva::Audio::IO::IAudioSession> m_session;
};
} // namespace KorvaExt::StandAlonePlugin
