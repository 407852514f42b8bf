// The frame layer of the FLAC reader: STREAMINFO, the frame header search and
// the decoding of one frame's subframes into integer samples.
#include <Korva/Audio/IO/CFlacDecoder.h>
#include <Korva/Audio/IO/FlacPredictor.h>

#include <array>
#include <cstring>
#include <type_traits>
#include <utility>

namespace Korva::Audio {
namespace {

using Bits = CFlacBitReader;

constexpr uint32_t kSampleRateByCode[12] = {0, 88200, 176400, 192000, 8000, 16000, 22050, 24000, 32000, 44100, 48000, 96000};
// 0 takes STREAMINFO's depth; code 3 is reserved.
constexpr uint8_t kBitsPerSampleByCode[8] = {0, 8, 12, 0, 16, 20, 24, 32};

bool ReadExactly(FlacReadFunction read, void* user, uint8_t* bytes, size_t count)
{
  return read(user, bytes, count) == count;
}

uint64_t BigEndian(const uint8_t* bytes, size_t count)
{
  uint64_t value = 0;
  for (size_t i = 0; i < count; ++i)
    value = (value << 8) | bytes[i];
  return value;
}

// ---- subframe bodies -------------------------------------------------------

template <typename TSample>
bool ReadSample(Bits& reader, uint32_t depth, TSample& value)
{
  if constexpr (sizeof(TSample) == 4)
    return Bits::ReadSignedBits(reader, depth, value);
  else
    return Bits::ReadSignedBits64(reader, depth, value);
}

inline int32_t UnfoldRice(uint32_t folded) { return static_cast<int32_t>((folded >> 1) ^ (0u - (folded & 1u))); }

// count Rice-coded residuals with parameter k. The hot loop of the decoder: it
// keeps the reader's word in registers and leaves it only to move to the next
// word. Kinds: the parameter 0 (no low bits) or not, so that the loop has no
// test for it.
template <bool HasLowBits, typename TSample>
[[gnu::always_inline]] inline bool ReadRiceResidualsOf(Bits& reader, TSample* out, uint32_t count, uint32_t k)
{
  uint64_t word = reader.word;
  uint32_t available = reader.available;
  for (uint32_t i = 0; i < count; ++i)
  {
    // The unread bits below the top of the word are zeros: a word of zeros
    // is all quotient.
    uint32_t quotient = 0;
    while (word == 0) [[unlikely]]
    {
      quotient += available;
      reader.available = 0;
      if (!Bits::Advance(reader))
        return false;
      word = reader.word;
      available = reader.available;
    }
    const uint32_t leading = static_cast<uint32_t>(__builtin_clzll(word));
    quotient += leading;
    // The code's stop bit on top. The next word is one shift of it away
    // (leading + 1 + k can reach 64, too far for one shift of word).
    const uint64_t stopped = word << leading;
    available -= leading + 1;
    uint32_t low = 0;
    if constexpr (!HasLowBits)
      word = stopped << 1;
    else
    {
      if (k <= available) [[likely]]
      {
        low = static_cast<uint32_t>((stopped << 1) >> (64 - k));
        word = stopped << (k + 1);
        available -= k;
      }
      else
      {
        word = stopped << 1;
        // The top of the low bits ends this word, the rest starts the next.
        const uint32_t have = available;
        const uint32_t high = have == 0 ? 0 : static_cast<uint32_t>(word >> (64 - have));
        reader.available = 0;
        uint32_t rest;
        if (!Bits::Advance(reader) || !Bits::ReadBits(reader, k - have, rest))
          return false;
        low = (high << (k - have)) | rest;
        word = reader.word;
        available = reader.available;
      }
    }
    out[i] = UnfoldRice((quotient << k) | low);
  }
  reader.word = word;
  reader.available = available;
  return true;
}

template <typename TSample>
[[gnu::always_inline]] inline bool ReadRiceResiduals(Bits& reader, TSample* out, uint32_t count, uint32_t k)
{
  return k == 0 ? ReadRiceResidualsOf<false>(reader, out, count, k) : ReadRiceResidualsOf<true>(reader, out, count, k);
}

// The residual of a predicted subframe into samples[order .. blockSize).
template <typename TSample>
[[gnu::always_inline]] inline bool ReadResidual(Bits& reader, TSample* samples, uint32_t blockSize, uint32_t order)
{
  uint32_t method, partitionOrder;
  if (!Bits::ReadBits(reader, 2, method) || method > 1 || !Bits::ReadBits(reader, 4, partitionOrder) ||
      partitionOrder > 8)
    return false;
  const uint32_t partitionSize = blockSize >> partitionOrder;
  // The format asks the block size to be a multiple of the partition count;
  // a block that is not would leave samples unwritten.
  if (partitionSize < order || (partitionSize << partitionOrder) != blockSize)
    return false;
  const uint32_t parameterBits = method == 0 ? 4 : 5;
  const uint32_t escape = method == 0 ? 15 : 31;
  uint32_t position = order;
  for (uint32_t partition = 0; partition < (1u << partitionOrder); ++partition)
  {
    const uint32_t count = partition == 0 ? partitionSize - order : partitionSize;
    uint32_t parameter;
    if (!Bits::ReadBits(reader, parameterBits, parameter))
      return false;
    if (parameter == escape)
    {
      uint32_t width;
      if (!Bits::ReadBits(reader, 5, width))
        return false;
      for (uint32_t i = 0; i < count; ++i)
      {
        int32_t value = 0;
        if (width != 0 && !Bits::ReadSignedBits(reader, width, value))
          return false;
        samples[position + i] = value;
      }
    }
    else if (!ReadRiceResiduals(reader, samples + position, count, parameter))
      return false;
    position += count;
  }
  return true;
}

// The residual of every stream of up to 31 bits, built for x86-64-v3 too.
KORVA_TARGET_CLONES bool ReadResidual32(Bits& reader, int32_t* samples, uint32_t blockSize, uint32_t order)
{
  return ReadResidual(reader, samples, blockSize, order);
}

constexpr int32_t kFixedCoefficients[5][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, -1, 0, 0}, {3, -3, 1, 0}, {4, -6, 4, -1}};

// One subframe body; false when it cannot be decoded (the frame's CRC-16 then
// decides what becomes of the frame).
template <typename TSample>
bool DecodeSubframeBody(Bits& reader, const FlacSubframe& subframe, uint32_t depth, uint32_t blockSize)
{
  auto* samples = static_cast<TSample*>(subframe.samples);
  const uint32_t order = subframe.predictorOrder;
  switch (subframe.type)
  {
  case kFlacSubframeConstant:
  {
    TSample value;
    if (!ReadSample(reader, depth, value))
      return false;
    for (uint32_t i = 0; i < blockSize; ++i)
      samples[i] = value;
    return true;
  }
  case kFlacSubframeVerbatim:
    for (uint32_t i = 0; i < blockSize; ++i)
      if (!ReadSample(reader, depth, samples[i]))
        return false;
    return true;
  default:
    break;
  }
  for (uint32_t i = 0; i < order; ++i)
    if (!ReadSample(reader, depth, samples[i]))
      return false;
  int32_t coefficients[32];
  uint32_t precision = 4;
  uint32_t shift = 0;
  if (subframe.type == kFlacSubframeFixed)
    std::memcpy(coefficients, kFixedCoefficients[order], sizeof kFixedCoefficients[order]);
  else
  {
    uint32_t precisionCode;
    int32_t signedShift;
    if (!Bits::ReadBits(reader, 4, precisionCode) || precisionCode == 15 ||
        !Bits::ReadSignedBits(reader, 5, signedShift) || signedShift < 0)
      return false;
    precision = precisionCode + 1;
    shift = static_cast<uint32_t>(signedShift);
    for (uint32_t j = 0; j < order; ++j)
      if (!Bits::ReadSignedBits(reader, precision, coefficients[j]))
        return false;
  }
  bool residualRead;
  if constexpr (sizeof(TSample) == 8)
    residualRead = ReadResidual(reader, samples, blockSize, order);
  else
    residualRead = ReadResidual32(reader, samples, blockSize, order);
  if (!residualRead)
    return false;
  if (order == 0)
    return true;
  if constexpr (sizeof(TSample) == 8)
    PredictFlacWideSamples(samples, blockSize, coefficients, order, shift);
  else if (FlacPredictionFitsIn32Bits(depth, precision, order))
    PredictFlacSamples32(samples, blockSize, coefficients, order, shift);
  else
    PredictFlacSamples64(samples, blockSize, coefficients, order, shift);
  return true;
}

bool IsSideSubframe(uint8_t assignment, int channel)
{
  return (channel == 1 && (assignment == kFlacLeftSide || assignment == kFlacMidSide)) ||
         (channel == 0 && assignment == kFlacSideRight);
}

} // namespace

// ---- stream start ----------------------------------------------------------

bool CFlacDecoder::ReadStreamInfo(FlacReadFunction read, void* user, FlacStreamInfo& info)
{
  uint8_t sizes[4], frameSizes[6], format[8];
  if (!ReadExactly(read, user, sizes, 4) || !ReadExactly(read, user, frameSizes, 6) ||
      !ReadExactly(read, user, format, 8) || !ReadExactly(read, user, info.md5, 16))
    return false;
  info.minimumBlockSize = static_cast<uint16_t>(BigEndian(sizes, 2));
  info.maximumBlockSize = static_cast<uint16_t>(BigEndian(sizes + 2, 2));
  info.minimumFrameSize = static_cast<uint32_t>(BigEndian(frameSizes, 3));
  info.maximumFrameSize = static_cast<uint32_t>(BigEndian(frameSizes + 3, 3));
  const uint64_t packed = BigEndian(format, 8);
  info.sampleRate = static_cast<uint32_t>(packed >> 44);
  info.channels = static_cast<uint8_t>(((packed >> 41) & 0x7) + 1);
  info.bitsPerSample = static_cast<uint8_t>(((packed >> 36) & 0x1F) + 1);
  info.totalSamples = packed & 0xFFFFFFFFFull;
  return true;
}

bool CFlacDecoder::StartNative(FlacReadFunction read, void* user, FlacStreamProperties& properties)
{
  uint8_t header[4];
  if (!ReadExactly(read, user, header, 4))
    return false;
  const uint32_t blockHeader = static_cast<uint32_t>(BigEndian(header, 4));
  const uint32_t type = (blockHeader >> 24) & 0x7F;
  const uint32_t length = blockHeader & 0xFFFFFF;
  FlacStreamInfo info;
  if (type != 0 || length != kFlacStreamInfoSize || !ReadStreamInfo(read, user, info))
    return false;
  properties.sampleRate = info.sampleRate;
  properties.channels = info.channels;
  properties.bitsPerSample = info.bitsPerSample;
  properties.maximumBlockSize = info.maximumBlockSize;
  properties.totalFrames = info.totalSamples;
  properties.hasMoreMetadataBlocks = (blockHeader & 0x80000000u) == 0;
  return true;
}

// ---- frame header ----------------------------------------------------------

bool CFlacDecoder::NextFrameHeader(CFlacDecoder& decoder)
{
  Bits& reader = decoder.bits;
  const FlacStreamProperties& stream = decoder.stream;
  Bits::SkipToByteBoundary(reader);
  uint8_t crc8 = 0;
  uint32_t byte = 0;
  auto readByte = [&]() {
    if (!Bits::ReadBits(reader, 8, byte))
      return false;
    crc8 = UpdateFlacCrc8(crc8, static_cast<uint8_t>(byte));
    return true;
  };
  auto endOfData = [&]() {
    decoder.stop = EStop::EndOfData;
    return false;
  };
  for (;;)
  {
    Bits::ResetCrc16(reader);
    crc8 = 0;
    if (!readByte())
      return endOfData();
    if (byte != 0xFF)
      continue;
    if (!readByte())
      return endOfData();
    // 14 sync bits, then a reserved bit that must be 0.
    if ((byte & 0xFC) != 0xF8 || (byte & 0x02) != 0)
      continue;
    const bool variableBlocking = (byte & 0x01) != 0;
    if (!readByte())
      return endOfData();
    const uint32_t blockSizeCode = byte >> 4;
    const uint32_t sampleRateCode = byte & 0x0F;
    if (blockSizeCode == 0)
      continue;
    if (!readByte())
      return endOfData();
    const uint32_t assignment = byte >> 4;
    const uint32_t depthCode = (byte >> 1) & 0x07;
    if (assignment > kFlacMidSide || depthCode == 3 || (byte & 0x01) != 0)
      continue;

    // The coded frame or sample number: a UTF-8-like run of up to 7 bytes.
    if (!readByte())
      return endOfData();
    uint64_t number;
    int extraBytes;
    if ((byte & 0x80) == 0)
    {
      number = byte;
      extraBytes = 0;
    }
    else if (byte == 0xFF || (byte & 0xC0) == 0x80)
      continue;
    else
    {
      extraBytes = __builtin_clz(~(byte << 24)) - 1;  // leading ones minus one
      number = byte & (0x3Fu >> extraBytes);
    }
    for (int i = 0; i < extraBytes; ++i)
    {
      if (!readByte())
        return endOfData();
      number = (number << 6) | (byte & 0x3F);
    }

    uint32_t blockSize;
    if (blockSizeCode == 1)
      blockSize = 192;
    else if (blockSizeCode <= 5)
      blockSize = 576u << (blockSizeCode - 2);
    else if (blockSizeCode == 6)
    {
      if (!readByte())
        return endOfData();
      blockSize = byte + 1;
    }
    else if (blockSizeCode == 7)
    {
      uint32_t high;
      if (!readByte())
        return endOfData();
      high = byte;
      if (!readByte())
        return endOfData();
      // A field of 0xFFFF (65536 frames) does not fit a frame's 16-bit
      // block size; it is judged after the CRC-8, below.
      blockSize = ((high << 8) | byte) + 1;
    }
    else
      blockSize = 256u << (blockSizeCode - 8);

    uint32_t sampleRate;
    if (sampleRateCode < 12)
      sampleRate = kSampleRateByCode[sampleRateCode];
    else if (sampleRateCode == 15)
      continue;
    else
    {
      uint32_t field;
      if (!readByte())
        return endOfData();
      field = byte;
      if (sampleRateCode != 12)
      {
        if (!readByte())
          return endOfData();
        field = (field << 8) | byte;
      }
      sampleRate = sampleRateCode == 12 ? field * 1000 : sampleRateCode == 13 ? field : field * 10;
    }

    const uint32_t depth = depthCode == 0 ? stream.bitsPerSample : kBitsPerSampleByCode[depthCode];
    const uint8_t computed = crc8;
    if (!readByte())
      return endOfData();
    // Bytes of damaged audio can look like a header; only one whose CRC-8
    // holds is taken for one, so that the search goes on past the damage.
    if (byte != computed)
      continue;
    // A true header that cannot be decoded ends the stream: a stream cannot
    // change its depth, nor hold a frame of 65536 samples.
    if (depth != stream.bitsPerSample || blockSize > 0xFFFF)
    {
      decoder.stop = depth != stream.bitsPerSample ? EStop::DepthChange : EStop::BadFrame;
      return false;
    }

    FlacFrameHeader& header = decoder.frame;
    header.firstSampleNumber = variableBlocking ? number : 0;
    header.frameNumber = variableBlocking ? 0 : static_cast<uint32_t>(number);
    header.sampleRate = sampleRate;
    header.blockSize = static_cast<uint16_t>(blockSize);
    header.channelAssignment = static_cast<uint8_t>(assignment);
    header.bitsPerSample = static_cast<uint8_t>(depth);
    header.crc8 = static_cast<uint8_t>(byte);
    header.variableBlocking = variableBlocking;
    return true;
  }
}

// ---- frame -----------------------------------------------------------------

FlacResult CFlacDecoder::DecodeFrame(CFlacDecoder& decoder)
{
  Bits& reader = decoder.bits;
  const FlacFrameHeader& header = decoder.frame;
  const uint32_t blockSize = header.blockSize;
  std::memset(decoder.subframes, 0, sizeof decoder.subframes);
  if (blockSize > decoder.stream.maximumBlockSize ||
      kFlacChannelsByAssignment[header.channelAssignment] != decoder.stream.channels)
    return FlacResult::Error;
  const uint32_t sampleBytes = SampleBytes(decoder.stream);
  auto* buffer = static_cast<uint8_t*>(decoder.decodeBuffer);
  bool bodyFailed = false;
  for (int channel = 0; channel < decoder.stream.channels; ++channel)
  {
    FlacSubframe& subframe = decoder.subframes[channel];
    subframe.samples = buffer + static_cast<size_t>(channel) * blockSize * sampleBytes;
    uint32_t subframeHeader;
    if (!Bits::ReadBits(reader, 8, subframeHeader) || (subframeHeader & 0x80) != 0)
      return FlacResult::Error;
    const uint32_t typeCode = (subframeHeader >> 1) & 0x3F;
    if (typeCode == 0 || typeCode == 1)
      subframe.type = static_cast<uint8_t>(typeCode);
    else if (typeCode >= 8 && typeCode <= 12)
    {
      subframe.type = kFlacSubframeFixed;
      subframe.predictorOrder = static_cast<uint8_t>(typeCode - 8);
    }
    else if (typeCode >= 32)
    {
      subframe.type = kFlacSubframeLpc;
      subframe.predictorOrder = static_cast<uint8_t>(typeCode - 31);
    }
    else
      return FlacResult::Error;
    if ((subframeHeader & 0x01) != 0)
    {
      uint32_t zeros;
      if (!Bits::ReadUnary(reader, zeros) || zeros >= 64)
        return FlacResult::Error;
      subframe.wastedBits = static_cast<uint8_t>(zeros + 1);
    }
    // The side channel carries one bit more; a 32-bit stream's is 33 bits.
    uint32_t depth = header.bitsPerSample + (IsSideSubframe(header.channelAssignment, channel) ? 1 : 0);
    if (subframe.wastedBits >= depth || subframe.predictorOrder > blockSize)
      return FlacResult::Error;
    depth -= subframe.wastedBits;
    // A body that cannot be decoded does not end the stream: the frame is
    // read on to its CRC-16 and dropped, whatever the CRC says, since its
    // slot holds no samples of this frame.
    const bool decoded = sampleBytes == 8 ? DecodeSubframeBody<int64_t>(reader, subframe, depth, blockSize)
                                          : DecodeSubframeBody<int32_t>(reader, subframe, depth, blockSize);
    bodyFailed = bodyFailed || !decoded;
  }
  Bits::SkipToByteBoundary(reader);
  const uint16_t computed = Bits::FinishCrc16(reader);
  uint32_t stored;
  if (!Bits::ReadBits(reader, 16, stored))
    return FlacResult::AtEnd;
  if (stored != computed || bodyFailed)
    return FlacResult::CrcMismatch;
  decoder.framesPending = blockSize;
  return FlacResult::Success;
}

} // namespace Korva::Audio
