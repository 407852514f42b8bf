#pragma once

#include "Korva/Audio/DSP/Buffers/IOutputDataSync.h"

#include <algorithm>
#include <climits>

namespace Korva::Audio::DSP {

// The refresh clock of the plug-in internals. Set up outside processing
// (SetRefreshRate, Prepare), then read and advanced on the processing thread
// only; no lock.
class COutputDataSync : public IOutputDataSync
{
public:
  bool IsOutputDue() const override { return m_counter >= m_period; }
  void ClearOutputDue(bool restart) override;
  // A rate that is not a positive finite number means no pacing (rate 0); a
  // period too long to count is cut to the longest countable one.
  void SetRefreshRate(double rate) override;
  double GetRefreshRate() const override { return m_refreshRate; }

  // The first block after preparation is due at once; with randomize the
  // later refreshes of instances prepared together fall on different blocks.
  void Prepare(bool randomize, double sampleRate);
  // Saturates instead of overflowing. Inline: every block of every plug-in
  // advances the clock.
  void Advance(int samples)
  {
    const long long counter = static_cast<long long>(m_counter) + samples;
    m_counter = static_cast<int>(std::min<long long>(std::max<long long>(counter, INT_MIN), INT_MAX));
  }

  int GetCounter() const { return m_counter; }
  int GetPeriod() const { return m_period; }

private:
  void UpdatePeriod();

  int m_counter = 0;
  // Samples between refreshes; 0 means no pacing.
  int m_period = 0;
  double m_refreshRate = 0.0;
  double m_sampleRate = 0.0;
};

} // namespace Korva::Audio::DSP
