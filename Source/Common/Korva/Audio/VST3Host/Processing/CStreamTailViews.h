#pragma once

#include "Korva/Audio/DSP/Streams/IAudioStream.h"

#include <cstddef>
#include <vector>

namespace Korva::Audio::VST3Host {
// Read-only views of the last samples of a block's streams: what a delay
// line of that length needs to continue from the block's end. Sized outside
// the audio thread; Aim allocates nothing.
class CStreamTailViews final : public DSP::IConstAudioStreams
{
public:
  void SetCapacity(int streams) { m_views.resize(static_cast<size_t>(streams)); }
  // The last tail samples of the first streams of source (at most the
  // capacity); tail must not exceed samplesCount.
  const DSP::IConstAudioStreams& Aim(const DSP::IConstAudioStreams& source, int samplesCount, int tail);

  int GetCount() const override { return m_count; }
  const DSP::IAudioStream* GetAt(int index) const override { return &m_views[static_cast<size_t>(index)]; }

private:
  class CView final : public DSP::IAudioStream
  {
  public:
    void Aim(const DSP::IAudioStream& source, int offset, int size);
    const float* GetReadData() const override { return m_data; }
    float* GetWriteData() override { return nullptr; }
    int GetSize() const override { return m_size; }
    int GetStride() const override { return m_stride; }
    bool IsSilent() const override { return m_silent; }
    void SetSilent(bool) override {}

  private:
    const float* m_data = nullptr;
    int m_size = 0;
    int m_stride = 1;
    bool m_silent = true;
  };

  std::vector<CView> m_views;
  int m_count = 0;
};
} // namespace Korva::Audio::VST3Host
