#include <Korva/Audio/IO/StreamCodec/WavpackStreamEncoder.h>

#include <Korva/Audio/IO/StreamCodec/StreamEncoder.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Korva::Audio::DSP {

namespace {

constexpr int kModeFlags[4] = {ConfigFastFlag, 0, ConfigHighFlag, ConfigVeryHighFlag};

int ModeFlag(int mode) { return kModeFlags[std::clamp(mode, 0, 3)]; }

int ChannelMask(int channels)
{
  if (channels == 1)
    return 4;
  if (channels == 2)
    return 3;
  return channels <= 18 ? (1 << channels) - 1 : 0x3FFFF;
}

} // namespace

WavpackStreamBaseEncoder::WavpackStreamBaseEncoder(int channelCount)
{
  std::memset(&m_config, 0, sizeof m_config);
  m_config.bitsPerSample = 32;
  m_config.bytesPerSample = 4;
  m_config.configFlags = ConfigExtraMode | ConfigVeryHighFlag;
  m_config.xmode = 1;
  m_config.channelCount = channelCount;
  m_config.floatNormExp = 127;
  m_config.channelMask = ChannelMask(channelCount);
  m_context = OpenStreamEncoder(WriteBlock, this, nullptr);
}

WavpackStreamBaseEncoder::~WavpackStreamBaseEncoder() { CloseStreamCodec(m_context); }

void WavpackStreamBaseEncoder::Configure(int frameLength, double sampleRate)
{
  m_config.sampleRate = int(sampleRate + 0.5);
  m_interleaved.resize(size_t(std::max(frameLength, 0)) * size_t(std::max(m_config.channelCount, 0)));
}

int WavpackStreamBaseEncoder::GetMaxEncodedSize(int frameLength, int channelCount)
{
  return std::max(frameLength, 50) * channelCount * 8 + 1024;
}

void WavpackStreamBaseEncoder::SetFlagsAndBitrate(int flags, float bitrate)
{
  if (flags != m_config.configFlags || bitrate != m_config.bitrate)
    m_changed = true;
  m_config.configFlags = flags;
  m_config.bitrate = bitrate;
}

void WavpackStreamBaseEncoder::SetLossyMode(int mode, double quality)
{
  const double bits = std::clamp(24.0 - 22.0 * quality, 0.0, 24.0);
  SetFlagsAndBitrate(ConfigExtraMode | ConfigHybridFlag | ModeFlag(mode), float(bits));
}

void WavpackStreamBaseEncoder::SetLosslessMode(int mode) { SetFlagsAndBitrate(ConfigExtraMode | ModeFlag(mode), 0.0f); }

int WavpackStreamBaseEncoder::WriteBlock(void* identifier, void* bytes, int32_t count)
{
  auto* self = static_cast<WavpackStreamBaseEncoder*>(identifier);
  if (self->m_failed || count <= 0 || !self->m_output)
    return 0;
  const int room = self->m_capacity - self->m_written;
  const int copied = std::min(room, int(count));
  if (copied > 0)
    std::memcpy(self->m_output + self->m_written, bytes, size_t(copied));
  if (self->m_written == 0)
    self->m_firstBlockSize = copied;
  self->m_written += copied;
  return copied == count ? 1 : 0;
}

bool WavpackStreamBaseEncoder::Reopen()
{
  CloseStreamCodec(m_context);
  m_context = OpenStreamEncoder(WriteBlock, this, nullptr);
  return m_context && SetStreamConfiguration(m_context, &m_config, -1, nullptr) && InitStreamPacking(m_context);
}

int WavpackStreamBaseEncoder::EncodeFrame(const Containers::IVector<IAudioStream>& streams, uint8_t* output,
                                          int frameLength)
{
  const int blockSamples = std::max(frameLength, 50);
  if (blockSamples != m_config.customBlockSamples)
    m_changed = true;
  m_config.customBlockSamples = blockSamples;
  if (m_changed && m_usable)
  {
    m_usable = Reopen();
    m_changed = false;
  }
  if (!output || !m_usable || frameLength <= 0 || blockSamples > 8000)
    return 0;
  const int channels = m_config.channelCount;
  m_output = output;
  m_capacity = GetMaxEncodedSize(frameLength);
  m_written = 0;
  m_failed = false;
  const int32_t* samples;
  const IAudioStream* single = channels == 1 && streams.GetCount() >= 1 ? streams.GetAt(0) : nullptr;
  if (single && single->GetStride() == 1 && single->GetReadData() && single->GetSize() >= frameLength &&
      !single->IsSilent())
    samples = reinterpret_cast<const int32_t*>(single->GetReadData());
  else
  {
    m_interleaved.resize(size_t(frameLength) * size_t(channels));
    for (int c = 0; c < channels; ++c)
    {
      const IAudioStream* stream = c < streams.GetCount() ? streams.GetAt(c) : nullptr;
      const float* data = stream && !stream->IsSilent() ? stream->GetReadData() : nullptr;
      const int stride = stream ? stream->GetStride() : 0;
      const int size = stream ? stream->GetSize() : 0;
      for (int i = 0; i < frameLength; ++i)
      {
        const float value = data && i < size ? data[size_t(i) * size_t(stride)] : 0.0f;
        std::memcpy(&m_interleaved[size_t(i) * size_t(channels) + size_t(c)], &value, 4);
      }
    }
    samples = m_interleaved.data();
  }
  // A frame the codec could not pack (a block over the block limit) is not
  // handed out in part: the caller sends the packet uncompressed, and the
  // next frame starts from a fresh context.
  const bool packed = PackStreamSamples(m_context, samples, uint32_t(frameLength)) && FlushStreamSamples(m_context);
  m_output = nullptr;
  if (!packed)
  {
    m_changed = true;
    return 0;
  }
  return m_written;
}

} // namespace Korva::Audio::DSP
