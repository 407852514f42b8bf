// Saved audio data (a binary data object blob) through the audio-data reader.
// Whatever it accepts it writes back, and that reads back to the same rate,
// counts, silent flags and samples.
#include "FuzzCheck.h"

#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/Audio/IO/AudioDataSerialization.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

// The fuzzer's memory budget, not a limit of the reader: documents that
// describe more samples than this are not read.
bool IsSmallEnough(const Korva::Serialization::CMemDataObject& document)
{
  int channels = 0;
  int64_t samples = 0;
  document.ReadInt("channelsCount", channels);
  document.ReadInt64("samplesCount", samples);
  if (channels < 0 || channels > 64 || samples < 0 || samples > (1 << 16))
    return false;
  for (int i = 0; i < channels; ++i)
  {
    int stride = 1;
    document.ReadInt(("audioChannel" + std::to_string(i) + "Increment").c_str(), stride);
    if (stride > 64)
      return false;
  }
  return true;
}

bool SameSamples(const Korva::Audio::IAudioData& a, const Korva::Audio::IAudioData& b)
{
  const auto& left = a.GetStreams();
  const auto& right = b.GetStreams();
  if (left.GetCount() != right.GetCount())
    return false;
  for (int c = 0; c < left.GetCount(); ++c)
  {
    const auto& x = *left.GetAt(c);
    const auto& y = *right.GetAt(c);
    if (x.IsSilent() != y.IsSilent() || x.GetSize() != y.GetSize())
      return false;
    if (x.GetReadData() == nullptr || y.GetReadData() == nullptr)
      continue;
    for (int i = 0; i < x.GetSize(); ++i)
    {
      const float p = x.GetReadData()[static_cast<ptrdiff_t>(i) * x.GetStride()];
      const float q = y.GetReadData()[static_cast<ptrdiff_t>(i) * y.GetStride()];
      if (!(p == q || (std::isnan(p) && std::isnan(q))))
        return false;
    }
  }
  return true;
}

// A channel whose samples the document carries reads back with memory: the
// reader never drops what it was given.
bool KeepsCarriedSamples(const Korva::Serialization::CMemDataObject& document, const Korva::Audio::IAudioData& read)
{
  if (read.GetSamplesCount() == 0)
    return true;
  const auto& streams = read.GetStreams();
  for (int c = 0; c < streams.GetCount(); ++c)
  {
    void* const sizeOnly = nullptr;
    uint64_t stored = 0;
    const std::string key = "audioChannel" + std::to_string(c) + "Samples";
    if (document.ReadData(key.c_str(), sizeOnly, stored) && stored >= sizeof(float) && !streams.GetAt(c)->IsSilent() &&
        streams.GetAt(c)->GetReadData() == nullptr)
      return false;
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Korva::Serialization::CMemDataObject document;
  uint64_t blobSize = size;
  if (!document.ReadBinary(static_cast<const void*>(data), blobSize) || !IsSmallEnough(document))
    return 0;
  std::unique_ptr<Korva::Audio::IAudioData> read(Korva::Audio::DeSerializeAudioData(document, nullptr));
  if (read == nullptr)
    return 0;
  KORVA_FUZZ_CHECK(KeepsCarriedSamples(document, *read));
  Korva::Serialization::CMemDataObject written;
  KORVA_FUZZ_CHECK(Korva::Audio::SerializeAudioData(written, *read));
  std::unique_ptr<Korva::Audio::IAudioData> again(Korva::Audio::DeSerializeAudioData(written, nullptr));
  KORVA_FUZZ_CHECK(again != nullptr);
  KORVA_FUZZ_CHECK(again->GetSamplesCount() == read->GetSamplesCount());
  const double rate = read->GetSampleRate();
  KORVA_FUZZ_CHECK(again->GetSampleRate() == rate || (std::isnan(rate) && std::isnan(again->GetSampleRate())));
  KORVA_FUZZ_CHECK(SameSamples(*read, *again));
  return 0;
}
