#pragma once

#include <Korva/Audio/DSP/Streams/CAudioStream.h>
#include <Korva/Audio/DSP/Buffers/IAudioData.h>
#include <Korva/Containers/TVectorAdapter.h>
#include <Korva/Core/Buffers/Array.h>
#include <Korva/Core/Lifetime/RefCountItem.h>

#include <cstdint>

namespace Korva::Audio {

// Decoded audio in memory: a sample rate, a number of samples per channel and
// one stream of 32-bit float samples per channel. The channels are planar
// (each owns its buffer), interleaved (channel 0 owns one buffer of frames x
// channels floats that channel i views at offset i with the channel count as
// stride) or views of memory that the producer keeps alive.
//
// A producer builds it on one thread before sharing it (there is no lock):
// sets the channel count through GetChannels().SetSize, gives each channel its
// buffer, then sets the rate and the samples count. Shared owners hold it
// through an AudioDataHolder.
class CAudioData : public virtual DSP::IAudioData
{
public:
  using CChannels = Core::Array<DSP::CAudioStream>;

  // Channel sizes are 32-bit: no channel holds more samples.
  static constexpr uint64_t kMaxSamplesCount = 0x7FFFFFFF;

  CAudioData();
  // The copy shares no owned memory with its source: owned buffers are
  // copied and the streams that view them view the copies; views of memory no
  // stream owns keep viewing it.
  CAudioData(const CAudioData& source);
  // A planar deep copy of any implementation. A source longer than
  // kMaxSamplesCount gives empty data (no channels, 0 samples, rate 0).
  explicit CAudioData(const DSP::IAudioData& source);
  CAudioData& operator=(const CAudioData&) = delete;
  ~CAudioData() override;

  double GetSampleRate() const override { return m_sampleRate; }
  uint64_t GetSamplesCount() const override { return m_samplesCount; }
  const Containers::IVector<DSP::IAudioStream>& GetStreams() const override { return m_streams; }
  Containers::IVector<DSP::IAudioStream>& GetStreams() override { return m_streams; }

  CChannels& GetChannels() { return m_channels; }
  const CChannels& GetChannels() const { return m_channels; }
  void SetSampleRate(double sampleRate) { m_sampleRate = sampleRate; }
  // False, changing nothing, above kMaxSamplesCount.
  [[nodiscard]] bool SetSamplesCount(uint64_t samplesCount);

  // The planar layout: channelsCount channels, each owning a buffer of
  // samplesCount floats (none for 0), and the samples count. False, with the
  // data left as it was, when samplesCount exceeds kMaxSamplesCount.
  [[nodiscard]] bool AllocatePlanar(int channelsCount, uint64_t samplesCount);

private:
  using CStreamsView = Containers::TVectorAdapter<DSP::CAudioStream, DSP::IAudioStream, CChannels,
                                                  Core::TIdentityConverter<DSP::IAudioStream, DSP::CAudioStream>>;

  void CopyChannelsFrom(const CChannels& source);

  double m_sampleRate = 0;
  uint64_t m_samplesCount = 0;
  CChannels m_channels;
  CStreamsView m_streams{&m_channels};
};

// The holder of audio data shared between owners on any thread (count 1 after
// construction); the last Release deletes it and the data it holds.
using AudioDataHolder = Core::MTRefCountItem<DSP::IAudioData&, Core::OwnedPtr<DSP::IAudioData>>;

} // namespace Korva::Audio
