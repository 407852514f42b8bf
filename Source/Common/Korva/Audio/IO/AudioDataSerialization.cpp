// The saved form of audio data. Reading checks every offset, stride and
// length of a document against the memory it describes before a sample is
// read or a buffer is sized.
#include <Korva/Audio/IO/AudioDataSerialization.h>

#include <Korva/Audio/DSP/Streams/AudioStreamFunctions.h>
#include <Korva/Audio/DSP/Buffers/CAudioDataCurve.h>
#include <Korva/Audio/DSP/Buffers/IAudioDataFormat.h>
#include <Korva/Audio/IO/CAudioData.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace Korva::Audio {
namespace {

// More channels than any recording has; a document asking for more is not
// audio data.
constexpr int kMaxChannels = 4096;
// Streams index their samples with 32-bit integers.
constexpr int64_t kMaxExtent = INT32_MAX;
// Zeroed memory one document may ask for beyond the samples it carries
// (silent channels, a silent block, channels longer than their samples):
// 512 MiB. Samples a document carries are bounded by the document itself.
constexpr int64_t kMaxUnbackedFloats = int64_t{1} << 27;

std::string ChannelKey(int channel, const char* suffix)
{
  return "audioChannel" + std::to_string(channel) + suffix;
}

// Floats from a stream's read position up to and including its last sample.
int64_t ReadExtent(int64_t samples, int64_t stride) { return samples == 0 ? 0 : (samples - 1) * stride + 1; }

// Floats a planar channel owns: samples x stride, as streams copy them, and
// the one sample a stride-0 (constant) channel repeats.
int64_t PlanarFloats(int64_t samples, int64_t stride)
{
  return std::max(samples * stride, ReadExtent(samples, stride));
}

bool AllSilent(const DSP::IConstAudioStreams& streams)
{
  for (int i = 0; i < streams.GetCount(); ++i)
    if (!streams.GetAt(i)->IsSilent())
      return false;
  return true;
}

struct SChannelForm
{
  bool silent = false;
  int stride = 1;
  int offset = 0;
  const DSP::IAudioStream* previous = nullptr;
};

// The floats of a planar channel that its document does not carry and that
// reading would fill with zeros.
int64_t UnbackedFloats(const Serialization::IReadDataStream& stream, const SChannelForm& form, int channel,
                       int64_t floats)
{
  if (form.silent)
    return floats;
  void* const sizeOnly = nullptr;
  uint64_t stored = 0;
  if (stream.ReadData(ChannelKey(channel, "Samples").c_str(), sizeOnly, stored))
    return std::max<int64_t>(0, floats - static_cast<int64_t>(stored / sizeof(float)));
  // An incremental document keeps the previous samples.
  const int64_t held = form.previous != nullptr
                         ? ReadExtent(form.previous->GetSize(), std::max(form.previous->GetStride(), 0))
                         : 0;
  return std::max<int64_t>(0, floats - held);
}

} // namespace

bool SerializeAudioData(Serialization::IWriteDataStream& stream, const IAudioData& data)
{
  const DSP::IConstAudioStreams& streams = data.GetStreams();
  const int channels = streams.GetCount();
  const int64_t samples = static_cast<int64_t>(data.GetSamplesCount());
  bool ok = stream.WriteInt("channelsCount", channels);
  ok = stream.WriteInt64("samplesCount", samples) && ok;
  ok = stream.WriteDouble("sampleRate", data.GetSampleRate()) && ok;
  int blockLength = 0;
  const float* block = DSP::GetInterleavedBuffer(streams, &blockLength);
  const bool interleaved = block != nullptr;
  ok = stream.WriteBool("interleaved", interleaved) && ok;
  if (interleaved)
  {
    const bool silent = AllSilent(streams);
    ok = stream.WriteBool("silent", silent) && ok;
    if (silent)
      ok = stream.WriteInt64("interleavedDataLength", blockLength) && ok;
    else
      ok = stream.WriteData("samples", block, static_cast<uint64_t>(blockLength) * sizeof(float)) && ok;
  }
  for (int i = 0; i < channels; ++i)
  {
    const DSP::IAudioStream& channel = *streams.GetAt(i);
    ok = stream.WriteBool(ChannelKey(i, "Silent").c_str(), channel.IsSilent()) && ok;
    const int stride = channel.GetStride();
    ok = stream.WriteInt(ChannelKey(i, "Increment").c_str(), stride) && ok;
    if (interleaved)
    {
      const int offset = static_cast<int>(channel.GetReadData() - block);
      ok = stream.WriteInt(ChannelKey(i, "Offset").c_str(), offset) && ok;
    }
    else if (!channel.IsSilent())
    {
      // The samples up to the channel's last one: a strided view ends there,
      // and its buffer may end there too.
      const float* samplesData = channel.GetReadData();
      const int64_t held = std::min<int64_t>(samples, channel.GetSize());
      const int64_t floats = samplesData == nullptr || stride < 0 ? 0 : ReadExtent(held, stride);
      ok = stream.WriteData(ChannelKey(i, "Samples").c_str(), samplesData,
                            static_cast<uint64_t>(floats) * sizeof(float)) && ok;
    }
  }
  return ok;
}

IAudioData* DeSerializeAudioData(const Serialization::IReadDataStream& stream, IAudioData* existing)
{
  const bool incremental = existing != nullptr && stream.IsIncremental();
  const IAudioData* previous = incremental ? existing : nullptr;
  const DSP::IConstAudioStreams* previousStreams = previous != nullptr ? &previous->GetStreams() : nullptr;

  int channels = previousStreams != nullptr ? previousStreams->GetCount() : 0;
  int64_t samples = previous != nullptr ? static_cast<int64_t>(previous->GetSamplesCount()) : 0;
  double sampleRate = previous != nullptr ? previous->GetSampleRate() : 0;
  const bool hasChannels = stream.ReadInt("channelsCount", channels);
  const bool hasSamples = stream.ReadInt64("samplesCount", samples);
  const bool hasRate = stream.ReadDouble("sampleRate", sampleRate);
  if (!incremental && !(hasChannels && hasSamples && hasRate))
    return nullptr;
  if (channels < 0 || channels > kMaxChannels || samples < 0 ||
      static_cast<uint64_t>(samples) > CAudioData::kMaxSamplesCount)
    return nullptr;

  auto data = std::make_unique<CAudioData>();
  data->SetSampleRate(sampleRate);
  (void)data->SetSamplesCount(static_cast<uint64_t>(samples));
  data->GetChannels().SetSize(channels);
  if (channels == 0 || samples == 0)
    return data.release();

  int previousBlockLength = 0;
  const float* previousBlock =
    previousStreams != nullptr ? DSP::GetInterleavedBuffer(*previousStreams, &previousBlockLength) : nullptr;
  bool interleaved = previousBlock != nullptr;
  if (!stream.ReadBool("interleaved", interleaved) && !incremental)
    return nullptr;

  // The interleaved block: its length, and its samples unless it is silent.
  bool haveBlock = false;
  bool silentBlock = false;
  int64_t blockLength = 0;
  std::unique_ptr<float[]> block;
  if (interleaved)
  {
    silentBlock = previousStreams != nullptr && AllSilent(*previousStreams);
    stream.ReadBool("silent", silentBlock);
    if (silentBlock)
    {
      // A silent block without a length is refused: nothing says how far
      // its channels reach.
      blockLength = previousBlock != nullptr ? previousBlockLength : -1;
      stream.ReadInt64("interleavedDataLength", blockLength);
      if (blockLength < 0)
        return nullptr;
      haveBlock = true;
    }
    else
    {
      void* bytes = nullptr;
      uint64_t size = 0;
      if (stream.ReadData("samples", bytes, size))
      {
        std::unique_ptr<char[]> owned(static_cast<char*>(bytes));
        blockLength = static_cast<int64_t>(std::min<uint64_t>(size / sizeof(float), kMaxExtent));
        if (blockLength > 0)
        {
          block.reset(new (std::nothrow) float[static_cast<size_t>(blockLength)]);
          if (block == nullptr)
            return nullptr;
          std::memcpy(block.get(), bytes, static_cast<size_t>(blockLength) * sizeof(float));
          haveBlock = true;
        }
      }
      else if (previousBlock != nullptr)
      {
        blockLength = previousBlockLength;
        block.reset(new (std::nothrow) float[static_cast<size_t>(blockLength)]);
        if (block == nullptr)
          return nullptr;
        std::copy_n(previousBlock, blockLength, block.get());
        haveBlock = true;
      }
      else
        return nullptr;
    }
  }

  // Every channel's form, checked against the block or against the limits
  // of a stream before anything is allocated for it.
  std::vector<SChannelForm> forms(static_cast<size_t>(channels));
  int64_t needed = 0;
  int64_t unbacked = 0;
  for (int i = 0; i < channels; ++i)
  {
    SChannelForm& form = forms[static_cast<size_t>(i)];
    form.previous =
      previousStreams != nullptr && i < previousStreams->GetCount() ? previousStreams->GetAt(i) : nullptr;
    form.silent = form.previous != nullptr && form.previous->IsSilent();
    stream.ReadBool(ChannelKey(i, "Silent").c_str(), form.silent);
    form.stride = form.previous != nullptr ? form.previous->GetStride() : 1;
    if (!stream.ReadInt(ChannelKey(i, "Increment").c_str(), form.stride) && form.previous == nullptr)
      return nullptr;
    if (haveBlock)
    {
      const bool previousOffset = form.previous != nullptr && previousBlock != nullptr;
      form.offset = previousOffset ? static_cast<int>(form.previous->GetReadData() - previousBlock) : 0;
      if (!stream.ReadInt(ChannelKey(i, "Offset").c_str(), form.offset) && !previousOffset)
        return nullptr;
      if (form.stride < 1 || form.offset < 0)
        return nullptr;
      needed = std::max(needed, form.offset + ReadExtent(samples, form.stride));
      if (needed > blockLength || needed > kMaxExtent)
        return nullptr;
    }
    else
    {
      if (form.stride < 0 || samples * form.stride > kMaxExtent)
        return nullptr;
      unbacked += UnbackedFloats(stream, form, i, PlanarFloats(samples, form.stride));
    }
  }
  if (haveBlock && silentBlock)
    unbacked += needed;
  if (unbacked > kMaxUnbackedFloats)
    return nullptr;
  if (haveBlock && silentBlock)
  {
    // What the channels reach, not what the document claims: a declared
    // length beyond them sizes nothing.
    block.reset(new (std::nothrow) float[static_cast<size_t>(needed)]());
    if (block == nullptr)
      return nullptr;
  }

  CAudioData::CChannels& built = data->GetChannels();
  // Channel 0 owns the block; the others view it.
  float* const shared = block.release();
  for (int i = 0; i < channels; ++i)
  {
    const SChannelForm& form = forms[static_cast<size_t>(i)];
    DSP::CAudioStream& channel = built[i];
    if (haveBlock)
      channel.Attach(shared, static_cast<int>(samples), form.offset, form.stride, /*owned=*/i == 0);
    else
    {
      const int64_t floats = PlanarFloats(samples, form.stride);
      if (floats != 0)
      {
        // A document may describe more audio than memory holds: that is a
        // refused document, not a failure of the program.
        std::unique_ptr<float[]> buffer(new (std::nothrow) float[static_cast<size_t>(floats)]());
        if (buffer == nullptr)
          return nullptr;
        if (!form.silent)
        {
          uint64_t size = static_cast<uint64_t>(floats) * sizeof(float);
          void* const target = buffer.get();
          if (!stream.ReadData(ChannelKey(i, "Samples").c_str(), target, size))
          {
            const float* earlier = form.previous != nullptr ? form.previous->GetReadData() : nullptr;
            if (earlier == nullptr)
              return nullptr;
            const int64_t held = ReadExtent(form.previous->GetSize(), std::max(form.previous->GetStride(), 0));
            std::copy_n(earlier, std::min(held, floats), buffer.get());
          }
        }
        channel.Attach(buffer.release(), static_cast<int>(samples), 0, form.stride, /*owned=*/true);
      }
      else
        channel.Attach(nullptr, static_cast<int>(samples), 0, form.stride, /*owned=*/false);
    }
    if (form.silent)
      channel.SetSilent(true);
  }
  return data.release();
}

namespace {

// The saved form above, offered to the DSP layer's values that hold audio data
// (the audio data curve), which cannot include this layer. Installed when the
// program links this file, that is whenever it saves or reads audio data.
class CAudioDataFormat final : public IAudioDataFormat
{
public:
  bool Write(Serialization::IWriteDataStream& stream, const IAudioData& data) const override
  {
    return SerializeAudioData(stream, data);
  }
  IAudioData* Read(const Serialization::IReadDataStream& stream, IAudioData* existing) const override
  {
    return DeSerializeAudioData(stream, existing);
  }
};

const bool s_formatInstalled = []
{
  InstallAudioDataFormat();
  return true;
}();

} // namespace

void InstallAudioDataFormat()
{
  static const CAudioDataFormat format;
  CAudioDataCurve::SetAudioDataFormat(&format);
}

} // namespace Korva::Audio
