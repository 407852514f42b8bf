/*
 * Hands requests on to the engine and answers queries from the engine's own state; no setting is
 * copied here, so the two cannot drift apart. Running state, sync switches, MIDI controls, tempo
 * and time signature go through the engine, which also provides their events. Playing, recording
 * and position go straight to the I/O callback, so the playing and recording events are fired from
 * here: by the setters for requests, and by NotifyBlockChanges for what incoming MIDI has already
 * changed in the transport.
 */
#include "KorvaExt/StandAlonePlugin/Engine/CEngineControl.h"

#include "KorvaExt/StandAlonePlugin/Engine/CAudioMIDIEngine.h"

namespace KorvaExt::StandAlonePlugin {
void CEngineControl::SetRunning(bool running)
{
  if (running)
    m_engine.StartProcessing();
  else
    m_engine.StopProcessing();
}

bool CEngineControl::IsRunning() const
{
  return m_engine.IsRunning();
}

Korva::Core::IEventProvider& CEngineControl::GetStateChangedEvent()
{
  return m_engine.GetStateChangedEvent();
}

Korva::Audio::Plugin::IMIDICCSetting& CEngineControl::GetPlayControlSetting()
{
  return m_engine.GetPlayControlSetting();
}

Korva::Audio::Plugin::IMIDICCSetting& CEngineControl::GetRecordControlSetting()
{
  return m_engine.GetRecordControlSetting();
}

Korva::Audio::Plugin::IMIDIActionTriggerSetting& CEngineControl::GetRewindControlSetting()
{
  return m_engine.GetRewindControlSetting();
}

Korva::Audio::Plugin::IMIDIActionTriggerSetting& CEngineControl::GetTapTempoSetting()
{
  return m_engine.GetTapTempoSetting();
}

void CEngineControl::SetMTCSync(bool follow)
{
  m_engine.SetMTCSync(follow);
}

bool CEngineControl::IsMTCSync() const
{
  return m_engine.IsMTCSync();
}

void CEngineControl::SetMIDIClockSync(bool follow)
{
  m_engine.SetMIDIClockSync(follow);
}

bool CEngineControl::IsMIDIClockSync() const
{
  return m_engine.IsMIDIClockSync();
}

void CEngineControl::SetMTCOutput(bool send)
{
  m_engine.SetMTCOutput(send);
}

bool CEngineControl::IsMTCOutput() const
{
  return m_engine.IsMTCOutput();
}

void CEngineControl::SetMIDIClockOutput(bool send)
{
  m_engine.SetMIDIClockOutput(send);
}

bool CEngineControl::IsMIDIClockOutput() const
{
  return m_engine.IsMIDIClockOutput();
}

Korva::Core::IEventProvider& CEngineControl::GetSyncSettingsChangedEvent()
{
  return m_engine.GetSyncSettingsChangedEvent();
}

bool CEngineControl::IsPlaying() const
{
  return m_engine.GetIOCallback().GetTransport().playing;
}

void CEngineControl::SetPlaying(bool playing)
{
  // The callback's answer is taken as the state before the call: equal to the request means
  // nothing changed, so neither the recording nor an event is touched.
  if (m_engine.GetIOCallback().SetPlaying(playing) == playing)
    return;
  // Recording follows in both directions, starting and stopping with playback. It is switched
  // before the playing event fires, so a listener to that event already finds both states settled.
  if (m_engine.IsRecordOnPlay())
    SetRecording(playing);
  m_playingChanged.Notify();
}

bool CEngineControl::IsRecording() const
{
  return m_engine.GetIOCallback().GetTransport().recording;
}

void CEngineControl::SetRecording(bool recording)
{
  // As in SetPlaying, an answer that differs from the request means the state really changed; a
  // repeated request stays silent.
  if (m_engine.GetIOCallback().SetRecording(recording) != recording)
    m_recordingChanged.Notify();
}

int64_t CEngineControl::GetPosition() const
{
  return m_engine.GetIOCallback().GetTransport().samplePosition;
}

void CEngineControl::SetPosition(int64_t position)
{
  m_engine.GetIOCallback().SetPosition(position);
}

double CEngineControl::GetTempo() const
{
  return m_engine.GetIOCallback().GetTransport().tempo;
}

void CEngineControl::SetTempo(double tempo)
{
  m_engine.SetTempo(tempo);
}

Korva::Core::IEventProvider& CEngineControl::GetTempoChangedEvent()
{
  return m_engine.GetTempoChangedEvent();
}

int CEngineControl::GetTimeSigTop() const
{
  return m_engine.GetIOCallback().GetTransport().numerator;
}

void CEngineControl::SetTimeSigTop(int top)
{
  // The engine takes both halves together, so the other one is read back from the transport:
  // setting the top to 6 in 3/4 gives 6/4.
  m_engine.SetTimeSignature(top, GetTimeSigBottom());
}

int CEngineControl::GetTimeSigBottom() const
{
  return m_engine.GetIOCallback().GetTransport().denominator;
}

void CEngineControl::SetTimeSigBottom(int bottom)
{
  m_engine.SetTimeSignature(GetTimeSigTop(), bottom);
}

Korva::Core::IEventProvider& CEngineControl::GetTimeSigChangedEvent()
{
  return m_engine.GetTimeSigChangedEvent();
}

bool CEngineControl::IsRecordOnPlay() const
{
  return m_engine.IsRecordOnPlay();
}

void CEngineControl::SetRecordOnPlay(bool recordOnPlay)
{
  // Compared first, so that the event marks real changes; it fires after the engine holds the new
  // value.
  if (recordOnPlay == m_engine.IsRecordOnPlay())
    return;
  m_engine.SetRecordOnPlay(recordOnPlay);
  m_recordOnPlayChanged.Notify();
}

void CEngineControl::NotifyBlockChanges(bool playing, bool recording)
{
  // Only announces, because the transport already holds the new values. Recording comes before
  // playing, the same order as in SetPlaying.
  if (recording)
    m_recordingChanged.Notify();
  if (playing)
    m_playingChanged.Notify();
}
} // namespace KorvaExt::StandAlonePlugin
