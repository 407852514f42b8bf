/*
 * Steers one delay time in samples toward its target, by a glide or by a fade around a jump.
 * SetTarget places the target, the per-block call follows the host tempo, and then either Glide or
 * StepFade is called for each sample. A synced target is computed from the stored tempo, so after
 * a tempo change the caller has to set the target again.
 */
#include "Korva/Audio/DSP/Filters/Delays/CDelayTimeControl.h"

#include "Korva/Audio/DSP/Algorithm/TempoSync.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/DSP/Streams/FlushTiny.h"
#include "Korva/Audio/DSP/FilterBase/IFilter.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::DSP::Filters {

void CDelayTimeControl::Prepare(double sampleRate)
{
  // 23.0259 is 10 ln 10, which leaves a tenth of the distance after 0.1 s. The fade step below is
  // linear: 1/4800 per sample at 48000 Hz.
  m_glide = sampleRate > 0.0 ? 1.0 - std::exp(-23.025850929940457 / sampleRate) : 1.0;
  m_fadeStep = sampleRate > 0.0 ? 10.0 / sampleRate : 1.0;
}

void CDelayTimeControl::SetTarget(bool sync, double syncNote, double delaySamples, double longest)
{
  m_syncActive = sync;
  double target = delaySamples;
  // At 2 quarter notes per second and 48000 Hz, one sample is 1/24000 of a quarter note, so a
  // quarter note lasts 24000 samples.
  if (sync)
    target = m_quarterNotesPerSample > 0.0 ? Algorithm::SyncQuarterNotesOf(syncNote) / m_quarterNotesPerSample : 0.0;
  // Reads never wrap round the lines: a longer synced note is held at the
  // longest delay they give.
  m_target = std::clamp(target, 0.0, std::max(longest, 0.0));
  // A fade-in under way turns round here, from the gain it has reached.
  if (m_quiet && m_target != m_current)
    m_fadeIncrement = -m_fadeStep;
}

CDelayTimeControl::ETempoChange CDelayTimeControl::FollowTempo(const MIDI::ITransportInfo& transport,
                                                               double sampleRate)
{
  const double quarterNotesPerSample = Algorithm::GetSyncBeatsPerSecond(transport) / sampleRate;
  if (quarterNotesPerSample == m_quarterNotesPerSample)
    return ETempoChange::kNone;
  const double previous = m_quarterNotesPerSample;
  // Stored even with sync off, so that switching sync on later finds the tempo already known.
  m_quarterNotesPerSample = quarterNotesPerSample;
  if (!m_syncActive)
    return ETempoChange::kNone;
  return previous == 0.0 ? ETempoChange::kFirst : ETempoChange::kChanged;
}

CDelayTimeControl::ETempoChange CDelayTimeControl::BeginBlock(const FilterProcessRecord& record, double sampleRate,
                                                              int quietIndex)
{
  // Comes before the transport check, so the mode is taken even in a block without a transport.
  if (record.variations != nullptr)
    TakeQuietModeOfBlockEnd(*record.variations, quietIndex);
  if (record.transport == nullptr || sampleRate <= 0.0)
    return ETempoChange::kNone;
  return FollowTempo(*record.transport, sampleRate);
}

bool CDelayTimeControl::Glide()
{
  if (m_current == m_target)
    return false;
  const double distance = m_target - m_current;
  // A snap distance of 0 never applies, as a square is not below 0.
  m_current = distance * distance < m_snap ? m_target : FlushTiny(m_current + distance * m_glide);
  return true;
}

bool CDelayTimeControl::StepFade()
{
  if (m_fadeIncrement == 0.0)
    return false;
  m_fadeGain += m_fadeIncrement;
  if (m_fadeGain <= 0.0)
  {
    // Silent: the delay jumps, and the repeats fade back in at the new time.
    m_fadeGain = 0.0;
    m_current = m_target;
    // Turns the fade-out into a fade-in of the same speed. Returning true tells the caller to
    // apply the new delay while the gain is still 0.
    m_fadeIncrement = -m_fadeIncrement;
    return true;
  }
  if (m_fadeGain >= 1.0)
  {
    m_fadeGain = 1.0;
    m_fadeIncrement = 0.0;
  }
  return false;
}

void CDelayTimeControl::Jump()
{
  // Ending the fade as well keeps a pending fade-out from muting a delay that has already arrived.
  m_current = m_target;
  m_fadeGain = 1.0;
  m_fadeIncrement = 0.0;
}

void CDelayTimeControl::TakeQuietModeOfBlockEnd(const IConstFilterPropertiesVariations& variations, int index)
{
  const IConstFilterProperties& end = variations.GetEndProperties();
  const auto& flags = end.GetDirtyFlags(kInputParamsGroup);
  // An unchanged parameter keeps the present mode, and a list too short to hold the index counts
  // as unchanged.
  if (flags.GetCount() > index && flags.GetAt(index)->IsDirty())
    m_quiet = end.GetInputParamsValues().GetValue(index) > 0.5;
}

} // namespace Korva::Audio::DSP::Filters
