#pragma once

#include "Korva/Audio/DSP/Streams/FlushTiny.h"
#include "Korva/Core/Buffers/TCircularBuffer.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace Korva::Audio::DSP {

// Moves one line on by count samples of silence: its write index advances
// count times and the newest positions hold 0.
void SkipSilence(Core::TCircularBuffer<double>& line, int64_t count);

// One delay line per channel, read at a shared fractional delay with linear
// interpolation and fed back into itself: the recursive core of the echo and
// the IIR comb. Lines are sized outside processing; the sample step neither
// allocates nor leaves the lines (mask arithmetic), so the delay must stay
// below the capacity minus one, which the owners ensure.
class CDelayLineBank
{
public:
  // The largest loop gain the lines accept. A loop gain of 1 (or more) is an
  // integrator that a steady input drives to infinity; just below 1 a
  // full-scale input settles at a finite level and the repeats still ring
  // for minutes.
  static constexpr double kMaxLoopGain = 0.999;

  // The first min(old, count) lines keep their contents; new lines are empty.
  void SetLineCount(int count) { m_lines.resize(count > 0 ? static_cast<size_t>(count) : 0u); }
  int GetLineCount() const { return static_cast<int>(m_lines.size()); }
  // Every line holds at least samples samples (rounded up to a power of two);
  // contents of a resized line are undefined until Clear.
  void SetLineCapacity(int samples)
  {
    for (auto& line : m_lines)
      line.SetSize(samples);
  }
  int GetLineCapacity() const { return m_lines.empty() ? 0 : m_lines[0].GetSize(); }
  // The longest delay the lines can be read at.
  double GetMaxDelay() const { return GetLineCapacity() > 2 ? GetLineCapacity() - 2.0 : 0.0; }
  void Clear()
  {
    for (auto& line : m_lines)
    {
      if (line.GetData() != nullptr)
        std::memset(line.GetData(), 0, sizeof(double) * static_cast<size_t>(line.GetSize()));
      line.SetPosition(0);
    }
  }
  // Moves every line on by count samples of silence.
  void Skip(int64_t count);

  void SetDelay(double delay)
  {
    m_delayInteger = static_cast<int>(delay);
    m_delayFraction = delay - m_delayInteger;
  }
  double GetDelay() const { return m_delayInteger + m_delayFraction; }
  int GetDelayInteger() const { return m_delayInteger; }
  // Stored bounded to [-kMaxLoopGain, kMaxLoopGain].
  void SetFeedback(double feedback)
  {
    m_feedback = feedback > kMaxLoopGain ? kMaxLoopGain : (feedback < -kMaxLoopGain ? -kMaxLoopGain : feedback);
  }
  double GetFeedback() const { return m_feedback; }
  void SetGains(double dry, double wet)
  {
    m_dry = dry;
    m_wet = wet;
  }
  double GetDryGain() const { return m_dry; }
  double GetWetGain() const { return m_wet; }

  // One sample of every line, the frame in place: the line is read at the
  // delay before the new sample is written, so a delay of d repeats after
  // d + 1 samples: frame = x * dry + delayed * wet with delayed the feedback
  // times the line d + 1 samples ago, and the line takes x + delayed.
  void ProcessFrame(double* frame)
  {
    const double feedback = m_feedback;
    const double fraction = m_delayFraction;
    const int delay = m_delayInteger;
    const int count = static_cast<int>(m_lines.size());
    for (int channel = 0; channel < count; ++channel)
    {
      Core::TCircularBuffer<double>& line = m_lines[static_cast<size_t>(channel)];
      double* data = line.GetData();
      const int mask = line.GetMask();
      const int write = line.GetPosition();
      const double a = data[(write - delay) & mask];
      const double b = data[(write - delay - 1) & mask];
      const double delayed = FlushTiny((a + (b - a) * fraction) * feedback);
      const double x = frame[channel];
      const int next = (write + 1) & mask;
      data[next] = x + delayed;
      line.SetPosition(next);
      frame[channel] = FlushTiny(x * m_dry + delayed * m_wet);
    }
  }

private:
  double m_dry = 1.0;
  double m_wet = 0.0;
  double m_feedback = 0.0;
  double m_delayFraction = 0.0;
  int m_delayInteger = 0;
  std::vector<Core::TCircularBuffer<double>> m_lines;
};

} // namespace Korva::Audio::DSP
