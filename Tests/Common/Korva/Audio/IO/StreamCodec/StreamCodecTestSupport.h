#pragma once

#include <Korva/Audio/IO/StreamCodec/StreamDecoder.h>
#include <Korva/Audio/IO/StreamCodec/StreamEncoder.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Korva::Audio::DSP::Testing {

struct SEncoded
{
  std::vector<uint8_t> bytes;
  std::vector<size_t> blockSizes;
  std::string error;
  bool ok = false;
};

inline int CollectBlock(void* identifier, void* bytes, int32_t count)
{
  auto* encoded = static_cast<SEncoded*>(identifier);
  const auto* p = static_cast<const uint8_t*>(bytes);
  encoded->bytes.insert(encoded->bytes.end(), p, p + count);
  encoded->blockSizes.push_back(size_t(count));
  return 1;
}

// A float configuration as the network send side makes it.
inline StreamCodecConfig FloatConfig(int channels, int rate, int blockSamples, bool hybrid = false, float bitrate = 0)
{
  StreamCodecConfig config{};
  config.bitsPerSample = 32;
  config.bytesPerSample = 4;
  config.configFlags = ConfigExtraMode | ConfigVeryHighFlag | (hybrid ? ConfigHybridFlag : 0);
  config.xmode = 1;
  config.channelCount = channels;
  config.floatNormExp = 127;
  config.channelMask = channels == 1 ? 4 : (channels == 2 ? 3 : (channels <= 18 ? (1 << channels) - 1 : 0x3FFFF));
  config.sampleRate = rate;
  config.customBlockSamples = blockSamples;
  config.bitrate = bitrate;
  return config;
}

inline StreamCodecConfig IntegerConfig(int channels, int rate, int bits, int bytes, int blockSamples = 0)
{
  StreamCodecConfig config{};
  config.bitsPerSample = bits;
  config.bytesPerSample = bytes;
  config.configFlags = ConfigExtraMode | ConfigHighFlag;
  config.xmode = 1;
  config.channelCount = channels;
  config.channelMask = channels == 1 ? 4 : (channels == 2 ? 3 : (1 << channels) - 1);
  config.sampleRate = rate;
  config.customBlockSamples = blockSamples;
  return config;
}

// The pass kernels this processor runs: the plain one always, the vector
// one where it has AVX2.
inline std::vector<EStreamKernel> AvailableStreamKernels()
{
  std::vector<EStreamKernel> kernels = {EStreamKernel::Plain};
  if (FastestStreamKernel() != EStreamKernel::Plain)
    kernels.push_back(FastestStreamKernel());
  return kernels;
}

inline const char* StreamKernelName(EStreamKernel kernel)
{
  return kernel == EStreamKernel::Plain ? "plain kernel" : "vector kernel";
}

// One frame: pack, flush, as the send side does; by the processor's fastest
// pass kernel unless another is given.
inline SEncoded Encode(const StreamCodecConfig& config, const std::vector<int32_t>& interleaved,
                       EStreamKernel kernel = FastestStreamKernel())
{
  SEncoded encoded;
  StreamCodecContext* context = OpenStreamEncoder(CollectBlock, &encoded, nullptr);
  context->kernel = kernel;
  const uint32_t frames = uint32_t(interleaved.size() / size_t(config.channelCount));
  encoded.ok = SetStreamConfiguration(context, &config, -1, nullptr) && InitStreamPacking(context) &&
               PackStreamSamples(context, interleaved.data(), frames) && FlushStreamSamples(context);
  if (!encoded.ok)
    encoded.error = context->errorText;
  CloseStreamCodec(context);
  return encoded;
}

// A hybrid frame with its correction stream: the main blocks and the
// correction blocks, each collected as the encoder hands them out.
struct SEncodedPair
{
  SEncoded main;
  SEncoded correction;
  std::string error;
  bool ok = false;
};

inline SEncodedPair EncodeWithCorrection(const StreamCodecConfig& config, const std::vector<int32_t>& interleaved)
{
  SEncodedPair encoded;
  StreamCodecConfig withCorrection = config;
  withCorrection.configFlags |= ConfigHybridFlag | ConfigCreateCorrection;
  StreamCodecContext* context = OpenStreamEncoder(CollectBlock, &encoded.main, &encoded.correction);
  const uint32_t frames = uint32_t(interleaved.size() / size_t(config.channelCount));
  encoded.ok = SetStreamConfiguration(context, &withCorrection, -1, nullptr) && InitStreamPacking(context) &&
               PackStreamSamples(context, interleaved.data(), frames) && FlushStreamSamples(context);
  if (!encoded.ok)
    encoded.error = context->errorText;
  encoded.main.ok = encoded.correction.ok = encoded.ok;
  CloseStreamCodec(context);
  return encoded;
}

struct SDecoded
{
  std::vector<int32_t> samples;
  int channels = 0;
  int rate = 0;
  int mode = 0;            // as opened
  int modeAfterUnpack = 0;  // with what the blocks showed (a lossy block clears lossless)
  uint32_t crcErrors = 0;
  uint32_t frames = 0;
  std::string error;
  bool opened = false;
};

// Decodes a frame, with its correction stream when one is given.
inline SDecoded Decode(const std::vector<uint8_t>& bytes, uint32_t frames,
                       const std::vector<uint8_t>* correction = nullptr)
{
  SDecoded decoded;
  char error[80] = {};
  StreamCodecContext* context =
      OpenStreamDecoder(bytes.data(), bytes.size(), correction ? correction->data() : nullptr,
                        correction ? correction->size() : 0, 0, error, 0x800, 0);
  decoded.error = error;
  if (!context)
    return decoded;
  decoded.opened = true;
  decoded.channels = GetStreamChannelCount(context);
  decoded.rate = GetStreamSampleRate(context);
  decoded.mode = GetStreamMode(context);
  decoded.samples.assign(size_t(frames) * size_t(decoded.channels), 0x5A5A5A5A);
  decoded.frames = UnpackStreamSamples(context, decoded.samples.data(), frames);
  decoded.crcErrors = GetStreamCrcErrors(context);
  decoded.modeAfterUnpack = GetStreamMode(context);
  CloseStreamCodec(context);
  return decoded;
}

inline int32_t FloatBits(float value)
{
  int32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

inline float BitsFloat(int32_t bits)
{
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

} // namespace Korva::Audio::DSP::Testing

namespace Korva::Audio::DSP::Testing {

struct SSubBlock
{
  uint8_t id;
  std::vector<uint8_t> data;
};

// The sub-blocks of one block (header included in `block`).
inline std::vector<SSubBlock> SplitBlock(const uint8_t* block, size_t length)
{
  std::vector<SSubBlock> out;
  StreamSubBlockWalker walker{block, length, kStreamHeaderBytes};
  StreamSubBlock sub;
  while (walker.Next(sub) == StreamSubBlockWalker::EStep::Found)
    out.push_back({sub.id, std::vector<uint8_t>(sub.data, sub.data + sub.length)});
  return out;
}

// A block from a header and sub-blocks; blockSize is set to fit.
inline std::vector<uint8_t> JoinBlock(StreamBlockHeader header, const std::vector<SSubBlock>& subBlocks)
{
  std::vector<uint8_t> block(kStreamBlockBufferLimit * 4);
  size_t position = kStreamHeaderBytes;
  for (const SSubBlock& sub : subBlocks)
    AppendStreamSubBlock(block.data(), block.size(), &position, sub.id, sub.data.data(), sub.data.size());
  block.resize(position);
  header.blockSize = uint16_t(position - 6);
  StoreStreamHeader(header, block.data());
  // A block made by hand is sealed again, so that the check it is made for
  // is the one that sees it.
  StreamSubBlockWalker walker{block.data(), block.size(), kStreamHeaderBytes};
  StreamSubBlock sub;
  for (size_t at = walker.position; walker.Next(sub) == StreamSubBlockWalker::EStep::Found; at = walker.position)
    if (sub.id == IdBlockCrc32 && sub.length == 4)
    {
      const uint32_t crc = StreamBlockCrc32(block.data(), block.size(), at, walker.position);
      for (int i = 0; i < 4; ++i)
        block[at + 2 + size_t(i)] = uint8_t(crc >> (8 * i));
    }
  return block;
}

// The block without its CRC-32 sub-block, as a reader that does not know it
// sees it.
inline std::vector<uint8_t> WithoutBlockCrc32(const std::vector<uint8_t>& block)
{
  std::vector<SSubBlock> kept;
  for (SSubBlock& sub : SplitBlock(block.data(), block.size()))
    if (sub.id != IdBlockCrc32)
      kept.push_back(std::move(sub));
  return JoinBlock(LoadStreamHeader(block.data()), kept);
}

// The blocks of a frame, each as its own byte vector.
inline std::vector<std::vector<uint8_t>> SplitFrame(const SEncoded& encoded)
{
  std::vector<std::vector<uint8_t>> blocks;
  size_t at = 0;
  for (size_t size : encoded.blockSizes)
  {
    blocks.emplace_back(encoded.bytes.begin() + long(at), encoded.bytes.begin() + long(at + size));
    at += size;
  }
  return blocks;
}

inline std::vector<uint8_t> Concatenate(const std::vector<std::vector<uint8_t>>& blocks)
{
  std::vector<uint8_t> out;
  for (const auto& block : blocks)
    out.insert(out.end(), block.begin(), block.end());
  return out;
}

} // namespace Korva::Audio::DSP::Testing
