/*
 * Turns a stream of samples into smoothed decibel spectra. Configure sizes the buffers, PushSample
 * feeds the staggered frames, and a full frame goes through CompleteFrame, which folds its power
 * into m_power, shared by all frames. BuildTables converts that power into the two tables on
 * request. The m_changed flag joins the two halves: completed frames, changed thresholds and
 * resets raise it, a build lowers it.
 */
#include "Korva/Audio/DSP/Algorithm/CFFTAnalyzer.h"

#include "Korva/Audio/DSP/Convolution/RealFFT.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Korva::Audio::DSP::Algorithm {

namespace {

// Single-precision values whose exponent field is 0 stop the smoothing
// instead of decaying through denormals.
float FlushFloat(float value)
{
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  return (bits & 0x7f800000u) == 0 ? 0.0f : value;
}

// The distance to the new power shrinks a hundredfold over the length.
float SmoothingCoefficient(int fftSize, int framesCount, int length)
{
  // A length of 0 would divide by zero; the 0 returned instead makes the power jump straight to
  // its new value. Otherwise, with 1024 points, 4 frames and a length of 2048 samples, 8 updates
  // fall within the length and each keeps about 0.562 of the distance: 0.562^8 is about 0.01.
  if (length == 0)
    return 0.0f;
  return static_cast<float>(std::exp(-fftSize * std::log(10.0) / (framesCount * length * 0.5)));
}

} // namespace

CFFTAnalyzer::CFFTAnalyzer(double floor, double startPhase) : m_startPhase(startPhase), m_floor(floor) {}

bool CFFTAnalyzer::Configure(const SConfiguration& c)
{
  const int n = c.fftSize;
  const int framesCount = std::max(c.framesCount, 1);
  const bool sizeChanged = n != m_fftSize;
  // Refused before any member is written, so the previous configuration stays in force.
  if (n < 2 || c.sampleRate <= 0.0)
    return false;
  m_sampleRate = c.sampleRate;
  if (sizeChanged || framesCount != GetFramesCount())
  {
    m_changed = true;
    m_frames.resize(static_cast<size_t>(framesCount));
    for (int j = 0; j < framesCount; ++j)
    {
      m_frames[static_cast<size_t>(j)].buffer.assign(static_cast<size_t>(n), 0.0);
      m_frames[static_cast<size_t>(j)].position = -(n * j / framesCount);
    }
    m_fftWork.assign(static_cast<size_t>(std::sqrt(static_cast<double>(n))) + 2, 0);
    m_fftTable.assign(static_cast<size_t>(n), 0.0);
    if (sizeChanged)
    {
      m_window.resize(static_cast<size_t>(n));
      for (int k = 0; k < n; ++k)
        m_window[static_cast<size_t>(k)] = 0.5 - 0.5 * std::cos(2.0 * M_PI * k / (n - 1));
    }
  }
  m_fftSize = n;
  // Rounded to the nearest bin, plus one for bin 0: 1024 points at 44100 Hz with a top of 22000 Hz
  // give 511 + 1 = 512.
  const int bins = static_cast<int>(n * c.topFrequency / c.sampleRate + 0.5) + 1;
  if (bins != m_binsCount || sizeChanged)
  {
    m_changed = true;
    m_binsCount = bins;
    ResizeTables();
    m_power.assign(static_cast<size_t>(bins), 0.0f);
  }
  m_release = SmoothingCoefficient(n, framesCount, c.releaseLength);
  m_attack = SmoothingCoefficient(n, framesCount, c.attackLength);
  m_releaseLength = c.releaseLength;
  if (sizeChanged)
  {
    std::fill(m_power.begin(), m_power.end(), 0.0f);
    PlaceFrames(m_startPhase);
    m_samplesSinceBuild = 0;
    m_max = m_instant;
  }
  return sizeChanged;
}

// Point k at k * sampleRate / n: the tables span 0 to (B - 1) * sr / n.
void CFFTAnalyzer::ResizeTables()
{
  for (CTable* table : {&m_instant, &m_max})
  {
    table->SetCount(m_binsCount);
    table->SetRange(0.0, (m_binsCount - 1) * m_sampleRate / m_fftSize);
    std::fill(table->GetValues(), table->GetValues() + m_binsCount, m_floor);
    table->SetGuards();
  }
}

void CFFTAnalyzer::PlaceFrames(double phase)
{
  const int n = m_fftSize;
  const int framesCount = GetFramesCount();
  const double capped = std::min(std::max(phase, 0.0), 1.0);
  // Negative positions are samples still to wait. With n = 1024, 4 frames and phase 0.5 they are
  // -512, -768, -1024 and -1280, so once running a frame completes every 256 samples.
  for (int j = 0; j < framesCount; ++j)
    m_frames[static_cast<size_t>(j)].position = -static_cast<int>(n * capped) - n * j / framesCount;
}

void CFFTAnalyzer::SetAbsoluteThreshold(double power)
{
  if (power != m_absoluteThreshold)
    m_changed = true;
  m_absoluteThreshold = power;
  m_absoluteActive = true;
}

void CFFTAnalyzer::SetRelativeThreshold(double fraction)
{
  if (fraction != m_relativeThreshold)
    m_changed = true;
  m_relativeThreshold = fraction;
  m_relativeActive = true;
}

void CFFTAnalyzer::Push(const float* samples, int stride, int count, double scale)
{
  for (int k = 0; k < count; ++k)
    PushSample(static_cast<double>(samples[static_cast<ptrdiff_t>(k) * stride]) * scale);
}

void CFFTAnalyzer::PushSample(double x)
{
  if (m_fftSize == 0)
    return;
  for (SFrame& frame : m_frames)
  {
    // A waiting frame only counts up; its buffer is written from position 0 on.
    if (frame.position >= 0)
      frame.buffer[static_cast<size_t>(frame.position)] = x * m_window[static_cast<size_t>(frame.position)];
    if (++frame.position == m_fftSize)
      CompleteFrame(frame);
  }
  ++m_samplesSinceBuild;
}

void CFFTAnalyzer::CompleteFrame(SFrame& frame)
{
  const int n = m_fftSize;
  m_changed = true;
  // The transform overwrites the buffer in place, which is harmless because all n slots are
  // written again before the next one.
  frame.position = 0;
  double* a = frame.buffer.data();
  RealFFT(n, 1, a, m_fftWork.data(), m_fftTable.data());
  const double normaliser = 4.0 / (static_cast<double>(n) * n);
  // When the top frequency lies above half the sample rate there are more table points than FFT
  // bins; the surplus keeps zero power and shows the floor.
  const int bins = std::min(m_binsCount, n / 2 + 1);
  for (int k = 0; k < bins; ++k)
  {
    double v = 0.0;
    if (k == 0)
      v = a[0] * a[0];
    else if (k == n / 2)
      v = a[1] * a[1];
    else
      v = a[2 * k] * a[2 * k] + a[2 * k + 1] * a[2 * k + 1];
    const float power = static_cast<float>(normaliser * v);
    float& s = m_power[static_cast<size_t>(k)];
    // The coefficient is the share of the old distance that is kept, chosen per bin by whether its
    // power falls or rises.
    const float c = s > power ? m_release : m_attack;
    s = FlushFloat((s - power) * c + power);
  }
}

void CFFTAnalyzer::Reset()
{
  // The frame buffers need no clearing, since PlaceFrames puts each position at or below 0.
  std::fill(m_power.begin(), m_power.end(), 0.0f);
  PlaceFrames(m_startPhase);
  m_samplesSinceBuild = 0;
  m_changed = true;
}

bool CFFTAnalyzer::BuildTables()
{
  // Leaving here keeps m_samplesSinceBuild counting, so the next real build applies the whole fall
  // at once.
  if (!m_changed || m_binsCount == 0)
    return false;
  m_changed = false;
  const double floorPower = std::pow(10.0, 2.0 * m_floor / 20.0);
  double threshold = floorPower;
  if (m_absoluteActive)
    threshold = std::max(threshold, m_absoluteThreshold);
  if (m_relativeActive)
  {
    const float largest = m_power.empty() ? 0.0f : *std::max_element(m_power.begin(), m_power.end());
    // This is twice the decibel value of a power, hence the doubled floor below. With a floor of
    // -120, a largest power of 0.01 and a fraction of 0.5, peak is -40 and the threshold 10^(-140
    // / 20) = 1e-7, or -70 dB: halfway between -120 and -20.
    const double peak = 20.0 * std::log10(std::max(floorPower, static_cast<double>(largest)));
    threshold = std::max(threshold,
                         std::pow(10.0, ((peak - 2.0 * m_floor) * m_relativeThreshold + 2.0 * m_floor) / 20.0));
  }
  double* instant = m_instant.GetValues();
  double* maximum = m_max.GetValues();
  // Scaled by samples pushed, so the speed of the fall does not depend on how often tables are
  // built. The maximum stops at the current level, which is never under the floor.
  const double fall = m_peakFall * static_cast<double>(m_samplesSinceBuild);
  for (int k = 0; k < m_binsCount; ++k)
  {
    const double s = m_power[static_cast<size_t>(k)];
    const double level = s >= threshold && s > 0.0 ? 10.0 * std::log10(s) : m_floor;
    instant[k] = level;
    maximum[k] = std::max(level, maximum[k] - fall);
  }
  m_instant.SetGuards();
  m_max.SetGuards();
  m_samplesSinceBuild = 0;
  return true;
}

} // namespace Korva::Audio::DSP::Algorithm
