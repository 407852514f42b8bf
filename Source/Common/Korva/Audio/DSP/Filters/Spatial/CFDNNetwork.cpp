/*
 * Runs a reverb one frame at a time by letting delay lines feed each other through a Hadamard mix.
 * Prepare sizes the buffers, SetLineCount picks how many lines run, and Refresh turns settings
 * into lengths, gains and filter coefficients; these must be in place before ProcessFrame. Each
 * frame reads every running line first, takes the wet output from those reads, then mixes, filters
 * and writes them back together with the new input. Line n belongs to channel n % channels both
 * when it is heard and when it is fed.
 */
#include "Korva/Audio/DSP/Filters/Spatial/CFDNNetwork.h"

#include "Korva/Audio/DSP/Streams/FlushTiny.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace Korva::Audio::DSP::Filters {

namespace {

// 0 and 1, then the primes: the exponents that spread the line lengths.
constexpr int kLengthSteps[CFDNNetwork::kMaxLines] = {0,  1,  2,  3,  5,  7,  11, 13, 17, 19, 23,
                                                     29, 31, 37, 41, 43, 47, 53, 59, 61, 67, 71,
                                                     73, 79, 83, 89, 97, 101, 103, 107, 109, 113};

// Delay (s) and gain per output channel of the four early reflections.
constexpr double kTapDelays[CFDNNetwork::kEarlyTaps] = {0.134745, 0.073476, 0.03354, 0.014196};
constexpr double kTapGains[CFDNNetwork::kEarlyTaps] = {0.0630375, 0.03375, 0.14415, 0.1734};

void ClearBuffer(Core::TCircularBuffer<double>& buffer)
{
  // An unsized buffer has no storage to clear, but its position still goes back to 0.
  if (buffer.GetData() != nullptr)
    std::memset(buffer.GetData(), 0, sizeof(double) * static_cast<size_t>(buffer.GetSize()));
  buffer.SetPosition(0);
}

// The pole of the first-order sections, (1 - sin w) / cos w written as
// tan(pi/4 - w/2), which has no 0/0 at a quarter of the sample rate. A
// corner at or above Nyquist (a 22 kHz cut at 44.1 kHz and below) is held
// just under it, where the pole stays inside the unit circle.
double FirstOrderPole(double omega)
{
  // A corner at a quarter of the sample rate gives a pole of 0, which makes the hi-cut the plain
  // mean of two samples (b0 = b1 = 0.5). The upper limit of 0.999 pi gives about -0.997.
  const double limited = std::clamp(omega, 0.0, std::numbers::pi * 0.999);
  return std::tan(std::numbers::pi * 0.25 - limited * 0.5);
}

// Unnormalised Walsh-Hadamard transform in Sylvester order.
void HadamardTransform(double* values, int count)
{
  // Works in place with sums and differences at doubling distances: (1, 2, 3, 4) becomes (3, -1,
  // 7, -1), then (10, -2, -4, 0). The count must be a power of two, otherwise the last block would
  // reach past the end. Energy grows by the count (30 to 120 here), which the 1 / sqrt(N) in the
  // line gains takes back.
  for (int half = 1; half < count; half *= 2)
    for (int start = 0; start < count; start += 2 * half)
      for (int index = start; index < start + half; ++index)
      {
        const double u = values[index];
        const double v = values[index + half];
        values[index] = u + v;
        values[index + half] = u - v;
      }
}

} // namespace

CFDNNetwork::CFDNNetwork()
{
  m_lfo.FillSine(-1.0f, 1.0f);
}

// Goes back to 32 lines and silence but leaves the line lengths and gains as they were, so
// SetLineCount and Refresh have to follow before the next frame.
void CFDNNetwork::Prepare(int channels, double sampleRate)
{
  m_channels.resize(static_cast<size_t>(std::max(channels, 0)));
  const int lineSize = static_cast<int>(0.2 * sampleRate + 1.0);
  // The longest early tap (0.134745 s) must fit in this size; a longer tap delay needs a larger
  // factor here.
  const int tapSize = static_cast<int>(0.1365 * sampleRate + 1.0);
  for (auto& line : m_lines)
    line.buffer.SetSize(lineSize);
  for (auto& channel : m_channels)
    channel.preDelay.SetSize(lineSize);
  const double outputs = static_cast<double>(m_channels.size());
  for (int tap = 0; tap < kEarlyTaps; ++tap)
  {
    EarlyTap& early = m_taps[static_cast<size_t>(tap)];
    early.line.SetSize(tapSize);
    early.delay = static_cast<int>(kTapDelays[tap] * sampleRate + 0.5);
    // A tap feeds a single channel, so its gain grows with the channel count: the first tap has
    // 0.0630375 x 2 = 0.126075 in stereo.
    early.gain = kTapGains[tap] * outputs;
  }
  m_inputGain = 0.25;
  m_modulationDepth = 0.1;
  m_lineCount = kMaxLines;
  Clear();
}

void CFDNNetwork::SetLineCount(int count)
{
  count = std::clamp(count, 1, kMaxLines);
  // An unchanged count must leave the buffers alone, or each parameter update would cut the reverb
  // tail.
  if (count == m_lineCount)
    return;
  m_lineCount = count;
  Clear();
}

void CFDNNetwork::SetModulationRate(double tablePositionsPerSample)
{
  m_lfo.SetIncrement(tablePositionsPerSample);
  m_lfo.SetPhaseOffset(0.0);
}

void CFDNNetwork::Refresh(const Settings& settings, double sampleRate)
{
  // Without channels the upper limit is 0, so no pre-delay buffer is looked up.
  const double preDelay = std::clamp(settings.preDelay, 0.0,
                                     m_channels.empty() ? 0.0 : m_channels[0].preDelay.GetSize() - 2.0);
  m_preDelayInteger = static_cast<int>(preDelay);
  m_preDelayFraction = preDelay - m_preDelayInteger;

  const int lines = m_lineCount;
  const double shortest = 0.015 * sampleRate;
  // The longest line follows a tenth of the decay time, but stays at least 0.25 ms per line above
  // the 15 ms shortest and at most 200 ms. A decay of 1 s gives 100 ms.
  const double longest =
      std::min(0.2 * sampleRate, std::max(shortest + lines * 0.00025 * sampleRate, 0.1 * settings.length));
  const double normalisation = 1.0 / std::sqrt(static_cast<double>(lines));
  const bool endless = settings.length >= 60.01 * sampleRate;
  for (int line = 0; line < lines; ++line)
  {
    LineParams& params = m_lineParams[static_cast<size_t>(line)];
    params.length = shortest * std::pow(longest / shortest,
                                        static_cast<double>(kLengthSteps[line]) / kLengthSteps[lines - 1]);
    // The gain is then the matrix normalisation alone, so the loop has no decay of its own. This
    // branch also keeps a zero length out of the division below.
    if (endless || settings.length <= 0.0)
      params.gain = normalisation;
    else
    {
      // Reflectivity 1 gives each line the loss for its own length, so all decay at one rate.
      // Reflectivity 0 gives all of them the loss of the longest line, so shorter lines fade
      // faster. For 100 ms in a 1 s decay, the factor is 10^-0.3, about 0.5 per pass.
      const double effective = longest + (params.length - longest) * settings.reflectivity;
      params.gain = normalisation * std::pow(10.0, -3.0 * effective / settings.length);
    }
  }

  const double radiansPerHertz = 2.0 * std::numbers::pi / sampleRate;
  m_hiCut.active = settings.hiCut < 21999.99 * radiansPerHertz;
  const double hiPole = FirstOrderPole(settings.hiCut);
  // These coefficients give unity gain at 0 Hz and a zero at Nyquist; the lo-cut below is the
  // mirror image, zero at 0 Hz and unity at Nyquist.
  m_hiCut.b0 = m_hiCut.b1 = (1.0 - hiPole) * 0.5;
  m_hiCut.a1 = hiPole;
  m_loCut.active = settings.loCut > 10.01 * radiansPerHertz;
  const double loPole = FirstOrderPole(settings.loCut);
  m_loCut.b0 = (1.0 + loPole) * 0.5;
  m_loCut.b1 = -(1.0 + loPole) * 0.5;
  m_loCut.a1 = loPole;
  m_dry = settings.dry;
  m_wet = settings.wet;
}

void CFDNNetwork::Clear()
{
  for (auto& channel : m_channels)
  {
    ClearBuffer(channel.preDelay);
    channel.last = 0.0;
    channel.accumulator = 0.0;
  }
  for (auto& tap : m_taps)
    ClearBuffer(tap.line);
  for (auto& line : m_lines)
  {
    ClearBuffer(line.buffer);
    line.loCut = FilterState{};
    line.hiCut = FilterState{};
  }
  m_lineOutputs.fill(0.0);
  m_lfo.SetPosition(0);
}

// The coefficients are shared by all lines, while the previous input and output belong to one
// line, so each line needs its own state for each filter.
double CFDNNetwork::RunFilter(const FirstOrder& filter, FilterState& state, double input)
{
  const double output = FlushTiny(filter.b0 * input + filter.b1 * state.input + filter.a1 * state.output);
  state.input = input;
  state.output = output;
  return output;
}

void CFDNNetwork::ProcessFrame(double* frame)
{
  // Without an output channel there is nothing to feed or to hear.
  const int channels = static_cast<int>(m_channels.size());
  if (channels == 0)
    return;
  // The accumulators and early taps must take the dry frame here, because the output loop below
  // overwrites it.
  for (int channel = 0; channel < channels; ++channel)
    m_channels[static_cast<size_t>(channel)].accumulator = frame[channel] * m_inputGain;
  for (int tap = 0; tap < kEarlyTaps; ++tap)
  {
    EarlyTap& early = m_taps[static_cast<size_t>(tap)];
    // In stereo, taps 0 and 2 go left and taps 1 and 3 go right.
    const int channel = tap % channels;
    const int mask = early.line.GetMask();
    const int write = (early.line.GetPosition() + 1) & mask;
    early.line.SetPosition(write);
    early.line.GetData()[write] = frame[channel];
    m_channels[static_cast<size_t>(channel)].accumulator += early.line.GetData()[(write - early.delay) & mask] * early.gain;
  }

  const double modulation = m_modulationDepth * m_lfo.Read(m_lfo.GetPhase() + m_lfo.GetPhaseOffset());
  m_lfo.SetPhase(m_lfo.GetPhase() + m_lfo.GetIncrement());

  const int lines = m_lineCount;
  for (int line = 0; line < lines; ++line)
  {
    const Line& state = m_lines[static_cast<size_t>(line)];
    const double length = m_lineParams[static_cast<size_t>(line)].length;
    // Even lines stretch while odd lines shrink, by up to 10 % of their length.
    const double delay = (line % 2 == 0 ? 1.0 + modulation : 1.0 - modulation) * length;
    const int whole = static_cast<int>(delay);
    const double fraction = delay - whole;
    const int mask = state.buffer.GetMask();
    const int write = state.buffer.GetPosition();
    const double* data = state.buffer.GetData();
    // The position still marks the previous frame's write. A delay of 100.25 takes 0.75 of the
    // sample 100 back and 0.25 of the one 101 back; the mask wraps negative indices.
    const double a = data[(write - whole) & mask];
    const double b = data[(write - whole - 1) & mask];
    m_lineOutputs[static_cast<size_t>(line)] = a + (b - a) * fraction;
  }

  for (int channel = 0; channel < channels; ++channel)
  {
    double wetSum = 0.0;
    // The wet sum needs the line outputs as read, so it has to come before the transform
    // overwrites them.
    for (int line = channel; line < lines; line += channels)
      wetSum += m_lineOutputs[static_cast<size_t>(line)];
    frame[channel] = frame[channel] * m_dry + m_wet * wetSum;
    Channel& record = m_channels[static_cast<size_t>(channel)];
    const int mask = record.preDelay.GetMask();
    const int write = (record.preDelay.GetPosition() + 1) & mask;
    record.preDelay.SetPosition(write);
    record.preDelay.GetData()[write] = record.accumulator;
    const double read = record.preDelay.GetData()[(write - m_preDelayInteger) & mask];
    // The previous frame's read stands in for the sample one step older, which saves a second
    // lookup. A pre-delay of 100.25 gives 0.75 of this read and 0.25 of the last.
    record.accumulator = read + (record.last - read) * m_preDelayFraction;
    record.last = read;
  }

  HadamardTransform(m_lineOutputs.data(), lines);

  for (int line = 0; line < lines; ++line)
  {
    Line& state = m_lines[static_cast<size_t>(line)];
    double value = m_lineOutputs[static_cast<size_t>(line)] + m_channels[static_cast<size_t>(line % channels)].accumulator;
    // The cuts sit inside the loop, so they act again on every pass and their damping builds up as
    // the tail decays.
    if (m_hiCut.active)
      value = RunFilter(m_hiCut, state.hiCut, value);
    if (m_loCut.active)
      value = RunFilter(m_loCut, state.loCut, value);
    const int mask = state.buffer.GetMask();
    const int write = (state.buffer.GetPosition() + 1) & mask;
    state.buffer.SetPosition(write);
    state.buffer.GetData()[write] = FlushTiny(value * m_lineParams[static_cast<size_t>(line)].gain);
  }
}

} // namespace Korva::Audio::DSP::Filters
