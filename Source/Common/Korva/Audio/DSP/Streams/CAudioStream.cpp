/*
 * Keeps a float buffer, its offset and stride, its ownership and its silent state together through
 * copies, moves and re-attachment. A deep copy is made just for an owned source with memory; other
 * copies share the pointer, and a move leaves the source empty. Zeroing after a switch to silence
 * runs at once or, in deferred mode, is left pending until GetReadData or GetWriteData asks for
 * the memory, so samples read through the raw buffer pointer may still be stale.
 */
#include "Korva/Audio/DSP/Streams/CAudioStream.h"

#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"

#include <algorithm>
#include <cstring>

namespace Korva::Audio::DSP {

namespace {

// Floats from the buffer start up to and including the last sample. Stride 0
// streams still hold their one sample.
long long GetBufferSpan(int offset, int size, int stride)
{
  // The larger of two ends is taken because a stride of 0 makes the first one too short: offset 0,
  // size 64, stride 0 gives max(0, 1) = 1 float, while size 4 with stride 2 gives max(8, 7) = 8.
  if (size <= 0)
    return 0;
  const long long lastSample = static_cast<long long>(size - 1) * stride;
  return std::max(static_cast<long long>(offset) + size * static_cast<long long>(stride),
                  static_cast<long long>(offset) + lastSample + 1);
}

} // namespace

CAudioStream::CAudioStream(float* buffer, int size, int offset, int stride, bool owned)
    : m_buffer(buffer), m_offset(offset), m_size(size), m_stride(stride), m_owned(owned)
{
}

CAudioStream::CAudioStream(const CAudioStream& source)
    : m_buffer(nullptr), m_offset(0), m_size(0), m_stride(1), m_owned(false)
{
  CopyFrom(source);
}

CAudioStream& CAudioStream::operator=(const CAudioStream& source)
{
  // Releasing first would free the very memory to be copied on a self-assignment, hence the test.
  if (this != &source)
  {
    ReleaseBuffer();
    CopyFrom(source);
  }
  return *this;
}

CAudioStream::CAudioStream(CAudioStream&& source) noexcept
    : m_buffer(source.m_buffer), m_offset(source.m_offset), m_size(source.m_size), m_stride(source.m_stride),
      m_owned(source.m_owned), m_silent(source.m_silent), m_pendingClear(source.m_pendingClear),
      m_deferClearing(source.m_deferClearing)
{
  // Ownership has to leave the source before it is reset, or ReleaseBuffer would delete the memory
  // this stream has just taken over.
  source.m_owned = false;
  source.ReleaseBuffer();
}

CAudioStream& CAudioStream::operator=(CAudioStream&& source) noexcept
{
  if (this != &source)
  {
    ReleaseBuffer();
    m_buffer = source.m_buffer;
    m_offset = source.m_offset;
    m_size = source.m_size;
    m_stride = source.m_stride;
    m_owned = source.m_owned;
    m_silent = source.m_silent;
    m_pendingClear = source.m_pendingClear;
    m_deferClearing = source.m_deferClearing;
    source.m_owned = false;
    source.ReleaseBuffer();
  }
  return *this;
}

CAudioStream::~CAudioStream()
{
  ReleaseBuffer();
}

void CAudioStream::CopyFrom(const CAudioStream& source)
{
  m_offset = source.m_offset;
  m_size = source.m_size;
  m_stride = source.m_stride;
  m_owned = source.m_owned;
  m_silent = source.m_silent;
  m_pendingClear = source.m_pendingClear;
  m_deferClearing = source.m_deferClearing;
  m_buffer = source.m_buffer;
  if (!source.m_owned)
    return;
  // m_owned is already true here, so the shared pointer must go before the allocation: if new
  // throws, a later release then deletes null and not the source's memory.
  m_buffer = nullptr;
  if (source.m_buffer == nullptr)
  {
    m_owned = false;
    return;
  }
  // The copy starts at the buffer's first float, not at the first sample, so the offset and stride
  // taken from the source stay valid in it.
  const long long span = GetBufferSpan(m_offset, m_size, m_stride);
  if (span <= 0)
  {
    m_owned = false;
    return;
  }
  m_buffer = new float[static_cast<size_t>(span)];
  std::memcpy(m_buffer, source.m_buffer, static_cast<size_t>(span) * sizeof(float));
}

void CAudioStream::ReleaseBuffer()
{
  if (m_owned)
    delete[] m_buffer;
  // Everything returns to the empty state except the deferred clearing mode, which is a setting of
  // the stream and not of its buffer.
  m_buffer = nullptr;
  m_offset = 0;
  m_size = 0;
  m_stride = 1;
  m_owned = false;
  m_silent = false;
  m_pendingClear = false;
}

void CAudioStream::Attach(float* buffer, int size, int offset, int stride, bool owned)
{
  // Attaching the buffer already held frees nothing, so its size, layout or ownership can be
  // changed in place.
  if (m_owned && buffer != m_buffer)
    delete[] m_buffer;
  m_buffer = buffer;
  m_size = size;
  m_offset = offset;
  m_stride = stride;
  m_owned = owned;
  // A clear still due was meant for the earlier contents; dropping it leaves the attached samples
  // as they are.
  m_pendingClear = false;
}

const float* CAudioStream::GetReadData() const
{
  if (m_buffer == nullptr)
    return nullptr;
  // Although const, this may write to the buffer: a pending clear has to run before the caller
  // sees the samples.
  ApplyPendingClear();
  return m_buffer + m_offset;
}

AudioStreamView CAudioStream::GetReadView() const
{
  return {GetReadData(), m_size, m_stride, m_silent};
}

float* CAudioStream::GetWriteData()
{
  // The flag drops even without memory. The pending clear still runs below, so samples the caller
  // doesn't overwrite read as zeros and not as old data.
  m_silent = false;
  if (m_buffer == nullptr)
    return nullptr;
  ApplyPendingClear();
  return m_buffer + m_offset;
}

void CAudioStream::SetSilent(bool silent)
{
  // Repeating the current state costs nothing, so silence set twice zeroes once. Leaving silence
  // keeps a pending clear, which the next access carries out.
  if (silent == m_silent)
    return;
  m_silent = silent;
  if (!silent)
    return;
  if (m_deferClearing)
    m_pendingClear = true;
  else
    ZeroSamples();
}

void CAudioStream::Clear()
{
  // Zeroes at once even in deferred mode, which makes a pending clear redundant.
  m_pendingClear = false;
  ZeroSamples();
  m_silent = false;
}

void CAudioStream::ApplyPendingClear() const
{
  if (!m_pendingClear)
    return;
  m_pendingClear = false;
  ZeroSamples();
}

void CAudioStream::ZeroSamples() const
{
  if (m_buffer != nullptr)
    ZeroStridedSamples(m_buffer + m_offset, m_stride, m_size);
}

} // namespace Korva::Audio::DSP
