#pragma once

#include "Korva/Audio/DSP/Streams/CEmptyStream.h"

namespace Korva::Audio::DSP {

// A set of silent channels: every channel is the same embedded constant
// stream. What a filter gets as input when it runs on silence. Changing the
// counts allocates nothing.
class CEmptyStreams : public IAudioStreams
{
public:
  CEmptyStreams(int channelsCount = 0, int samplesCount = 0);

  int GetCount() const override { return m_channelsCount; }
  const IAudioStream* GetAt(int) const override { return &m_stream; }
  IAudioStream* GetAt(int) override { return &m_stream; }

  void SetChannelsCount(int count) { m_channelsCount = count; }
  void SetSamplesCount(int count) { m_stream.SetSize(count); }
  int GetSamplesCount() const { return m_stream.GetSize(); }

private:
  int m_channelsCount;
  CEmptyStream m_stream;
};

} // namespace Korva::Audio::DSP
