/*
 * Manages a growable sample buffer whose contents, silent flag and change count must move
 * together: operations that alter size, memory or flag here also raise the count that readers
 * compare.
 */
#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"

#include <atomic>
#include <cstring>

namespace Korva::Audio::DSP {

std::uint64_t NewStreamChangeCount()
{
  // Relaxed: only the uniqueness of each value counts, not its order with
  // other memory.
  static std::atomic<std::uint64_t> nextStream{1};
  // The shift spaces starting counts 2^32 apart (4294967296, then 8589934592), so a stream would
  // need that many changes to reach the next one's start.
  return nextStream.fetch_add(1, std::memory_order_relaxed) << 32;
}

CDynamicAudioStream::CDynamicAudioStream() : m_samples(Core::CStepGrowthStrategy(1))
{
}

CDynamicAudioStream::CDynamicAudioStream(const CDynamicAudioStream& source)
    : m_deferClearing(source.m_deferClearing), m_samples(Core::CStepGrowthStrategy(1)), m_silent(source.m_silent),
      m_pendingClear(source.m_pendingClear)
{
  m_samples = source.m_samples;
}

CDynamicAudioStream& CDynamicAudioStream::operator=(const CDynamicAudioStream& source)
{
  if (this != &source)
  {
    m_deferClearing = source.m_deferClearing;
    m_samples = source.m_samples;
    m_silent = source.m_silent;
    m_pendingClear = source.m_pendingClear;
    // Assignment raises this stream's own count and doesn't take the source's, so readers notice
    // the new contents.
    NoteChange();
  }
  return *this;
}

const float* CDynamicAudioStream::GetReadData() const
{
  ApplyPendingClear();
  return m_samples.GetBuffer();
}

AudioStreamView CDynamicAudioStream::GetReadViewAfterClear() const
{
  ClearPending();
  return {m_samples.GetBuffer(), m_samples.GetCount(), 1, m_silent};
}

float* CDynamicAudioStream::GetWriteDataAfterClear() const
{
  ClearPending();
  return m_samples.GetBuffer();
}

void CDynamicAudioStream::SetSilent(bool silent)
{
  if (silent == m_silent)
    return;
  m_silent = silent;
  NoteChange();
  if (m_deferClearing)
    m_pendingClear = true;
  else
    ZeroSamples();
}

void CDynamicAudioStream::SetSize(int size, bool shrink)
{
  const int oldSize = m_samples.GetCount();
  const float* oldBuffer = m_samples.GetBuffer();
  // Growing ends silence first, which zeroes the old samples or marks them for it; the clear below
  // then completes that before the resize.
  if (size > oldSize)
    SetSilent(false);
  ApplyPendingClear();
  m_samples.SetSize(size, shrink);
  const int newSize = m_samples.GetCount();
  // The address is compared too, because storage can be reallocated while the size stays the same.
  if (newSize != oldSize || m_samples.GetBuffer() != oldBuffer)
    NoteChange();
  // Growing from 64 to 100 samples zeroes the last 36.
  if (newSize > oldSize)
    std::memset(m_samples.GetBuffer() + oldSize, 0, static_cast<size_t>(newSize - oldSize) * sizeof(float));
}

void CDynamicAudioStream::ClearPending() const
{
  // Const because reads trigger it; the flag and the samples are mutable for this.
  m_pendingClear = false;
  ZeroSamples();
}

void CDynamicAudioStream::ZeroSamples() const
{
  if (m_samples.GetCount() > 0)
    std::memset(m_samples.GetBuffer(), 0, static_cast<size_t>(m_samples.GetCount()) * sizeof(float));
}

} // namespace Korva::Audio::DSP
