#pragma once

#include "Korva/Core/Buffers/Array.h"
#include "Korva/Core/Buffers/TCircularBuffer.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"

namespace Korva::Audio::DSP::Filters {

// What the pitch-shifting effects share.

// "Mode" ("Fast;Regular;Smooth") with the given default.
DataModel::Objects::CParamInfo* NewPitchModeParam(double defaultValue);

// The engine's delay change per sample for a transposition in semitones.
double RateOfSemitones(double semitones);

// Halves away from zero.
int RoundHalfAway(double value);

// The samples a delay line needs for the longest window of an effect whose
// voices run at up to seconds x sample rate per lookahead period: three
// taps' worth and one more (the line rounds up to a power of two).
int PitchDelayLineSize(double sampleRate, double seconds);

// The dry signal's delay lines: x goes in, the sample delay samples older
// comes out (x itself for 0). The line holds more than delay samples.
inline double DelayThrough(Core::TCircularBuffer<double>& line, double x, int delay)
{
  const int index = (line.GetPosition() + 1) & line.GetMask();
  line.SetPosition(index);
  line.GetData()[index] = x;
  return line.At(index - delay);
}

// Silence in every line, write positions back at 0.
void ClearDelayLines(Core::Array<Core::TCircularBuffer<double>>& lines);

} // namespace Korva::Audio::DSP::Filters
