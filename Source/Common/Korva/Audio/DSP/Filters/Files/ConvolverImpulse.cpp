/*
 * Turns a loaded impulse response and a row of parameter values into the response a convolver
 * runs, and plans the block sizes for it. ReadImpulseSettings scales raw parameters into factors
 * and fractions, which EditImpulse applies in a fixed order: resample, normalise, trim, reverse,
 * scale, fade, then add the dry part. EffectiveImpulseLength finds where a response falls silent,
 * and ChooseConvolverStages splits a length into stages. The functions keep no state between
 * calls, and the source data is only read.
 */
#include "Korva/Audio/DSP/Filters/Files/ConvolverImpulse.h"

#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"

#include "Korva/Audio/DSP/Convolution/FFTConvolver.h"
#include "Korva/Audio/DSP/Streams/IAudioStream.h"
#include "Korva/Audio/IO/AudioFiles.h"
#include "Korva/Audio/IO/CAudioData.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Korva::Audio::DSP::Filters {

namespace {

// The fade exponent from the scaled rate (-9 to 9): 0.4 at -100 %, 4 at 0 %,
// 40 at +100 %.
double FadeExponent(double rate)
{
  return rate > 0.0 ? 4.0 * rate + 4.0 : 4.0 / (1.0 - rate);
}

// A planar copy of count samples from first on of every channel.
std::unique_ptr<CAudioData> CopyPlanar(const IAudioData& source, int64_t first, int64_t count)
{
  auto copy = std::make_unique<CAudioData>();
  const int channels = source.GetStreams().GetCount();
  if (!copy->AllocatePlanar(channels, static_cast<uint64_t>(std::max<int64_t>(count, 0))))
    return nullptr;
  copy->SetSampleRate(source.GetSampleRate());
  for (int c = 0; c < channels; ++c)
  {
    const IAudioStream& stream = *source.GetStreams().GetAt(c);
    float* target = copy->GetChannels()[c].GetWriteData();
    const float* samples = stream.GetReadData();
    // A channel that ends before first + count is padded with zeros, and one without data becomes
    // silence, so the copy has count samples in each channel.
    const int64_t available = samples == nullptr ? 0 : std::max<int64_t>(stream.GetSize() - first, 0);
    for (int64_t k = 0; k < count; ++k)
      target[k] = k < available ? samples[(first + k) * stream.GetStride()] : 0.0f;
  }
  return copy;
}

// Multiplies the first or last span samples by (k / span) ^ exponent, where k counts inwards from
// the edge. The edge sample gets gain 0. With length 1000, fraction 0.25 and rate 0, the span is
// 250 and the exponent 4, so sample 125 is scaled by 0.5 ^ 4 = 0.0625.
void Fade(float* samples, int64_t length, double fraction, double rate, bool fromEnd)
{
  const int64_t span = static_cast<int64_t>(fraction * static_cast<double>(length));
  if (span <= 0)
    return;
  const double exponent = FadeExponent(rate);
  const double step = 1.0 / static_cast<double>(span);
  for (int64_t k = 0; k < span && k < length; ++k)
  {
    const float gain = static_cast<float>(std::pow(std::min(static_cast<double>(k) * step, 1.0), exponent));
    samples[fromEnd ? length - 1 - k : k] *= gain;
  }
}

} // namespace

SImpulseSettings ReadImpulseSettings(const Containers::IConstValueVector<double>& values)
{
  // Stored values outside a parameter's range (or not numbers) are held to
  // it, so no edit can make the response infinite.
  static const double kRanges[][2] = {{0, 100}, {-2, 2}, {0, 2},    {-20, 20},   {0, 1},    {0, 100},
                                      {0, 100}, {0, 100}, {-100, 100}, {0, 100}, {-100, 100}};
  // The index selects both the parameter and its row in kRanges, so the two must keep the same
  // order. NaN is tested first because clamp would let it through; infinities end at the range
  // limits.
  auto read = [&values](int index, double fallback) {
    const double value = index < values.GetCount() ? values.GetValue(index) : fallback;
    if (std::isnan(value))
      return fallback;
    return std::clamp(value, kRanges[index][0], kRanges[index][1]);
  };
  SImpulseSettings s;
  s.mix = read(0, 100.0) * 0.01;
  // A shift of +1 gives 0.5: the response is resampled to half the rate, has half as many samples,
  // and so sounds an octave higher when played at the full rate.
  s.shiftFactor = std::pow(2.0, -read(1, 0.0));
  const double normalize = read(2, 1.0);
  s.normalize = static_cast<int>(normalize >= 0.0 ? normalize + 0.5 : normalize - 0.5);
  s.gain = static_cast<float>(std::pow(10.0, read(3, 0.0) * 0.05));
  s.reverse = read(4, 0.0) > 0.5;
  s.start = read(5, 0.0) * 0.01;
  s.length = read(6, 100.0) * 0.01;
  s.fadeIn = read(7, 0.0) * 0.01;
  // Maps -100 to 100 % onto the -9 to 9 that FadeExponent takes.
  s.fadeInRate = read(8, 0.0) * 0.09;
  s.fadeOut = read(9, 0.0) * 0.01;
  s.fadeOutRate = read(10, 0.0) * 0.09;
  return s;
}

SEditedImpulse EditImpulse(const IAudioData& source, const SImpulseSettings& s, double sampleRate)
{
  SEditedImpulse result;
  const int channels = source.GetStreams().GetCount();
  // The energy is the largest sum of squares of one channel, taken from the source before
  // resampling; the ratio below accounts for the changed number of samples.
  float energy = 0.0f;
  for (int c = 0; c < channels; ++c)
  {
    const IAudioStream& stream = *source.GetStreams().GetAt(c);
    const float* samples = stream.GetReadData();
    float sum = 0.0f;
    for (int k = 0; samples != nullptr && k < stream.GetSize(); ++k)
      sum += samples[static_cast<int64_t>(k) * stream.GetStride()] * samples[static_cast<int64_t>(k) * stream.GetStride()];
    energy = std::max(energy, sum);
  }

  const double targetRate = sampleRate * s.shiftFactor;
  std::unique_ptr<CAudioData> resampled;
  double ratio = 1.0;
  if (targetRate != 0.0 && source.GetSampleRate() > 0.0 && targetRate != source.GetSampleRate())
  {
    resampled.reset(ResampleAudioData(source, 1, targetRate));
    // The ratio moves away from 1 only when resampling succeeded. Otherwise the source is used at
    // its own rate and the energy needs no correction.
    if (resampled != nullptr)
      ratio = targetRate / source.GetSampleRate();
  }
  const IAudioData& ir = resampled != nullptr ? *resampled : source;
  // The shortest channel limits the length.
  int64_t length = static_cast<int64_t>(ir.GetSamplesCount());
  for (int c = 0; c < channels && c < ir.GetStreams().GetCount(); ++c)
    length = std::min<int64_t>(length, ir.GetStreams().GetAt(c)->GetSize());

  float peak = 0.0f;
  for (int c = 0; c < ir.GetStreams().GetCount(); ++c)
  {
    const IAudioStream& stream = *ir.GetStreams().GetAt(c);
    const float* samples = stream.GetReadData();
    for (int k = 0; samples != nullptr && k < stream.GetSize(); ++k)
      peak = std::max(peak, std::fabs(samples[static_cast<int64_t>(k) * stream.GetStride()]));
  }
  float normaliser = 1.0f;
  if (s.normalize == kNormalizeAmplitude)
    normaliser = peak > 0.0f ? 1.0f / peak : 1.0f;
  else if (s.normalize == kNormalizeEnergy)
    normaliser = static_cast<float>(1.0 / (ratio * std::max(static_cast<double>(energy), 1.0)));
  normaliser = NormalOrZero(normaliser);
  const float totalGain = normaliser * s.gain;
  // Samples near the float limit times a gain above 1 stay representable.
  result.peakValue = static_cast<float>(
      std::min(static_cast<double>(peak) * static_cast<double>(totalGain), static_cast<double>(FLT_MAX)));

  const bool unedited = totalGain == 1.0f && s.start == 0.0 && s.fadeIn == 0.0 && s.length == 1.0 &&
                        s.fadeOut == 0.0 && s.mix == 1.0 && !s.reverse;
  if (unedited)
  {
    result.length = length;
    // This is null when nothing was resampled, which tells the caller to use the source itself;
    // the length is set in either case.
    result.data = std::move(resampled);
    return result;
  }
  // The length fraction applies to what remains after the start. With 1000 samples, start 0.2 and
  // length 0.5, 200 are skipped and 400 of the remaining 800 are kept.
  const int64_t start = static_cast<int64_t>(s.start * static_cast<double>(length));
  length = std::max<int64_t>(length - start, 0);
  if (s.length < 1.0)
    length = static_cast<int64_t>(std::max(s.length, 0.0) * static_cast<double>(length));
  result.data = CopyPlanar(ir, start, length);
  // When the copy cannot be allocated, length stays 0, which tells this case from the unedited one
  // with a non-empty response.
  if (result.data == nullptr)
    return result;
  result.length = length;
  const float scale = totalGain * static_cast<float>(s.mix);
  for (int c = 0; c < result.data->GetStreams().GetCount(); ++c)
  {
    float* samples = result.data->GetChannels()[c].GetWriteData();
    // Reversing comes before the fades, so the fade-in shapes the start that is heard.
    if (s.reverse)
      std::reverse(samples, samples + length);
    for (int64_t k = 0; k < length; ++k)
      samples[k] = NormalOrZero(samples[k] * scale);
    if (s.fadeIn != 0.0)
      Fade(samples, length, s.fadeIn, s.fadeInRate, false);
    if (s.fadeOut != 0.0)
      Fade(samples, length, s.fadeOut, s.fadeOutRate, true);
    // An impulse of 1 - mix at sample 0 passes the input through undelayed. It is added last
    // because a fade-in would silence sample 0, and gain and normalisation must not scale the dry
    // part. At mix 0.3 the response is scaled by 0.3 and 0.7 is added here.
    if (length > 0)
      samples[0] += static_cast<float>(1.0 - s.mix);
  }
  return result;
}

// Scans backwards, so silence inside the response is kept and only the tail is dropped. A silent
// or empty response gives 0.
int64_t EffectiveImpulseLength(const float* samples, int stride, int64_t count)
{
  for (int64_t k = count; k > 0; --k)
    if (std::fabs(samples[(k - 1) * stride]) > 1e-10f)
      return k;
  return 0;
}

std::vector<SConvolverStage> ChooseConvolverStages(int headBlock, int64_t effectiveLength)
{
  // A host block of 480 becomes a head of 512, and deferral then starts at 16 * 512 = 8192; a head
  // of 64 would give 1024, so the floor of 4096 applies.
  const size_t head = fftconvolver::NextPowerOf2(static_cast<size_t>(std::max(headBlock, 1)));
  // Transforms past 32768 points gain little and grow the working set.
  constexpr size_t kLargestBlock = 16384;
  // Stages of 16 host blocks or more, and of 4096 samples at least, go to the
  // worker, where they run beside the audio thread: a start and its
  // collection cost a wake-up, which so many blocks hide. The audio thread
  // keeps the short stages, whose work at the end of their block stays small.
  const size_t deferFrom = std::max<size_t>(4096, 16 * head);
  return PlanConvolverStages(head, static_cast<size_t>(std::max<int64_t>(effectiveLength, 0)), kLargestBlock,
                             deferFrom);
}

} // namespace Korva::Audio::DSP::Filters
