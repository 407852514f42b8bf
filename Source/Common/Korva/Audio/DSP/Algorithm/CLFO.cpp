/*
 * Fills a table with one period of a waveform and turns the phase, counted in table entries and
 * kept between blocks, into positions within that period.
 */
#include "Korva/Audio/DSP/Algorithm/CLFO.h"

#include <cmath>
#include <numbers>

namespace Korva::Audio::DSP::Algorithm {

CLFO::CLFO(int n) : m_table(0)
{
  m_table.Reserve(n > 0 ? unsigned(n) : 0u);
  m_table.Clear();
}

void CLFO::FillSine(float min, float max)
{
  float* table = m_table.GetData();
  if (table == nullptr)
    return;
  const int n = m_table.GetSize();
  const double half = double((max - min) / 2);
  for (int i = 0; i < n; ++i)
    table[i] = float((std::sin(2 * std::numbers::pi * i / n) + 1) * half) + min;
}

void CLFO::FillTriangle()
{
  float* table = m_table.GetData();
  const int n = m_table.GetSize();
  if (table == nullptr || n < 4)
    return;
  // With 8 entries q is 2 and the table reads 0, 0.5, 1, 0.5, 0, -0.5, -1, -0.5.
  const int q = n / 4;
  for (int i = 0; i < q; ++i)
    table[i] = float(double(i) / q);
  for (int j = 0; j < 2 * q; ++j)
    table[q + j] = float(1.0 - double(j) / q);
  for (int j = 0; j < q; ++j)
    table[3 * q + j] = float(double(j) / q - 1.0);
}

void CLFO::FillWithFunction(const std::function<double(double)>& shape)
{
  float* table = m_table.GetData();
  const int n = m_table.GetSize();
  if (!shape || table == nullptr || n < 1)
    return;
  const double step = 1.0 / n;
  for (int i = 0; i < n; ++i)
    table[i] = float(shape(i * step));
}

// Without a table there is no period to wrap by (fmod by 0 would leave the
// phase NaN for good): the phase then only moves.
void CLFO::Advance(int samples)
{
  m_phase += samples * m_increment;
  WrapPhase();
}

void CLFO::WrapPhase()
{
  // fmod keeps the sign, so a negative phase stays negative; Read still finds its entry, as it
  // masks the index.
  if (m_table.GetSize() > 0)
    m_phase = std::fmod(m_phase, GetTableLength());
}

double CLFO::GetCyclePosition(double offset) const
{
  if (m_increment <= 0 || m_table.GetSize() <= 0)
    return 0;
  // With 1024 entries, increment 2, phase 1000 and offset 20, the position 1040 wraps to 16, which
  // is 8 samples.
  return std::fmod(m_phase + offset * m_increment, GetTableLength()) / m_increment;
}

double CLFO::GetNormalizedPhase(double offset) const
{
  const double n = GetTableLength();
  if (n <= 0)
    return 0;
  return std::fmod(m_phase + offset * m_increment, n) / n;
}

} // namespace Korva::Audio::DSP::Algorithm
