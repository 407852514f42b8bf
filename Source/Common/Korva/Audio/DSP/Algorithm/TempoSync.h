#pragma once

namespace Korva::Audio::MIDI {
class ITransportInfo;
} // namespace Korva::Audio::MIDI

namespace Korva::Audio::DSP::Algorithm {

// The note values that tempo-synced effects offer, as an enumeration text
// (values 0 to 23).
inline constexpr const char kSyncNoteValues[] =
    "1/64T;1/64;1/32T;1/64 dot;1/32;1/16T;1/32 dot;1/16;1/8T;1/16 dot;1/8;1/4T;1/8 dot;1/4;1/2T;1/4 dot;1/2;1/1T;"
    "1/2 Dot;1/1;1/1 Dot;2x;3x;4x";
inline constexpr int kSyncNoteValuesCount = 24;
inline constexpr int kSyncQuarterNoteIndex = 13;

// Oscillator cycles per quarter note for each note value; entry 24 repeats
// entry 23 so that interpolating at 23 stays inside the table.
extern const double SyncRateCyclesPerBeat[kSyncNoteValuesCount + 1];

// The table read at a note value with linear interpolation. Values outside
// 0..23 (chained parameters may carry any value) are clamped first.
double SyncCyclesPerBeatAt(double noteValue);
// The entry of the rounded note value (halves up), clamped to 0..23.
double SyncCyclesPerBeatRounded(double noteValue);
// The length of a note value in quarter notes, from the integer part of the
// value, clamped to 0..23.
double SyncQuarterNotesOf(double noteValue);

// Quarter notes per second of the host's tempo. The transport's tempo
// counts quarter notes whatever the time signature, so the same note value
// lasts the same time in 4/4 and in 6/8. 0 for a tempo that is not a
// positive finite number.
double GetSyncBeatsPerSecond(const MIDI::ITransportInfo& transport);

// The lock of an oscillator onto the song position: where the oscillator
// should be (target) and the smoothed correction in use (current), both in
// audio samples.
struct TempoSyncState
{
  double targetOffset = 0.0;
  double currentOffset = 0.0;
  double smoothing = 0.0;
  double beatsPerSecond = 0.0;

  // One smoothing step toward the target; flushed near 0.
  void Smooth();
};

// Once per block, before the sample loop. Stores the tempo, rescales and
// wraps the correction on a tempo change and, while the transport plays,
// sets the target so that the oscillator's cycle (cyclePosition, samples
// into its cycle) meets the song position, never more than half a period
// from the previous target. True when the tempo changed (the caller
// recomputes its increments). Without a transport nothing changes.
bool UpdateTempoSync(TempoSyncState& state, const MIDI::ITransportInfo* transport, double sampleRate,
                     double cyclePosition, double cyclesPerBeat);

} // namespace Korva::Audio::DSP::Algorithm
