#pragma once

#include "Korva/Audio/DSP/IAudioStream.h"

#include <vector>

namespace KorvaExt::VSTPlugin {
// One of the host's channel buffers as the core reads or writes it: the
// host's contiguous buffer for one block, not owned. The grid reads every
// channel a few times a block through the interface, so each answer is a
// load or two (no offset, stride or deferred clearing to look at, unlike
// the general CAudioStream).
//
// A VST2 host's buffers are never silent. The core may mark a channel
// silent within a block (its samples are then zeroed at once, so the host
// reads zeros); the channel then raises its set's flag, and the set clears
// the marks before the next block.
class CVSTHostChannel final : public Korva::Audio::DSP::IAudioStream
{
public:
  const float* GetReadData() const override { return m_buffer; }
  float* GetWriteData() override
  {
    if (m_silent) [[unlikely]]
      m_silent = false;
    return m_buffer;
  }
  int GetSize() const override { return m_size; }
  int GetStride() const override { return 1; }
  bool IsSilent() const override { return m_silent; }
  Korva::Audio::DSP::AudioStreamView GetReadView() const override { return {m_buffer, m_size, 1, m_silent}; }
  // Becoming silent zeroes the samples (a silent stream holds zeros);
  // becoming non-silent leaves them.
  void SetSilent(bool silent) override;

  float* GetBuffer() const { return m_buffer; }
  // Points the channel at a host buffer of size samples, not silent.
  void Point(float* buffer, int size)
  {
    m_buffer = buffer;
    m_size = size;
    m_silent = false;
  }

private:
  friend class CVSTHostChannels;

  float* m_buffer = nullptr;
  int m_size = 0;
  bool m_silent = false;
  // The set's flag: some channel was marked silent.
  bool* m_silenceRaised = nullptr;
};

// The host's channels of one direction the core sees in a block: the first
// GetCount of a set sized on the main thread when the effect is made.
// Audio thread otherwise; nothing is allocated there.
class CVSTHostChannels final : public Korva::Audio::DSP::IAudioStreams
{
public:
  CVSTHostChannels() = default;
  // The channels point at the set's flag.
  CVSTHostChannels(const CVSTHostChannels&) = delete;
  CVSTHostChannels& operator=(const CVSTHostChannels&) = delete;

  // Main thread: room for count channels; none is listed until a block
  // lists them.
  void Resize(int count);

  int GetCount() const override { return m_count; }
  const Korva::Audio::DSP::IAudioStream* GetAt(int index) const override
  {
    return &m_channels[static_cast<size_t>(index)];
  }
  Korva::Audio::DSP::IAudioStream* GetAt(int index) override { return &m_channels[static_cast<size_t>(index)]; }

  // Audio thread: the channel at index (below the capacity), listed or not.
  CVSTHostChannel& operator[](int index) { return m_channels[static_cast<size_t>(index)]; }
  // Lists the first count channels (at most the capacity).
  void SetCount(int count) { m_count = count; }
  // Whether the set lists count channels pointing at these buffers for
  // frames. The check reads the channels themselves, which the core reads
  // next, rather than a copy of the host's pointers.
  bool PointsAt(float* const* buffers, int count, int frames) const
  {
    if (count != m_count)
      return false;
    const CVSTHostChannel* channels = m_channels.data();
    for (int i = 0; i < count; ++i)
      if (channels[i].m_buffer != buffers[i] || channels[i].m_size != frames) [[unlikely]]
        return false;
    return true;
  }
  // Clears the silent marks the core left on the listed channels, if any.
  void ClearSilence()
  {
    if (!m_silenceRaised) [[likely]]
      return;
    m_silenceRaised = false;
    for (int i = 0; i < m_count; ++i)
      m_channels[static_cast<size_t>(i)].m_silent = false;
  }

private:
  std::vector<CVSTHostChannel> m_channels;
  int m_count = 0;
  bool m_silenceRaised = false;
};
} // namespace KorvaExt::VSTPlugin
