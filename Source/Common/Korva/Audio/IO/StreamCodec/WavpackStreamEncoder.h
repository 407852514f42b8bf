#pragma once

#include <Korva/Audio/DSP/Streams/IAudioStream.h>
#include <Korva/Audio/IO/StreamCodec/StreamCodecContext.h>
#include <Korva/Containers/IVector.h>

#include <cstdint>
#include <vector>

namespace Korva::Audio::DSP {

// The send side of the network stream: one packet of float channels into one
// frame of codec blocks (one block per channel stream), always as 32-bit
// floats with full scale at exponent 127. Reopens the codec only when its
// settings change; used by one thread at a time.
class WavpackStreamBaseEncoder
{
public:
  explicit WavpackStreamBaseEncoder(int channelCount);
  virtual ~WavpackStreamBaseEncoder();
  WavpackStreamBaseEncoder(const WavpackStreamBaseEncoder&) = delete;
  WavpackStreamBaseEncoder& operator=(const WavpackStreamBaseEncoder&) = delete;

  void Configure(int frameLength, double sampleRate);
  static int GetMaxEncodedSize(int frameLength, int channelCount);
  int GetMaxEncodedSize(int frameLength) const { return GetMaxEncodedSize(frameLength, m_config.channelCount); }
  // mode 0 fast, 1 default, 2 high, 3 very high; quality 0 (24 bits per
  // sample) to 1 (2 bits per sample).
  void SetLossyMode(int mode, double quality);
  void SetLosslessMode(int mode);
  // The bytes written to `output` (0 when nothing was produced or the codec
  // is unusable). `output` holds GetMaxEncodedSize(frameLength) bytes.
  int EncodeFrame(const Containers::IVector<IAudioStream>& streams, uint8_t* output, int frameLength);

  const StreamCodecConfig& GetConfig() const { return m_config; }
  bool IsUsable() const { return m_usable; }

private:
  static int WriteBlock(void* identifier, void* bytes, int32_t count);
  void SetFlagsAndBitrate(int flags, float bitrate);
  bool Reopen();

  StreamCodecConfig m_config;
  StreamCodecContext* m_context = nullptr;
  uint8_t* m_output = nullptr;
  int m_written = 0;
  int m_firstBlockSize = 0;
  int m_capacity = 0;
  bool m_failed = false;
  std::vector<int32_t> m_interleaved;
  bool m_changed = true;
  bool m_usable = true;
};

class WavpackStreamSingleFrameEncoder final : public WavpackStreamBaseEncoder
{
public:
  using WavpackStreamBaseEncoder::WavpackStreamBaseEncoder;
};

} // namespace Korva::Audio::DSP
