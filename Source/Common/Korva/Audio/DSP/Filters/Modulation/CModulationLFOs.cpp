/*
 * Drives one table oscillator per channel and locks them together to the host's tempo when asked.
 * Prepare fills the tables, Update turns settings into increments and phase offsets, and
 * ReadAndAdvance reads a channel and steps it. FollowTransport runs before a block's samples, and
 * its true result calls for another Update. GetPhase and GetValue report channel 0 without moving
 * anything.
 */
#include "Korva/Audio/DSP/Filters/Modulation/CModulationLFOs.h"

#include "Korva/Containers/IConstValueVector.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::DSP::Filters {

CModulationLFOs::Settings CModulationLFOs::FromValues(const Containers::IConstValueVector<double>& values,
                                                      const ParamIndices& indices)
{
  // Both percentages are only scaled, with no constant added, so the same conversion fits a row of
  // increments. A dephase of 25 becomes -0.25 cycle.
  return Settings{values.GetValue(indices.rate), values.GetValue(indices.syncRate), values.GetValue(indices.sync),
                  values.GetValue(indices.spread) * 0.01, values.GetValue(indices.dephase) * -0.01};
}

void CModulationLFOs::Prepare(int channels, double sampleRate, bool withTriangle)
{
  m_oscillators.resize(static_cast<size_t>(std::max(channels, 0)), Algorithm::CLFO(kTableSize));
  for (auto& oscillator : m_oscillators)
    oscillator.FillSine(-1.0f, 1.0f);
  if (withTriangle)
  {
    // A table of the right size is refilled in place, without a new allocation.
    if (m_triangle.GetTable().GetSize() != kTableSize)
      m_triangle = Algorithm::CLFO(kTableSize);
    m_triangle.FillTriangle();
  }
  m_sync.smoothing = sampleRate > 0.0 ? 1.0 - std::exp(-100.0 * std::log(10.0) / sampleRate) : 1.0;
}

void CModulationLFOs::Update(const Settings& settings, double sampleRate)
{
  const int channels = GetCount();
  if (channels == 0 || sampleRate == 0.0)
    return;
  m_rate = settings.sync > 0.5 ? Algorithm::SyncCyclesPerBeatAt(settings.syncRate) * m_sync.beatsPerSecond
                               : settings.rate;
  // Increments count table entries per sample: 1 Hz at 48000 Hz gives 4096 / 48000, about 0.085.
  const double increment = m_rate * kTableSize / sampleRate;
  const double step = static_cast<float>(settings.spread / channels);
  for (int channel = 0; channel < channels; ++channel)
  {
    Algorithm::CLFO& oscillator = m_oscillators[static_cast<size_t>(channel)];
    oscillator.SetIncrement(increment);
    // With two channels and a spread of 1, step is 0.5 and the channels sit at -0.25 and +0.25
    // cycle, or -1024 and +1024 entries. The dephase and quarter-cycle terms vanish when sync is
    // 0.
    oscillator.SetPhaseOffset((settings.sync * (settings.dephase + m_quarterCycle) + (channel - 0.5) * step) *
                              kTableSize);
  }
}

bool CModulationLFOs::FollowTransport(const MIDI::ITransportInfo* transport, const Settings& settings,
                                      double sampleRate)
{
  if (m_oscillators.empty())
    return false;
  return Algorithm::UpdateTempoSync(m_sync, transport, sampleRate, m_oscillators[0].GetCyclePosition(0.0),
                                    Algorithm::SyncCyclesPerBeatRounded(settings.syncRate));
}

float CModulationLFOs::ReadAndAdvance(int channel, const Settings& settings)
{
  Algorithm::CLFO& oscillator = m_oscillators[static_cast<size_t>(channel)];
  const double increment = oscillator.GetIncrement();
  // The lock's correction is in samples, so the increment turns it into table entries. It shifts
  // only the read and leaves the stored phase alone.
  const float value = TableOf(oscillator).Read(oscillator.GetPhase() + oscillator.GetPhaseOffset() +
                                      settings.sync * m_sync.currentOffset * increment);
  oscillator.SetPhase(oscillator.GetPhase() + increment);
  return value;
}

void CModulationLFOs::WrapPhases()
{
  for (auto& oscillator : m_oscillators)
    oscillator.WrapPhase();
}

void CModulationLFOs::Skip(int samples)
{
  for (auto& oscillator : m_oscillators)
  {
    oscillator.Advance(samples);
    oscillator.WrapPhase();
  }
}

void CModulationLFOs::Reset()
{
  for (auto& oscillator : m_oscillators)
    oscillator.SetPosition(0);
  m_sync.targetOffset = 0.0;
  m_sync.currentOffset = 0.0;
}

double CModulationLFOs::GetPhase(const Settings& settings) const
{
  if (m_oscillators.empty())
    return 0.0;
  const Algorithm::CLFO& oscillator = m_oscillators[0];
  double position = settings.sync * m_sync.currentOffset + oscillator.GetCyclePosition(0.0);
  // The offsets are put in samples to match position, which needs a nonzero increment to divide
  // by.
  if (oscillator.GetIncrement() != 0.0)
    position += kTableSize * settings.sync * (settings.dephase + m_quarterCycle) / oscillator.GetIncrement();
  const double phase = std::fmod(position * oscillator.GetIncrement() / kTableSize, 1.0);
  // fmod keeps the sign of its input, so -0.25 is brought up to 0.75.
  return phase < 0.0 ? phase + 1.0 : phase;
}

float CModulationLFOs::GetValue(const Settings& settings) const
{
  return m_oscillators.empty() ? 0.0f : TableOf(m_oscillators[0]).Read(GetPhase(settings) * kTableSize);
}

} // namespace Korva::Audio::DSP::Filters
