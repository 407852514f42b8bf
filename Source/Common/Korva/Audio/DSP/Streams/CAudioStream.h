#pragma once

#include "Korva/Audio/DSP/Streams/IAudioStream.h"

namespace Korva::Audio::DSP {

// A stream over a float buffer that it may or may not own. The shells fill
// such streams in place with the host's channel pointers every block.
//
// With deferred clearing, SetSilent(true) only marks the samples for clearing
// and the first access through GetReadData or GetWriteData zeroes them.
class CAudioStream final : public IAudioStream
{
public:
  CAudioStream(float* buffer = nullptr, int size = 0, int offset = 0, int stride = 1, bool owned = false);
  // An owned source with memory is deep-copied; otherwise the buffer is shared.
  CAudioStream(const CAudioStream& source);
  // Takes the buffer (and its ownership) as it is, so streams that view an
  // owned buffer keep viewing it when an array of streams relocates them.
  // The source is left empty.
  CAudioStream(CAudioStream&& source) noexcept;
  CAudioStream& operator=(const CAudioStream& source);
  CAudioStream& operator=(CAudioStream&& source) noexcept;
  ~CAudioStream() override;

  const float* GetReadData() const override;
  float* GetWriteData() override;
  int GetSize() const override { return m_size; }
  int GetStride() const override { return m_stride; }
  bool IsSilent() const override { return m_silent; }
  AudioStreamView GetReadView() const override;
  // Becoming silent zeroes the samples; becoming non-silent leaves them.
  void SetSilent(bool silent) override;

  // Points the stream at other memory; an owned buffer held before is freed.
  // The silent flag is kept.
  void Attach(float* buffer, int size, int offset = 0, int stride = 1, bool owned = false);
  void SetBuffer(float* buffer) { Attach(buffer, m_size, m_offset, m_stride, false); }
  void SetSize(int size) { m_size = size; }
  void SetOffset(int offset) { m_offset = offset; }
  void SetStride(int stride) { m_stride = stride; }
  float* GetBuffer() const { return m_buffer; }
  int GetOffset() const { return m_offset; }
  bool IsOwned() const { return m_owned; }

  // Zeroes the samples and clears the silent flag.
  void Clear();

  void SetDeferClearing(bool defer) { m_deferClearing = defer; }
  bool IsDeferClearing() const { return m_deferClearing; }

private:
  void ZeroSamples() const;
  void ApplyPendingClear() const;
  void ReleaseBuffer();
  void CopyFrom(const CAudioStream& source);

  float* m_buffer;
  int m_offset;
  int m_size;
  int m_stride;
  bool m_owned;
  bool m_silent = false;
  // Only used with deferred clearing: the samples still have to be zeroed.
  mutable bool m_pendingClear = false;
  bool m_deferClearing = false;
};

} // namespace Korva::Audio::DSP
