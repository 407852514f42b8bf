/*
 * Scales beats per minute by 4 / (60 x denominator): 120 eighths give 1, and a denominator below 1
 * counts quarters.
 */
#include "Korva/Audio/MIDI/ITransportInfo.h"

namespace Korva::Audio::MIDI {

double GetQuarterNoteRate(const ITransportInfo& transport)
{
  const int denominator = transport.GetTimeSignatureDenominator();
  const double tempo = transport.GetTempo();
  if (denominator >= 1)
    return tempo * 0.06666666666666667 / denominator;
  return tempo * 0.016666666666666666;
}

} // namespace Korva::Audio::MIDI
