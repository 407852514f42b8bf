/*
 * Keeps samples and beats side by side as the transport moves and derives seconds, quarter notes
 * and the bar start from them on request.
 */
#include "KorvaExt/StandAlonePlugin/Engine/CTransportInfo.h"

namespace KorvaExt::StandAlonePlugin {
double CTransportInfo::GetTimeInSeconds() const
{
  return sampleRate > 0.0 ? static_cast<double>(samplePosition) / sampleRate : 0.0;
}

double CTransportInfo::GetQuarterNotePosition() const
{
  if (tempo <= 0.0)
    return 0.0;
  if (denominator <= 0)
    return beatPosition;
  // In 6/8, beat 3 lies at 3 * 4 / 8 = 1.5 quarter notes.
  return beatPosition * 4.0 / denominator;
}

double CTransportInfo::GetBarStartPosition() const
{
  if (tempo == 0.0 || numerator == 0 || denominator == 0)
    return 0.0;
  const auto beats = static_cast<int64_t>(beatPosition);
  // In 4/4 at beat 6.5, beats is 6 and 6 - 6 % 4 = 4, so the bar starts at quarter note 4.
  return static_cast<double>(beats - beats % numerator) * 4.0 / denominator;
}

double CTransportInfo::BeatsOfFrames(double frames) const
{
  return sampleRate != 0.0 ? frames * tempo / (sampleRate * 60.0) : 0.0;
}

void CTransportInfo::Advance(int frames)
{
  if (!playing)
    return;
  samplePosition += frames;
  beatPosition += BeatsOfFrames(frames);
}

void CTransportInfo::Locate(int64_t position)
{
  samplePosition = position;
  if (sampleRate != 0.0)
    beatPosition = BeatsOfFrames(static_cast<double>(position));
  else if (position == 0)
    beatPosition = 0.0;
}

void CTransportInfo::ChangeSampleRate(double rate)
{
  if (rate == sampleRate)
    return;
  // The beats stay, as they don't depend on the rate; sample 44100 at 44100 Hz becomes 48000 at
  // 48000 Hz.
  if (rate != 0.0 && sampleRate != 0.0)
    samplePosition = static_cast<int64_t>(static_cast<double>(samplePosition) * rate / sampleRate);
  if (rate != 0.0)
    sampleRate = rate;
}
} // namespace KorvaExt::StandAlonePlugin
