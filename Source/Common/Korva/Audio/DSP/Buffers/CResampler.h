#pragma once

#include "Korva/Audio/DSP/Streams/IAudioStream.h"
#include "Korva/Core/Buffers/Array.h"

struct SRC_STATE_tag;

namespace Korva::Audio::DSP {

// Converts several channels by one sample-rate ratio (output rate / input
// rate, 1/256 to 256) with one mono libsamplerate converter per channel.
// Quality modes: 0 fastest, 2 best, anything else medium (callers clamp
// negative modes to 0). Used by one thread at a time; Process and ProcessRaw
// allocate nothing.
class CResampler
{
public:
  CResampler(int channels, int mode);
  CResampler(const CResampler&) = delete;
  CResampler& operator=(const CResampler&) = delete;
  ~CResampler();

  // Converts frames samples of each channel (contiguous streams) and returns
  // the samples produced per channel. Each output stream takes at most
  // ceil(frames·ratio) samples, and never more than its size. Without
  // channels it only counts what a block would produce, carrying the
  // fraction so that nothing drifts.
  int Process(const IConstAudioStreams& input, IAudioStreams& output, int frames, double ratio);
  // With a fixed output capacity; returns the input samples consumed per
  // channel. One pointer per converter in each array.
  int ProcessRaw(const float* const* input, float* const* output, int inputFrames, int outputFrames, double ratio);
  // Resets every converter, feeds it silence up to its first output and
  // returns the latency in output samples, -1 when a converter fails. Resets
  // allocate nothing, so a used resampler can be primed again while audio
  // runs.
  double Prime(double ratio);

  int GetMode() const { return m_mode; }
  int GetChannelsCount() const { return m_converters.GetSize(); }
  double GetCarry() const { return m_carry; }

  // The libsamplerate converter type of a mode.
  static int ConverterType(int mode);

private:
  Core::Array<SRC_STATE_tag*> m_converters;
  int m_mode;
  double m_carry = 0;
};

} // namespace Korva::Audio::DSP
