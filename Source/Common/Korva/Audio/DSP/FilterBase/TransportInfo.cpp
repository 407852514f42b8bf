/*
 * Presents a transport at another point in time without changing it. CTransportInfoAdapter adds a
 * sample offset and answers neutral values without a source; COversampledTransportInfo subtracts a
 * latency, scales sample positions and always reads its source. Both convert the shift to seconds
 * first and from there to quarter notes.
 */
#include "Korva/Audio/DSP/FilterBase/COversampledTransportInfo.h"
#include "Korva/Audio/DSP/FilterBase/CTransportInfoAdapter.h"

#include <cmath>

namespace Korva::Audio::DSP {

void CTransportInfoAdapter::SetOffset(int64_t samples, double sampleRate)
{
  m_offsetInSamples = samples;
  m_offsetInSeconds = sampleRate != 0.0 ? static_cast<double>(samples) / sampleRate : 0.0;
}

double CTransportInfoAdapter::GetTempo() const
{
  return m_source != nullptr ? m_source->GetTempo() : 0.0;
}

int CTransportInfoAdapter::GetTimeSignatureNumerator() const
{
  return m_source != nullptr ? m_source->GetTimeSignatureNumerator() : 0;
}

int CTransportInfoAdapter::GetTimeSignatureDenominator() const
{
  return m_source != nullptr ? m_source->GetTimeSignatureDenominator() : 0;
}

bool CTransportInfoAdapter::IsPlaying() const
{
  return m_source != nullptr && m_source->IsPlaying();
}

bool CTransportInfoAdapter::IsLooping() const
{
  return m_source != nullptr && m_source->IsLooping();
}

bool CTransportInfoAdapter::IsRecording() const
{
  return m_source != nullptr && m_source->IsRecording();
}

int64_t CTransportInfoAdapter::GetSamplePosition() const
{
  // Without a source the offset alone is the position, unlike the musical positions, which then
  // read 0.0.
  return (m_source != nullptr ? m_source->GetSamplePosition() : 0) + m_offsetInSamples;
}

double CTransportInfoAdapter::GetTimeInSeconds() const
{
  return (m_source != nullptr ? m_source->GetTimeInSeconds() : 0.0) + m_offsetInSeconds;
}

double CTransportInfoAdapter::GetQuarterNotePosition() const
{
  if (m_source == nullptr)
    return 0.0;
  const double rate = MIDI::GetQuarterNoteRate(*m_source);
  const double position = m_source->GetQuarterNotePosition();
  // The rate serves as quarter notes per second: at 2 per second, an offset of 0.25 seconds adds
  // 0.5. A rate of 0 leaves the position unshifted.
  return rate != 0.0 ? position + rate * m_offsetInSeconds : position;
}

double CTransportInfoAdapter::GetBarStartPosition() const
{
  if (m_source == nullptr)
    return 0.0;
  const double sourceBarStart = m_source->GetBarStartPosition();
  const int numerator = m_source->GetTimeSignatureNumerator();
  const int denominator = m_source->GetTimeSignatureDenominator();
  if (numerator < 1 || denominator < 1)
    return sourceBarStart;
  // Whole bars between the source's bar start and the shifted position.
  const double barLength = numerator * 4.0 / denominator;
  // Rounding down also handles shifts back across a bar line: in 3/4 a bar is 3.0 long, so with a
  // source bar start of 12 and a shifted position of 11.5 the result is -1 bar, and the bar starts
  // at 9.
  const double bars = std::floor((GetQuarterNotePosition() - sourceBarStart) / barLength);
  // Infinite or NaN positions fall back to the source's own bar start.
  if (!std::isfinite(bars))
    return sourceBarStart;
  return sourceBarStart + bars * barLength;
}

double CTransportInfoAdapter::GetLoopStart() const
{
  return m_source != nullptr ? m_source->GetLoopStart() : 0.0;
}

double CTransportInfoAdapter::GetLoopEnd() const
{
  return m_source != nullptr ? m_source->GetLoopEnd() : 0.0;
}

int CTransportInfoAdapter::GetSMPTEFrameRate() const
{
  return m_source != nullptr ? m_source->GetSMPTEFrameRate() : 0;
}

double CTransportInfoAdapter::GetSMPTEOffset() const
{
  if (m_source == nullptr)
    return 0.0;
  // Frames per second times seconds gives frames: 25 times 0.04 adds 1.
  return m_source->GetSMPTEOffset() + GetSMPTEFrameRate() * m_offsetInSeconds;
}

double COversampledTransportInfo::GetLatencyInSeconds() const
{
  return m_baseSampleRate != 0.0 ? m_latency / m_baseSampleRate : 0.0;
}

int64_t COversampledTransportInfo::GetSamplePosition() const
{
  // The latency counts base-rate samples, so it comes off before scaling: (1000 - 10.5) * 4 is
  // 3958. Near the start the result can be negative.
  return static_cast<int64_t>(std::round((static_cast<double>(m_source->GetSamplePosition()) - m_latency) * m_ratio));
}

double COversampledTransportInfo::GetTimeInSeconds() const
{
  return m_source->GetTimeInSeconds() - GetLatencyInSeconds();
}

double COversampledTransportInfo::GetQuarterNotePosition() const
{
  const double rate = MIDI::GetQuarterNoteRate(*m_source);
  const double position = m_source->GetQuarterNotePosition();
  return rate != 0.0 ? position - rate * GetLatencyInSeconds() : position;
}

} // namespace Korva::Audio::DSP
