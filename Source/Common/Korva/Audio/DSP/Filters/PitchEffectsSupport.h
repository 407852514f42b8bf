#pragma once

#include "Korva/DataModel/Objects/CParamInfo.h"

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

} // namespace Korva::Audio::DSP::Filters
