#pragma once

#include "Korva/Audio/DSP/Streams/IAudioStream.h"

#include <vector>

namespace Korva::Audio::DSP {
// One of a plug-in host's channel buffers as our core reads or writes it:
// the host's contiguous buffer for one block, not owned. A grid reads every
// channel a few times a block through the interface, so each answer is a
// load or two and nothing else (no offset, stride or deferred clearing to
// look at, unlike the general CAudioStream).
//
// It also keeps the silence the host announced for the block (none for an
// output, and none from a host that cannot announce it). The core may change
// the silent flag within a block; when it leaves it other than the host's,
// the channel raises its set's flag, and the next block sets the flags back.
class CHostBufferChannel final : public IAudioStream
{
public:
  const float* GetReadData() const override { return m_buffer; }
  float* GetWriteData() override
  {
    if (m_silent) [[unlikely]]
      SetSilent(false);
    return m_buffer;
  }
  int GetSize() const override { return m_size; }
  int GetStride() const override { return 1; }
  bool IsSilent() const override { return m_silent; }
  AudioStreamView GetReadView() const override { return {m_buffer, m_size, 1, m_silent}; }
  // Becoming silent zeroes the samples (a silent stream holds zeros);
  // becoming non-silent leaves them.
  void SetSilent(bool silent) override;

  // Points the channel at a host buffer of size samples with the host's
  // silence for it.
  void Point(float* buffer, int size, bool hostSilent = false)
  {
    m_buffer = buffer;
    m_size = size;
    m_hostSilent = hostSilent;
    SetSilent(hostSilent);
  }
  void RestoreHostSilence()
  {
    if (m_silent != m_hostSilent)
      SetSilent(m_hostSilent);
  }

private:
  friend class CHostBufferChannels;

  float* m_buffer = nullptr;
  int m_size = 0;
  bool m_silent = false;
  bool m_hostSilent = false;
  // The set's flag: some channel's silence differs from the host's.
  bool* m_silenceChanged = nullptr;
};

// The host's channels of one direction the core sees in a block: the first
// GetCount of a set sized on the main thread while the host does not
// process. Audio thread otherwise; nothing is allocated there.
class CHostBufferChannels final : public IAudioStreams
{
public:
  CHostBufferChannels() = default;
  // The channels point at the set's flag.
  CHostBufferChannels(const CHostBufferChannels&) = delete;
  CHostBufferChannels& operator=(const CHostBufferChannels&) = delete;

  // Main thread: room for count channels; none is listed until a block
  // lists them.
  void Resize(int count);
  int GetCapacity() const { return static_cast<int>(m_channels.size()); }

  int GetCount() const override { return m_count; }
  const IAudioStream* GetAt(int index) const override { return &m_channels[static_cast<size_t>(index)]; }
  IAudioStream* GetAt(int index) override { return &m_channels[static_cast<size_t>(index)]; }

  // Audio thread: the channel at index (below the capacity), listed or not.
  CHostBufferChannel& operator[](int index) { return m_channels[static_cast<size_t>(index)]; }
  // Lists the first count channels (at most the capacity).
  void SetCount(int count) { m_count = count; }
  // Whether the set lists count channels pointing at these buffers for
  // frames. The check reads the channels themselves, which the core reads
  // next, rather than a copy of the host's pointers.
  bool PointsAt(float* const* buffers, int count, int frames) const
  {
    if (count != m_count)
      return false;
    const CHostBufferChannel* channels = m_channels.data();
    for (int i = 0; i < count; ++i)
      if (channels[i].m_buffer != buffers[i] || channels[i].m_size != frames) [[unlikely]]
        return false;
    return true;
  }
  // Sets the listed channels' silent flags back to the host's, when the
  // core left any other.
  void RestoreHostSilence()
  {
    if (!m_silenceChanged) [[likely]]
      return;
    m_silenceChanged = false;
    for (int i = 0; i < m_count; ++i)
      m_channels[static_cast<size_t>(i)].RestoreHostSilence();
  }

private:
  std::vector<CHostBufferChannel> m_channels;
  int m_count = 0;
  bool m_silenceChanged = false;
};
} // namespace Korva::Audio::DSP
