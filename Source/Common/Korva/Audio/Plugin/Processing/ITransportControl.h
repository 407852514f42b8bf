#pragma once

#include <cstdint>

#include "Korva/Core/Events/IEventProvider.h"

namespace Korva::Audio::Plugin {
// A transport a plug-in's model may drive (the standalone program's own):
// play, record, position, tempo and time signature, each with its event.
// Main thread; the getters answer the current values without waiting.
class ITransportControl
{
public:
  virtual bool IsPlaying() const = 0;
  virtual void SetPlaying(bool playing) = 0;
  virtual Core::IEventProvider& GetPlayingChangedEvent() = 0;
  virtual bool IsRecording() const = 0;
  virtual void SetRecording(bool recording) = 0;
  virtual Core::IEventProvider& GetRecordingChangedEvent() = 0;
  // Samples since position 0.
  virtual int64_t GetPosition() const = 0;
  virtual void SetPosition(int64_t position) = 0;
  virtual double GetTempo() const = 0;
  // Notifies also when the value is unchanged.
  virtual void SetTempo(double tempo) = 0;
  virtual Core::IEventProvider& GetTempoChangedEvent() = 0;
  virtual int GetTimeSigTop() const = 0;
  virtual void SetTimeSigTop(int top) = 0;
  virtual int GetTimeSigBottom() const = 0;
  virtual void SetTimeSigBottom(int bottom) = 0;
  virtual Core::IEventProvider& GetTimeSigChangedEvent() = 0;
  // Recording follows playing while set.
  virtual bool IsRecordOnPlay() const = 0;
  virtual void SetRecordOnPlay(bool recordOnPlay) = 0;
  virtual Core::IEventProvider& GetRecordOnPlayChangedEvent() = 0;
  virtual ~ITransportControl() = default;
};
} // namespace Korva::Audio::Plugin
