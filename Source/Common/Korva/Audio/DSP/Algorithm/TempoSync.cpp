/*
 * Turns note values and the host tempo into oscillator rates, and steers an oscillator toward the
 * song position. UpdateTempoSync sets the target offset from the transport once per block, and
 * Smooth moves the offset in use toward it.
 */
#include "Korva/Audio/DSP/Algorithm/TempoSync.h"

#include "Korva/Audio/DSP/Streams/FlushTiny.h"
#include "Korva/Audio/MIDI/ITransportInfo.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::DSP::Algorithm {

const double SyncRateCyclesPerBeat[kSyncNoteValuesCount + 1] = {
    24.0,       16.0,       12.0,       32.0 / 3.0, 8.0,  6.0,       16.0 / 3.0, 4.0,        3.0,
    8.0 / 3.0,  2.0,        3.0 / 2.0,  4.0 / 3.0,  1.0,  3.0 / 4.0, 2.0 / 3.0,  1.0 / 2.0,  3.0 / 8.0,
    1.0 / 3.0,  1.0 / 4.0,  1.0 / 6.0,  1.0 / 8.0,  1.0 / 12.0, 1.0 / 16.0, 1.0 / 16.0};

namespace {

constexpr double kLastNoteValue = kSyncNoteValuesCount - 1;

double ClampNoteValue(double noteValue)
{
  // NaN compares false everywhere and lands on the quarter note.
  if (!(noteValue >= 0.0))
    return noteValue < 0.0 ? 0.0 : static_cast<double>(kSyncQuarterNoteIndex);
  return std::min(noteValue, kLastNoteValue);
}

} // namespace

double SyncCyclesPerBeatAt(double noteValue)
{
  const double value = ClampNoteValue(noteValue);
  const int index = static_cast<int>(value);
  // 13.5 gives 1 + (0.75 - 1) * 0.5 = 0.875 cycles.
  return SyncRateCyclesPerBeat[index] + (SyncRateCyclesPerBeat[index + 1] - SyncRateCyclesPerBeat[index]) * (value - index);
}

double SyncCyclesPerBeatRounded(double noteValue)
{
  const double value = ClampNoteValue(noteValue);
  return SyncRateCyclesPerBeat[std::min(static_cast<int>(value + 0.5), kSyncNoteValuesCount - 1)];
}

double SyncQuarterNotesOf(double noteValue)
{
  // Truncates instead of interpolating: 10.9 reads entry 10, 2 cycles, so 0.5 quarter notes.
  return 1.0 / SyncRateCyclesPerBeat[static_cast<int>(ClampNoteValue(noteValue))];
}

double GetSyncBeatsPerSecond(const MIDI::ITransportInfo& transport)
{
  const double tempo = transport.GetTempo();
  return std::isfinite(tempo) && tempo > 0.0 ? tempo / 60.0 : 0.0;
}

void TempoSyncState::Smooth()
{
  currentOffset = FlushTiny(currentOffset + (targetOffset - currentOffset) * smoothing);
}

bool UpdateTempoSync(TempoSyncState& state, const MIDI::ITransportInfo* transport, double sampleRate,
                     double cyclePosition, double cyclesPerBeat)
{
  if (transport == nullptr)
    return false;
  const double beatsPerSecond = GetSyncBeatsPerSecond(*transport);
  const double previous = state.beatsPerSecond;
  const bool changed = beatsPerSecond != previous;
  // Keeps the correction the same fraction of a beat: from 120 to 60 BPM, 100 samples become 200.
  // After a tempo of 0 it restarts from 0.
  if (beatsPerSecond != 0.0 && changed)
    state.currentOffset = state.currentOffset * previous / beatsPerSecond;
  // Stored before the early return, so a tempo change is reported once even while the transport is
  // stopped.
  state.beatsPerSecond = beatsPerSecond;
  const double rate = cyclesPerBeat * beatsPerSecond;
  const double period = rate != 0.0 ? sampleRate / rate : 0.0;
  if (rate != 0.0 && changed)
    state.currentOffset = std::fmod(state.currentOffset, period);
  // When stopped, the previous target stays in force.
  if (!transport->IsPlaying() || rate <= 0.0 || !(period > 0.0))
    return changed;
  const double song = std::fmod(transport->GetQuarterNotePosition() * sampleRate / beatsPerSecond, period);
  const double oscillator = std::fmod(cyclePosition, period);
  double difference = song - oscillator;
  // Picks the equivalent offset nearest the previous target, so smoothing takes the short way
  // round. With period 100, target 45 and difference -48, the gap is 93, so the difference becomes
  // 52, only 7 away.
  if (std::fabs(difference - state.targetOffset) > period * 0.5)
    difference += difference > state.targetOffset ? -period : period;
  state.targetOffset = difference;
  return changed;
}

} // namespace Korva::Audio::DSP::Algorithm
