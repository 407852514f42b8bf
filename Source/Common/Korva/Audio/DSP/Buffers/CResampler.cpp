/*
 * Runs one mono libsamplerate converter per channel, all at the ratio given with the call. Prime
 * resets the converters and measures their latency on silence; Process and ProcessRaw then push
 * audio through them, the first reporting samples produced and the second samples consumed. The
 * converters keep history between calls, so the blocks of a stream must arrive in order.
 */
#include "Korva/Audio/DSP/Buffers/CResampler.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>

namespace Korva::Audio::DSP {

namespace {

constexpr int kPrimeInputCapacity = 256;
constexpr int kPrimeOutputCapacity = 1024;
// A converter that has produced nothing after this many calls is taken as
// failed, so priming can never spin.
constexpr int kPrimeMaxCalls = 1 << 16;

SRC_DATA Block(const float* in, float* out, int inputFrames, int outputFrames, double ratio)
{
  SRC_DATA data{};
  data.data_in = in;
  data.data_out = out;
  data.input_frames = inputFrames;
  data.output_frames = outputFrames;
  data.src_ratio = ratio;
  // More input follows each block, so the converter must not flush its tail here.
  data.end_of_input = 0;
  return data;
}

} // namespace

int CResampler::ConverterType(int mode)
{
  switch (mode)
  {
  case 0: return SRC_SINC_FASTEST;
  case 2: return SRC_SINC_BEST_QUALITY;
  default: return SRC_SINC_MEDIUM_QUALITY;
  }
}

CResampler::CResampler(int channels, int mode) : m_mode(mode)
{
  m_converters.SetSize(std::max(channels, 0));
  for (SRC_STATE*& converter : m_converters)
  {
    int error = 0;
    // A failed creation leaves a null entry, on which every conversion fails.
    converter = src_new(ConverterType(mode), 1, &error);
  }
}

CResampler::~CResampler()
{
  for (SRC_STATE* converter : m_converters)
    if (converter != nullptr)
      src_delete(converter);
}

int CResampler::Process(const IConstAudioStreams& input, IAudioStreams& output, int frames, double ratio)
{
  const int n = std::min({m_converters.GetSize(), input.GetCount(), output.GetCount()});
  if (n == 0)
  {
    // The fraction moves on to the next call: 3 frames at ratio 1.5 give 4 and carry 0.5, and the
    // next 3 give 5.
    const double produced = frames * ratio + m_carry;
    const int whole = int(produced);
    m_carry = produced - whole;
    return whole;
  }
  const int capacity = int(std::ceil(frames * ratio));
  int result = 0;
  for (int i = 0; i < n; ++i)
  {
    SRC_STATE* converter = m_converters[i];
    if (converter == nullptr)
      continue;
    IAudioStream* out = output.GetAt(i);
    SRC_DATA data = Block(input.GetAt(i)->GetReadData(), out->GetWriteData(), frames,
                          std::min(capacity, out->GetSize()), ratio);
    // The last converter that succeeds sets the result; 0 comes back when none does.
    if (src_process(converter, &data) == 0)
      result = int(data.output_frames_gen);
  }
  return result;
}

int CResampler::ProcessRaw(const float* const* input, float* const* output, int inputFrames, int outputFrames,
                           double ratio)
{
  int result = 0;
  for (int i = 0; i < m_converters.GetSize(); ++i)
  {
    SRC_STATE* converter = m_converters[i];
    if (converter == nullptr)
      continue;
    SRC_DATA data = Block(input[i], output[i], inputFrames, outputFrames, ratio);
    if (src_process(converter, &data) == 0)
      result = int(data.input_frames_used);
  }
  return result;
}

double CResampler::Prime(double ratio)
{
  m_carry = 0;
  const float silence[kPrimeInputCapacity] = {};
  float scratch[kPrimeOutputCapacity];
  // Small steps keep the measurement fine: ratio 0.25 feeds 4 samples for 1 output, ratio 4 feeds
  // 4 for 16.
  const int chunk = std::min(int(std::max(ratio, 1 / ratio) + 0.5), kPrimeInputCapacity);
  const int outCount = std::min(int(chunk * ratio + 0.5), kPrimeOutputCapacity);

  double result = 0;
  for (SRC_STATE* converter : m_converters)
  {
    if (converter == nullptr)
    {
      result = -1;
      continue;
    }
    // A converter that has run holds samples; priming starts it afresh.
    src_reset(converter);
    result = -1;
    long used = 0;
    for (int call = 0; call < kPrimeMaxCalls; ++call)
    {
      SRC_DATA data = Block(silence, scratch, chunk, outCount, ratio);
      if (src_process(converter, &data) != 0)
        break;
      used += data.input_frames_used;
      if (data.output_frames_gen != 0)
      {
        // Input consumed, counted in output samples, less what has already come out: 40 samples
        // used at ratio 2 with 8 produced give 72.
        result = double(used) * ratio - double(data.output_frames_gen);
        break;
      }
    }
  }
  return result;
}

} // namespace Korva::Audio::DSP
