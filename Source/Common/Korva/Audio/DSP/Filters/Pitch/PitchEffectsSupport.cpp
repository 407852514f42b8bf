/*
 * Small helpers for pitch effects: a mode parameter, semitone conversion, rounding and delay-line
 * upkeep.
 */
#include "Korva/Audio/DSP/Filters/Pitch/PitchEffectsSupport.h"

#include "Korva/DataModel/Objects/Text/CEnumToText.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::DSP::Filters {

DataModel::Objects::CParamInfo* NewPitchModeParam(double defaultValue)
{
  return new DataModel::Objects::CParamInfo(DataModel::Objects::kInteger, "Mode", "", "",
                                            new DataModel::Objects::CEnumToText("Fast;Regular;Smooth", 0, false), 0.0,
                                            2.0, defaultValue);
}

double RateOfSemitones(double semitones)
{
  // The change in delay per sample that reads a line at the transposed speed: +12 gives -1, 0
  // gives 0 and -12 gives 0.5.
  return 1.0 - std::exp2(semitones / 12.0);
}

int RoundHalfAway(double value)
{
  // The cast truncates towards zero, so negatives need -0.5: -2.5 becomes -3.
  return static_cast<int>(value >= 0.0 ? value + 0.5 : value - 0.5);
}

int PitchDelayLineSize(double sampleRate, double seconds)
{
  return 3 * static_cast<int>(seconds * sampleRate + 0.5) + 1;
}

void ClearDelayLines(Core::Array<Core::TCircularBuffer<double>>& lines)
{
  for (Core::TCircularBuffer<double>& line : lines)
  {
    // Sizes stay; only contents and position are reset.
    std::fill(line.GetData(), line.GetData() + line.GetSize(), 0.0);
    line.SetPosition(0);
  }
}

} // namespace Korva::Audio::DSP::Filters
