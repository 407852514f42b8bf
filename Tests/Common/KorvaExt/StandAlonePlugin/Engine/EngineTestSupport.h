/*
 * Gives engine tests small fakes for audio and MIDI sessions, plus helpers that make their input
 * data. The audio session only reports fixed numbers and never calls back, so a test has to drive
 * the I/O callback itself. On the MIDI side, a test pushes events into the input's queue for the
 * reader to drain, and looks up what was sent in the output's recording. The output guards its
 * recording with a mutex.
 */
#pragma once

#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/IO/Devices/IAudioSession.h"
#include "Korva/Audio/IO/MIDIDevices/IMIDIInputSession.h"
#include "Korva/Audio/IO/MIDIDevices/IMIDIOutputSession.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"

namespace Korva::Testing {
// A session that only answers the values the I/O callback prepares for.
class CPreparedSession : public Audio::IO::IAudioSession
{
public:
  CPreparedSession(double rate, int bufferSize, int inputs, int outputs)
      : m_rate(rate), m_bufferSize(bufferSize), m_inputs(inputs), m_outputs(outputs)
  {}
  double GetTime() const override { return 0.0; }
  int GetInputsCount() const override { return m_inputs; }
  int GetOutputsCount() const override { return m_outputs; }
  // The callback is dropped, and Start below reports success without running anything, so
  // IsRunning stays false even after a start.
  void SetIOCallback(Audio::IO::IAudioIOCallback*) override {}
  void SetEventsCallback(Audio::IO::IAudioSessionEventsCallback*) override {}
  bool Start() override { return true; }
  bool Stop() override { return true; }
  bool Abort() override { return true; }
  bool IsRunning() const override { return false; }
  double GetSampleRate() const override { return m_rate; }
  double GetInputLatency() const override { return 0.0; }
  double GetOutputLatency() const override { return 0.0; }
  int GetBufferSize() const override { return m_bufferSize; }
  // Points at a member, so the result is never null but is valid only as long as the session.
  const System::CWorkGroupRef* GetWorkGroup() const override { return &m_group; }

private:
  double m_rate;
  int m_bufferSize;
  int m_inputs;
  int m_outputs;
  System::CWorkGroupRef m_group;
};

// A MIDI input whose pending events the test queues, times in seconds.
class CFakeMIDIInput : public Audio::MIDIIO::IMIDIInputSession
{
public:
  double GetTime() const override { return 0.0; }
  bool Poll() override { return !pending.empty(); }
  // Single reads deliver nothing, even while Poll returns true; queued events come out through
  // ReadEvents alone.
  bool ReadEvent(Audio::MIDI::IMIDIEvent&) override { return false; }
  int ReadEvents(Containers::IVector<Audio::MIDI::IMIDIEvent>& events) override
  {
    int count = 0;
    // The vector's count is its capacity and is not changed here, so only the returned number of
    // slots is valid. With 5 events pending and 3 slots, the first call returns 3 and the next one
    // 2.
    for (; count < events.GetCount() && !pending.empty(); ++count)
    {
      const Audio::MIDI::CMIDIEvent& next = pending.front();
      Audio::MIDI::IMIDIEvent& slot = *events.GetAt(count);
      slot.SetSize(next.GetSize());
      std::memcpy(slot.GetWritableData(), next.GetData(), 4);
      slot.SetTime(next.GetTime());
      slot.SetPort(next.GetPort());
      // Popped last, because next refers to the front element until then.
      pending.pop_front();
    }
    return count;
  }
  std::int64_t GetOverflowCount() const override { return overflows.load(); }
  std::deque<Audio::MIDI::CMIDIEvent> pending;
  std::atomic<std::int64_t> overflows{0};
};

// A MIDI output that records what it was sent.
class CRecordingMIDIOutput : public Audio::MIDIIO::IMIDIOutputSession
{
public:
  // With room reserved for 64 events, the vector itself does not reallocate before the 65th.
  explicit CRecordingMIDIOutput(bool realtimeSafe) : m_realtimeSafe(realtimeSafe) { sent.reserve(64); }
  double GetTime() const override { return 0.0; }
  bool AddEvent(const Audio::MIDI::IConstMIDIEvent& event) override
  {
    std::lock_guard<std::mutex> guard(lock);
    sent.emplace_back(event);
    return true;
  }
  bool AddEvents(const Containers::IConstVector<Audio::MIDI::IConstMIDIEvent>& events) override
  {
    std::lock_guard<std::mutex> guard(lock);
    for (int index = 0; index < events.GetCount(); ++index)
      sent.emplace_back(*events.GetAt(index));
    return true;
  }
  bool IsRealtimeSafe() const override { return m_realtimeSafe; }
  std::vector<Audio::MIDI::CMIDIEvent> Take()
  {
    std::lock_guard<std::mutex> guard(lock);
    // Returns a copy and leaves the recording as it is, so a later call returns the same events
    // again, followed by newer ones.
    return sent;
  }
  std::mutex lock;
  std::vector<Audio::MIDI::CMIDIEvent> sent;

private:
  bool m_realtimeSafe;
};

inline Audio::MIDI::CMIDIEvent MakeNote(int note, double time)
{
  Audio::MIDI::CMIDIEvent event;
  // A note-on status byte for the first MIDI channel; the two data bytes after it are the note,
  // which should be 0 to 127, and the velocity.
  event.GetWritableData()[0] = 0x90;
  event.GetWritableData()[1] = static_cast<uint8_t>(note);
  event.GetWritableData()[2] = 100;
  event.SetTime(time);
  return event;
}

// Session-side channels of the given length, each filled with a value.
inline void FillStreams(Audio::DSP::CDynamicAudioStreams& streams, int count, int frames, float first, float step)
{
  streams.SetSize(count);
  for (int channel = 0; channel < count; ++channel)
  {
    streams.GetItem(channel).SetSize(frames);
    float* data = streams.GetItem(channel).GetWriteData();
    // The value is constant over a channel's frames and differs between channels: first 0.5 and
    // step 0.25 give 0.5, 0.75 and 1.0 for channels 0 to 2.
    for (int frame = 0; frame < frames; ++frame)
      data[frame] = first + step * channel;
  }
}
} // namespace Korva::Testing
