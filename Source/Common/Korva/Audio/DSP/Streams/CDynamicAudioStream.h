#pragma once

#include "Korva/Audio/DSP/Streams/FindExactStreams.h"
#include "Korva/Audio/DSP/Streams/IAudioStream.h"
#include "Korva/Audio/DSP/Streams/IAudioStreamsGeneration.h"
#include "Korva/Core/Buffers/TDynamicVector.h"
#include "Korva/CoreUtilities/TDynamicCollection.h"


namespace Korva::Audio::DSP {

// A contiguous stream (stride 1) that owns a growable sample buffer. The
// scratch and exchange buffers of the system are collections of these
// (CDynamicAudioStreams).
//
// The change count goes up with every change of the memory or the size, with
// every change of the silent flag through SetSilent and with every
// assignment; a new or copied stream starts at a count no stream held before
// (NewStreamChangeCount). GetWriteData clearing the flag leaves it (see
// IAudioStreamsGeneration).
class CDynamicAudioStream final : public IAudioStream
{
public:
  using Samples = Core::TDynamicVector<float, Core::CStepGrowthStrategy, Core::TMemoryCopier>;

  CDynamicAudioStream();
  CDynamicAudioStream(const CDynamicAudioStream& source);
  CDynamicAudioStream& operator=(const CDynamicAudioStream& source);
  ~CDynamicAudioStream() override = default;

  const float* GetReadData() const override;
  // Every gain, copy and sum asks for the view or the memory of each channel
  // of each block: inline for the callers that know the type, and a pending
  // clear leaves by a jump, so the usual read saves no register.
  float* GetWriteData() override
  {
    m_silent = false;
    if (m_pendingClear)
      return GetWriteDataAfterClear();
    return m_samples.GetBuffer();
  }
  int GetSize() const override { return m_samples.GetCount(); }
  int GetStride() const override { return 1; }
  bool IsSilent() const override { return m_silent; }
  AudioStreamView GetReadView() const override
  {
    if (m_pendingClear)
      return GetReadViewAfterClear();
    return {m_samples.GetBuffer(), m_samples.GetCount(), 1, m_silent};
  }
  // A change of the flag in either direction zeroes the samples, so a stream
  // that stops being silent holds zeros.
  void SetSilent(bool silent) override;

  // Samples added by growing are zeros: a silent stream turns into zeros
  // before it grows, and the new tail is cleared. The storage shrinks to
  // exactly size only with shrink and when it is a whole growth step larger.
  void SetSize(int size, bool shrink = false);
  int GetCapacity() const { return m_samples.GetCapacity(); }

  void SetDeferClearing(bool defer) { m_deferClearing = defer; }

  std::uint64_t GetChangeCount() const { return m_changeCount; }

private:
  void NoteChange() { ++m_changeCount; }
  void ZeroSamples() const;
  // Every read and write checks: the check stays inline.
  void ApplyPendingClear() const
  {
    if (m_pendingClear)
      ClearPending();
  }
  void ClearPending() const;
  // The reads and the write after a pending clear, out of the usual road.
  [[gnu::noinline]] AudioStreamView GetReadViewAfterClear() const;
  [[gnu::noinline]] float* GetWriteDataAfterClear() const;

  bool m_deferClearing = false;
  // Mutable so that a deferred clear can run on first read.
  mutable Samples m_samples;
  bool m_silent = false;
  mutable bool m_pendingClear = false;
  // Not copied: a copy is a stream of its own.
  std::uint64_t m_changeCount = NewStreamChangeCount();
};

// Dynamic streams read as a channel set that counts its channels' changes:
// the generation is the sum of the channels' change counts, which only grows
// while the channels stay (each count only goes up, and a replaced channel's
// new stream starts above every count held before). A vector makes all its
// streams at once, so their counts start at consecutive values: channels
// moved in from another vector bring another sum too.
class CDynamicAudioStreams : public CoreUtilities::TDynamicCollection<CDynamicAudioStream, IAudioStream>,
                             public IAudioStreamsGeneration
{
public:
  AudioStreamsStamp GetStamp() const override
  {
    const int count = m_items.GetCount();
    std::uint64_t generation = 0;
    for (int i = 0; i < count; ++i)
      generation += m_items[i].GetChangeCount();
    return {count, generation};
  }

  // The set itself when it is exactly this type, else null (see
  // FindExactStreams).
  static CDynamicAudioStreams* Find(IAudioStreams& streams)
  {
    return FindExactStreams<CDynamicAudioStreams>(streams);
  }
  static const CDynamicAudioStreams* Find(const IConstAudioStreams& streams)
  {
    return FindExactStreams<CDynamicAudioStreams>(streams);
  }
};

} // namespace Korva::Audio::DSP
