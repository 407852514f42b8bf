/*
 * Holds one buffer per channel that a test fills, hands to the code under test through Streams or
 * Stream, and reads back through Get or Channel. Both accessors give references to the held
 * streams, so changes made in place, the silent flag included, show in the next read.
 */
#pragma once

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"

#include <functional>
#include <vector>

namespace Korva::Testing {

// A set of contiguous channels for driving filters in tests: sized once,
// filled by a function of (channel, sample), read back as vectors.
class CTestAudioStreams
{
public:
  CTestAudioStreams(int channels, int samples) { Resize(channels, samples); }

  void Resize(int channels, int samples)
  {
    m_streams.SetSize(channels);
    for (int channel = 0; channel < channels; ++channel)
    {
      m_streams.GetItem(channel).SetSize(samples);
      // Get answers 0 for a silent stream without looking at its data, so a flag still set would
      // hide the samples written.
      m_streams.GetItem(channel).SetSilent(false);
    }
  }
  // Goes channel by channel: a function with state sees every sample of channel 0 before the first
  // of channel 1.
  void Fill(const std::function<float(int channel, int sample)>& value)
  {
    for (int channel = 0; channel < m_streams.GetCount(); ++channel)
    {
      Audio::DSP::CDynamicAudioStream& stream = m_streams.GetItem(channel);
      float* samples = stream.GetWriteData();
      for (int k = 0; k < stream.GetSize(); ++k)
        samples[k] = value(channel, k);
    }
  }
  float Get(int channel, int sample) const
  {
    const Audio::DSP::IAudioStream& stream = *m_streams.GetAt(channel);
    return stream.IsSilent() ? 0.0f : stream.GetReadData()[sample];
  }
  std::vector<float> Channel(int channel) const
  {
    std::vector<float> samples(static_cast<size_t>(m_streams.GetAt(channel)->GetSize()));
    for (size_t k = 0; k < samples.size(); ++k)
      samples[k] = Get(channel, static_cast<int>(k));
    return samples;
  }
  Audio::DSP::CDynamicAudioStreams& Streams() { return m_streams; }
  Audio::DSP::CDynamicAudioStream& Stream(int channel) { return m_streams.GetItem(channel); }
  int GetChannels() const { return m_streams.GetCount(); }

private:
  Audio::DSP::CDynamicAudioStreams m_streams;
};

} // namespace Korva::Testing
