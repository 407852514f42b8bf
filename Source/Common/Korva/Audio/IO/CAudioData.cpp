/*
 * Holds audio as a set of channel streams plus a sample rate and a samples count, and makes deep
 * copies of it. Copying from the abstract interface always goes through a fresh planar allocation,
 * while copying the same class keeps each channel's offset and stride, so interleaved data stays
 * interleaved. Both paths end with the copy's owned channels holding buffers of their own.
 */
#include <Korva/Audio/IO/CAudioData.h>

#include <Korva/Audio/DSP/Streams/AudioStreamFunctions.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace Korva::Audio {

namespace {

// Floats from a stream's buffer start up to and including its last sample.
size_t BufferExtent(const DSP::CAudioStream& stream)
{
  if (stream.GetSize() <= 0)
    return 0;
  // Widened before multiplying, since 500 million samples at stride 8 already pass the range of
  // int.
  const size_t lastSample = size_t(stream.GetOffset()) + size_t(stream.GetSize() - 1) * size_t(stream.GetStride());
  return std::max(lastSample + 1, size_t(stream.GetOffset()) + size_t(stream.GetSize()) * size_t(stream.GetStride()));
}

// The range is half-open, so base + extent itself is outside. The std comparison objects order
// pointers into unrelated buffers, which the built-in operators leave unspecified.
bool Contains(const float* base, size_t extent, const float* pointer)
{
  std::less_equal<const float*> lessEqual;
  return pointer != nullptr && lessEqual(base, pointer) && std::less<const float*>()(pointer, base + extent);
}

} // namespace

CAudioData::CAudioData() = default;

CAudioData::CAudioData(const CAudioData& source)
    : DSP::IAudioData(), m_sampleRate(source.m_sampleRate), m_samplesCount(source.m_samplesCount)
{
  CopyChannelsFrom(source.m_channels);
}

CAudioData::CAudioData(const DSP::IAudioData& source)
{
  const uint64_t samplesCount = source.GetSamplesCount();
  const Containers::IVector<DSP::IAudioStream>& sourceStreams = source.GetStreams();
  // On refusal the object stays without channels and the source's rate is not taken over.
  if (!AllocatePlanar(sourceStreams.GetCount(), samplesCount))
    return;
  m_sampleRate = source.GetSampleRate();
  if (samplesCount != 0)
    DSP::CopyStreams(sourceStreams, m_streams, int(samplesCount));
}

CAudioData::~CAudioData() = default;

// Records the count only; the channels' sizes are left to the caller. A refused count leaves the
// old one.
bool CAudioData::SetSamplesCount(uint64_t samplesCount)
{
  if (samplesCount > kMaxSamplesCount)
    return false;
  m_samplesCount = samplesCount;
  return true;
}

// The limit is checked before anything changes, so a refusal keeps the current channels. Buffers
// start zeroed, and with a count of 0 the channels exist without buffers.
bool CAudioData::AllocatePlanar(int channelsCount, uint64_t samplesCount)
{
  if (samplesCount > kMaxSamplesCount)
    return false;
  m_channels.SetSize(0);
  m_channels.SetSize(channelsCount);
  if (samplesCount != 0)
    for (DSP::CAudioStream& channel : m_channels)
      channel.Attach(new float[samplesCount](), int(samplesCount), 0, 1, /*owned=*/true);
  m_samplesCount = samplesCount;
  return true;
}

void CAudioData::CopyChannelsFrom(const CChannels& source)
{
  const int count = source.GetSize();
  m_channels.SetSize(count);
  // Owned buffers first, so the views below can find their copies.
  for (int i = 0; i < count; ++i)
  {
    const DSP::CAudioStream& from = source[i];
    DSP::CAudioStream& to = m_channels[i];
    const size_t extent = BufferExtent(from);
    float* buffer = from.GetBuffer();
    const bool owned = from.IsOwned() && buffer != nullptr && extent > 0;
    if (owned)
    {
      buffer = new float[extent];
      std::memcpy(buffer, from.GetBuffer(), extent * sizeof(float));
    }
    // A channel that is not owned gets a null placeholder, which the second pass recognises by
    // IsOwned() being false.
    to.Attach(owned ? buffer : nullptr, from.GetSize(), from.GetOffset(), from.GetStride(), owned);
  }
  for (int i = 0; i < count; ++i)
  {
    const DSP::CAudioStream& from = source[i];
    DSP::CAudioStream& to = m_channels[i];
    if (!to.IsOwned())
    {
      float* buffer = from.GetBuffer();
      for (int j = 0; j < count; ++j)
      {
        const DSP::CAudioStream& owner = source[j];
        if (m_channels[j].IsOwned() && Contains(owner.GetBuffer(), BufferExtent(owner), from.GetBuffer()))
        {
          // Keeps the distance into the owner's buffer: a view starting 3 floats in starts 3
          // floats into the copy. If no channel owns the memory, the view goes on pointing at the
          // source's, which must then outlive this copy.
          buffer = m_channels[j].GetBuffer() + (from.GetBuffer() - owner.GetBuffer());
          break;
        }
      }
      to.Attach(buffer, from.GetSize(), from.GetOffset(), from.GetStride(), /*owned=*/false);
    }
    // The samples of a silent source are zeros, so marking the copy silent
    // zeroes nothing that holds content.
    if (from.IsSilent())
      to.SetSilent(true);
  }
}

} // namespace Korva::Audio
