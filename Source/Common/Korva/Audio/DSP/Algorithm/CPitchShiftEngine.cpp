#include "Korva/Audio/DSP/Algorithm/CPitchShiftEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Korva::Audio::DSP::Algorithm {

namespace {

double Hann(double x)
{
  return 0.5 + 0.5 * std::cos(2.0 * std::numbers::pi * x - std::numbers::pi);
}

double Triangle(double x)
{
  return x < 0.5 ? 2.0 * x : 2.0 - 2.0 * x;
}

// Rises as a parabola to 1 at the middle, then stays near it: with the
// extra tap's window the pair sums to 1 in the first half of the sweep and
// to at most 1.5 in the second.
double FastMain(double x)
{
  return x < 0.5 ? 4.0 * x * x : 1.0 - (2.0 * x - 1.0) * (2.0 * x - 1.0);
}

double FastExtra(double x)
{
  return 1.0 - (2.0 * x - 1.0) * (2.0 * x - 1.0);
}

// The line read at a fractional delay, linear between its neighbours.
inline double ReadLine(const double* line, int mask, int index, double delay)
{
  const int k = static_cast<int>(delay) + 1;
  const double w = static_cast<double>(k) - delay;
  const double a = line[(index - k) & mask];
  const double b = line[(index - k + 1) & mask];
  return a + (b - a) * w;
}

} // namespace

void CPitchShiftEngine::ChannelState::Clear()
{
  std::fill(line.GetData(), line.GetData() + line.GetSize(), 0.0);
  line.SetPosition(0);
  phase = 0.0;
}

void CPitchShiftEngine::ChannelState::WrapPhase(double windowLength)
{
  if (windowLength != 0.0)
    phase = std::fmod(phase, windowLength);
}

CPitchShiftEngine::CPitchShiftEngine()
{
  FillWindow(m_mainWindow, Hann);
  FillWindow(m_extraWindow, Hann);
}

void CPitchShiftEngine::FillWindow(Window& window, double (*shape)(double))
{
  window.SetCount(kWindowPoints);
  window.SetRange(0.0, 1.0);
  double* values = window.GetValues();
  for (int index = 0; index < kWindowPoints; ++index)
    values[index] = shape(static_cast<double>(index) / (kWindowPoints - 1));
  window.SetGuards();
}

bool CPitchShiftEngine::SetMode(int mode)
{
  switch (mode)
  {
  case kFast:
    FillWindow(m_mainWindow, FastMain);
    FillWindow(m_extraWindow, FastExtra);
    break;
  case kSmooth:
    FillWindow(m_mainWindow, Hann);
    FillWindow(m_extraWindow, Hann);
    break;
  default:
    FillWindow(m_mainWindow, Triangle);
    FillWindow(m_extraWindow, Triangle);
    break;
  }
  const int taps = ExtraTapsOf(mode);
  if (taps == m_extraTaps)
    return false;
  m_windowLength = m_windowLength * (taps + 1) / (m_extraTaps + 1);
  m_extraTaps = taps;
  return true;
}

void CPitchShiftEngine::ProcessSample(ChannelState& state, double& x) const
{
  const double length = m_windowLength;
  // Without a window there is no sweep: the phase would run away.
  double phase = length > 0.0 ? state.phase + m_rate : 0.0;
  // One correction per sample: the owner wraps a phase left outside the
  // window by a shorter window at the end of the block.
  if (phase < 0.0)
    phase += length;
  else if (phase >= length && length > 0.0)
    phase -= length;
  state.phase = phase;

  double* line = state.line.GetData();
  const int mask = state.line.GetMask();
  const int index = (state.line.GetPosition() + 1) & mask;
  state.line.SetPosition(index);
  line[index] = x;

  // One division per sample. A window length of 0 makes the positions NaN,
  // which read the window's start.
  const double inverse = 1.0 / length;
  double sum = ReadLine(line, mask, index, phase) * m_mainWindow.Read(phase * inverse);
  const double spacing = length * (1.0 / (m_extraTaps + 1));
  for (int tap = 1; tap <= m_extraTaps; ++tap)
  {
    double delay = phase + tap * spacing;
    if (delay < 0.0)
      delay += length;
    else if (delay >= length && length > 0.0)
      delay -= length;
    sum += ReadLine(line, mask, index, delay) * m_extraWindow.Read(delay * inverse);
  }
  x = sum;
}

} // namespace Korva::Audio::DSP::Algorithm
