/*
 * Answers the core's questions about one block's transport directly from the host's process
 * context, caching nothing. Flagged fields are read only after Has, which is false for a null
 * context too; sample position and seconds test the pointer themselves. A 0 can therefore mean
 * unknown as well as a real zero.
 */
#include "KorvaExt/VST3Plugin/CVST3TransportInfo.h"

namespace KorvaExt::VST3Plugin {
using Steinberg::Vst::ProcessContext;

double CVST3TransportInfo::GetTempo() const
{
  return Has(ProcessContext::kTempoValid) ? m_context->tempo : 0.0;
}

int CVST3TransportInfo::GetTimeSignatureNumerator() const
{
  return Has(ProcessContext::kTimeSigValid) ? m_context->timeSigNumerator : 0;
}

int CVST3TransportInfo::GetTimeSignatureDenominator() const
{
  return Has(ProcessContext::kTimeSigValid) ? m_context->timeSigDenominator : 0;
}

int64_t CVST3TransportInfo::GetSamplePosition() const
{
  // Needs no flag: VST3 defines this field as valid in every context.
  return m_context != nullptr ? m_context->projectTimeSamples : 0;
}

double CVST3TransportInfo::GetTimeInSeconds() const
{
  // A zero rate would make the division infinite or NaN. At 48000 Hz, sample 96000 gives 2.0
  // seconds.
  if (m_context == nullptr || m_context->sampleRate == 0.0)
    return 0.0;
  return static_cast<double>(m_context->projectTimeSamples) / m_context->sampleRate;
}

double CVST3TransportInfo::GetQuarterNotePosition() const
{
  return Has(ProcessContext::kProjectTimeMusicValid) ? m_context->projectTimeMusic : 0.0;
}

double CVST3TransportInfo::GetBarStartPosition() const
{
  return Has(ProcessContext::kBarPositionValid) ? m_context->barPositionMusic : 0.0;
}

double CVST3TransportInfo::GetLoopStart() const
{
  return Has(ProcessContext::kCycleValid) ? m_context->cycleStartMusic : 0.0;
}

double CVST3TransportInfo::GetLoopEnd() const
{
  return Has(ProcessContext::kCycleValid) ? m_context->cycleEndMusic : 0.0;
}

int CVST3TransportInfo::GetSMPTEFrameRate() const
{
  if (!Has(ProcessContext::kSmpteValid))
    return 0;
  const bool drop = (m_context->frameRate.flags & Steinberg::Vst::FrameRate::kDropRate) != 0;
  switch (m_context->frameRate.framesPerSecond)
  {
  case 24:
    return 1;
  case 25:
    return 2;
  case 30:
    // Only 30 looks at the drop flag; a rate not listed answers 0, as missing SMPTE does.
    return drop ? 6 : 5;
  case 60:
    return 10;
  default:
    return 0;
  }
}

double CVST3TransportInfo::GetSMPTEOffset() const
{
  // VST3 counts 80 subframes to a frame, so 40 becomes 0.5 frames.
  return Has(ProcessContext::kSmpteValid) ? m_context->smpteOffsetSubframes * 0.0125 : 0.0;
}
} // namespace KorvaExt::VST3Plugin
