#pragma once

#include "Korva/Audio/DSP/Algorithm/CCircularAudioBuffer.h"

#include <cmath>
#include <cstdint>
#include <functional>

namespace Korva::Audio::DSP::Algorithm {

// A wavetable low-frequency oscillator: one period of a waveform in a
// power-of-two table, a phase in table entries and an increment per sample.
// Owners read the table themselves at phase + phase offset with linear
// interpolation between neighbouring entries, add the increment per sample
// and wrap once per block.
class CLFO
{
public:
  // A zeroed table of n entries raised to a power of two.
  explicit CLFO(int n);
  CLFO(const CLFO& other) = default;
  CLFO& operator=(const CLFO& other) = default;
  virtual ~CLFO() = default;

  // One period starting at the midpoint and rising.
  void FillSine(float min, float max);
  // 0, up to +1 at N/4, down to -1 at 3N/4, back towards 0; N >= 4 only.
  void FillTriangle();
  // table[i] = shape(i / N).
  void FillWithFunction(const std::function<double(double)>& shape);

  void SetPosition(int64_t samples) { m_phase = double(samples) * m_increment; }
  void SetNormalizedPhase(double x) { m_phase = GetTableLength() * x; }
  void Advance(int samples);
  void WrapPhase();

  // Samples since the current period began, seen offset samples ahead; 0
  // when the increment is not positive.
  double GetCyclePosition(double offset) const;
  // The fraction of the period reached offset samples ahead.
  double GetNormalizedPhase(double offset) const;

  // The interpolated table value at a position in entries; inline, since
  // the effects read their oscillators every sample.
  float Read(double position) const
  {
    const float* table = m_table.GetData();
    if (table == nullptr)
      return 0.0f;
    const double whole = std::floor(position);
    const int mask = m_table.GetMask();
    const int i = int(int64_t(whole) & mask);
    const float a = table[i];
    const float b = table[(i + 1) & mask];
    return a + (b - a) * float(position - whole);
  }

  double GetIncrement() const { return m_increment; }
  void SetIncrement(double increment) { m_increment = increment; }
  double GetPhaseOffset() const { return m_phaseOffset; }
  void SetPhaseOffset(double offset) { m_phaseOffset = offset; }
  double GetPhase() const { return m_phase; }
  void SetPhase(double phase) { m_phase = phase; }
  CCircularAudioBuffer& GetTable() { return m_table; }
  const CCircularAudioBuffer& GetTable() const { return m_table; }

private:
  double GetTableLength() const { return double(m_table.GetSize()); }

  double m_increment = 0;
  double m_phaseOffset = 0;
  CCircularAudioBuffer m_table;
  double m_phase = 0;
};

} // namespace Korva::Audio::DSP::Algorithm
