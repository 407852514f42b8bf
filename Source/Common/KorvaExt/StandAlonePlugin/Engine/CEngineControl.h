#pragma once

#include "Korva/Audio/Plugin/Processing/IAudioEngineControl.h"
#include "Korva/Audio/Plugin/Processing/ITransportControl.h"
#include "Korva/System/Invokers/CMTEventProvider.h"

namespace KorvaExt::StandAlonePlugin {
class CAudioMIDIEngine;

// The engine's control as the plug-in's model sees it: running state, the
// MIDI transport controls, the sync switches and the transport. A member of
// the engine; main thread. The transport's playing, recording and position
// are written under the I/O callback's lock; the events fire after it.
class CEngineControl : public virtual Korva::Audio::Plugin::IAudioEngineControl,
                       public virtual Korva::Audio::Plugin::ITransportControl
{
public:
  explicit CEngineControl(CAudioMIDIEngine& engine) : m_engine(engine) {}
  CEngineControl(const CEngineControl&) = delete;
  CEngineControl& operator=(const CEngineControl&) = delete;
  ~CEngineControl() override = default;

  // IAudioEngineControl
  void SetRunning(bool running) override;
  bool IsRunning() const override;
  Korva::Core::IEventProvider& GetStateChangedEvent() override;
  Korva::Audio::Plugin::ITransportControl& GetTransportControl() override { return *this; }
  Korva::Audio::Plugin::IMIDICCSetting& GetPlayControlSetting() override;
  Korva::Audio::Plugin::IMIDICCSetting& GetRecordControlSetting() override;
  Korva::Audio::Plugin::IMIDIActionTriggerSetting& GetRewindControlSetting() override;
  Korva::Audio::Plugin::IMIDIActionTriggerSetting& GetTapTempoSetting() override;
  void SetMTCSync(bool follow) override;
  bool IsMTCSync() const override;
  void SetMIDIClockSync(bool follow) override;
  bool IsMIDIClockSync() const override;
  void SetMTCOutput(bool send) override;
  bool IsMTCOutput() const override;
  void SetMIDIClockOutput(bool send) override;
  bool IsMIDIClockOutput() const override;
  Korva::Core::IEventProvider& GetSyncSettingsChangedEvent() override;

  // ITransportControl
  bool IsPlaying() const override;
  void SetPlaying(bool playing) override;
  Korva::Core::IEventProvider& GetPlayingChangedEvent() override { return m_playingChanged; }
  bool IsRecording() const override;
  void SetRecording(bool recording) override;
  Korva::Core::IEventProvider& GetRecordingChangedEvent() override { return m_recordingChanged; }
  int64_t GetPosition() const override;
  void SetPosition(int64_t position) override;
  double GetTempo() const override;
  void SetTempo(double tempo) override;
  Korva::Core::IEventProvider& GetTempoChangedEvent() override;
  int GetTimeSigTop() const override;
  void SetTimeSigTop(int top) override;
  int GetTimeSigBottom() const override;
  void SetTimeSigBottom(int bottom) override;
  Korva::Core::IEventProvider& GetTimeSigChangedEvent() override;
  bool IsRecordOnPlay() const override;
  void SetRecordOnPlay(bool recordOnPlay) override;
  Korva::Core::IEventProvider& GetRecordOnPlayChangedEvent() override { return m_recordOnPlayChanged; }

  // What a block of MIDI changed, announced on the main thread.
  void NotifyBlockChanges(bool playing, bool recording);

private:
  CAudioMIDIEngine& m_engine;
  Korva::System::CMTEventProvider m_playingChanged;
  Korva::System::CMTEventProvider m_recordingChanged;
  Korva::System::CMTEventProvider m_recordOnPlayChanged;
};
} // namespace KorvaExt::StandAlonePlugin
