#pragma once

#include "Korva/Audio/DSP/Streams/FlushTiny.h"
#include "Korva/Core/Buffers/TCircularBuffer.h"

#include <algorithm>
#include <vector>

namespace Korva::Audio::DSP::Filters {

// The swept delay lines of the chorus, the flanger and the rotator: one line
// per channel, read at a fractional delay with linear interpolation, and the
// delay the sweep is centred on, gliding toward its target so that a change
// of it bends the pitch instead of clicking. The lines are sized outside
// processing; reading and writing stay inside them (mask arithmetic, the
// delay clamped to what the line holds), so a chain value beyond a
// parameter's range never reads stale or foreign samples.
class CModulatedDelay
{
public:
  // channels lines of at least samples + 1 entries (a power of two; the
  // storage is kept when that does not change); the glide closes nine
  // tenths of the distance to the target every 50 ms.
  void Prepare(int channels, int samples, double sampleRate);
  int GetCount() const { return static_cast<int>(m_lines.size()); }
  int GetLineSize() const { return m_lines.empty() ? 0 : m_lines[0].GetSize(); }
  // Every line silent, its write position at 0.
  void Clear();

  double GetDelay() const { return m_delay; }
  void SetDelay(double delay) { m_delay = delay; }
  // One sample's glide toward the target; the new delay.
  double Glide(double target)
  {
    m_delay = FlushTiny(m_delay + (target - m_delay) * m_glide);
    return m_delay;
  }

  // The newest sample of the channel's line.
  void Write(int channel, double value)
  {
    Core::TCircularBuffer<double>& line = m_lines[static_cast<size_t>(channel)];
    const int next = (line.GetPosition() + 1) & line.GetMask();
    line.GetData()[next] = value;
    line.SetPosition(next);
  }

  // delay samples behind the newest sample (0: the newest itself).
  double Read(int channel, double delay) const
  {
    const Core::TCircularBuffer<double>& line = m_lines[static_cast<size_t>(channel)];
    const double clamped = std::clamp(delay, 0.0, line.GetSize() - 2.0);
    const int whole = static_cast<int>(clamped);
    const double fraction = clamped - whole;
    const int mask = line.GetMask();
    const double* data = line.GetData();
    const int newest = line.GetPosition();
    const double a = data[(newest - whole) & mask];
    const double b = data[(newest - whole - 1) & mask];
    return a + (b - a) * fraction;
  }

private:
  std::vector<Core::TCircularBuffer<double>> m_lines;
  double m_delay = 0.0;
  double m_glide = 1.0;
};

} // namespace Korva::Audio::DSP::Filters
