// Opening a FLAC stream (native or Ogg, after ID3v2 tags), the walk over its
// metadata blocks, and the reading of decoded frames as float samples.
#include <Korva/Audio/IO/CFlacDecoder.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace Korva::Audio {
namespace {

using Bits = CFlacBitReader;

bool ReadExactly(FlacReadFunction read, void* user, uint8_t* bytes, size_t count)
{
  return read(user, bytes, count) == count;
}

// Skips any number of ID3v2 tags; leaves the four bytes after them in start.
bool SkipId3Tags(FlacReadFunction read, FlacSeekFunction seek, void* user, uint8_t start[4], uint64_t& position)
{
  while (std::memcmp(start, "ID3", 3) == 0)
  {
    uint8_t rest[6];
    if (!ReadExactly(read, user, rest, sizeof rest))
      return false;
    // Header bytes 6 to 9: a 28-bit size of 7 bits per byte; bit 0x10 of the
    // flags byte (header byte 5) announces a 10-byte footer.
    int32_t size = (rest[2] & 0x7F) << 21 | (rest[3] & 0x7F) << 14 | (rest[4] & 0x7F) << 7 | (rest[5] & 0x7F);
    if ((rest[1] & 0x10) != 0)
      size += 10;
    if (seek == nullptr || !seek(user, size, 1) || !ReadExactly(read, user, start, 4))
      return false;
    position += 10 + static_cast<uint64_t>(size);
  }
  return true;
}

// Minimum body sizes of the blocks whose fixed parts the format defines.
bool IsUndersizedBlock(uint32_t type, uint32_t length)
{
  switch (type)
  {
  case 2: return length < 4;    // APPLICATION
  case 4: return length < 8;    // VORBIS_COMMENT
  case 5: return length < 396;  // CUESHEET
  case 6: return length < 32;   // PICTURE
  default: return false;
  }
}

// Walks the metadata blocks after STREAMINFO without reading their bodies.
bool SkipMetadataBlocks(FlacReadFunction read, FlacSeekFunction seek, void* user)
{
  for (;;)
  {
    uint8_t header[4];
    if (!ReadExactly(read, user, header, 4))
      return false;
    const bool last = (header[0] & 0x80) != 0;
    const uint32_t type = header[0] & 0x7F;
    const uint32_t length = static_cast<uint32_t>(header[1]) << 16 | header[2] << 8 | header[3];
    if (IsUndersizedBlock(type, length))
      return false;
    // A body that cannot be skipped ends the walk: decoding starts wherever
    // the stream stands, and the frame sync search finds the first frame.
    if (length != 0 && (seek == nullptr || !seek(user, length, 1)))
      return true;
    if (last)
      return true;
  }
}

void FreeDecoder(CFlacDecoder* decoder)
{
  std::free(decoder->decodeBuffer);
  std::free(decoder->ogg);
  std::free(decoder);
}

// ---- conversion to float ---------------------------------------------------

template <typename TSample>
const TSample* ChannelSamples(const CFlacDecoder& decoder, int channel)
{
  return static_cast<const TSample*>(decoder.subframes[channel].samples);
}

// Any layout and depth, in 64-bit arithmetic: samples of 33 bits, streams of
// 31 and 32 bits whose decorrelation needs more than 32 bits, and every
// channel count.
template <typename TSample>
void ConvertAny(const CFlacDecoder& decoder, uint32_t start, uint32_t count, float* out)
{
  const int channels = decoder.stream.channels;
  const float scale = 1.0f / static_cast<float>(1ull << (decoder.stream.bitsPerSample - 1));
  const uint8_t assignment = decoder.frame.channelAssignment;
  if (assignment < kFlacLeftSide)
  {
    for (int c = 0; c < channels; ++c)
    {
      const TSample* samples = ChannelSamples<TSample>(decoder, c) + start;
      const uint32_t wasted = decoder.subframes[c].wastedBits;
      for (uint32_t i = 0; i < count; ++i)
        out[static_cast<size_t>(i) * channels + c] =
          static_cast<float>(static_cast<int64_t>(static_cast<uint64_t>(samples[i]) << wasted)) * scale;
    }
    return;
  }
  const TSample* first = ChannelSamples<TSample>(decoder, 0) + start;
  const TSample* second = ChannelSamples<TSample>(decoder, 1) + start;
  const uint32_t wasted0 = decoder.subframes[0].wastedBits;
  const uint32_t wasted1 = decoder.subframes[1].wastedBits;
  for (uint32_t i = 0; i < count; ++i)
  {
    // Unsigned arithmetic wraps on damaged data instead of overflowing.
    const uint64_t x0 = static_cast<uint64_t>(first[i]) << wasted0;
    const uint64_t x1 = static_cast<uint64_t>(second[i]) << wasted1;
    int64_t left, right;
    if (assignment == kFlacLeftSide)
    {
      left = static_cast<int64_t>(x0);
      right = static_cast<int64_t>(x0 - x1);
    }
    else if (assignment == kFlacSideRight)
    {
      left = static_cast<int64_t>(x0 + x1);
      right = static_cast<int64_t>(x1);
    }
    else
    {
      const uint64_t mid = (x0 << 1) | (x1 & 1);
      left = static_cast<int64_t>(mid + x1) >> 1;
      right = static_cast<int64_t>(mid - x1) >> 1;
    }
    out[2 * i] = static_cast<float>(left) * scale;
    out[2 * i + 1] = static_cast<float>(right) * scale;
  }
}

// Stereo up to 30 bits: mid plus side stays within 32 bits, so the pair is
// undone in 32-bit arithmetic in loops the compiler vectorises.
template <int Assignment>
void ConvertStereo32(const int32_t* first, const int32_t* second, uint32_t wasted0, uint32_t wasted1, uint32_t count,
                     float scale, float* out)
{
  uint32_t i = 0;
#if defined(__SSE2__)
  // Four frames at a time; the same operations as the loop below, lane by lane.
  const __m128i shift0 = _mm_cvtsi32_si128(static_cast<int>(wasted0));
  const __m128i shift1 = _mm_cvtsi32_si128(static_cast<int>(wasted1));
  const __m128 scales = _mm_set1_ps(scale);
  const __m128i one = _mm_set1_epi32(1);
  for (; i + 4 <= count; i += 4)
  {
    const __m128i x0 = _mm_sll_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first + i)), shift0);
    const __m128i x1 = _mm_sll_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(second + i)), shift1);
    __m128i left, right;
    if constexpr (Assignment == kFlacLeftSide)
    {
      left = x0;
      right = _mm_sub_epi32(x0, x1);
    }
    else if constexpr (Assignment == kFlacSideRight)
    {
      left = _mm_add_epi32(x0, x1);
      right = x1;
    }
    else if constexpr (Assignment == kFlacMidSide)
    {
      const __m128i mid = _mm_or_si128(_mm_slli_epi32(x0, 1), _mm_and_si128(x1, one));
      left = _mm_srai_epi32(_mm_add_epi32(mid, x1), 1);
      right = _mm_srai_epi32(_mm_sub_epi32(mid, x1), 1);
    }
    else
    {
      left = x0;
      right = x1;
    }
    const __m128 leftFloats = _mm_mul_ps(_mm_cvtepi32_ps(left), scales);
    const __m128 rightFloats = _mm_mul_ps(_mm_cvtepi32_ps(right), scales);
    _mm_storeu_ps(out + 2 * i, _mm_unpacklo_ps(leftFloats, rightFloats));
    _mm_storeu_ps(out + 2 * i + 4, _mm_unpackhi_ps(leftFloats, rightFloats));
  }
#endif
  for (; i < count; ++i)
  {
    const uint32_t x0 = static_cast<uint32_t>(first[i]) << wasted0;
    const uint32_t x1 = static_cast<uint32_t>(second[i]) << wasted1;
    int32_t left, right;
    if constexpr (Assignment == kFlacLeftSide)
    {
      left = static_cast<int32_t>(x0);
      right = static_cast<int32_t>(x0 - x1);
    }
    else if constexpr (Assignment == kFlacSideRight)
    {
      left = static_cast<int32_t>(x0 + x1);
      right = static_cast<int32_t>(x1);
    }
    else if constexpr (Assignment == kFlacMidSide)
    {
      const uint32_t mid = (x0 << 1) | (x1 & 1);
      left = static_cast<int32_t>(mid + x1) >> 1;
      right = static_cast<int32_t>(mid - x1) >> 1;
    }
    else
    {
      left = static_cast<int32_t>(x0);
      right = static_cast<int32_t>(x1);
    }
    out[2 * i] = static_cast<float>(left) * scale;
    out[2 * i + 1] = static_cast<float>(right) * scale;
  }
}

// Independent channels of up to 31 bits, in 32-bit arithmetic (as the stereo
// pairs above): four channels at a time, four frames of each converted
// together and turned into four interleaved frames.
void ConvertIndependent32(const CFlacDecoder& decoder, uint32_t start, uint32_t count, float* out)
{
  const int channels = decoder.stream.channels;
  const float scale = 1.0f / static_cast<float>(1u << (decoder.stream.bitsPerSample - 1));
  int c = 0;
#if defined(__SSE2__)
  const __m128 scales = _mm_set1_ps(scale);
  for (; c + 4 <= channels; c += 4)
  {
    const int32_t* samples[4];
    __m128i shifts[4];
    for (int k = 0; k < 4; ++k)
    {
      samples[k] = ChannelSamples<int32_t>(decoder, c + k) + start;
      shifts[k] = _mm_cvtsi32_si128(decoder.subframes[c + k].wastedBits);
    }
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
      __m128 rows[4];
      for (int k = 0; k < 4; ++k)
      {
        const __m128i x = _mm_sll_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples[k] + i)), shifts[k]);
        rows[k] = _mm_mul_ps(_mm_cvtepi32_ps(x), scales);
      }
      _MM_TRANSPOSE4_PS(rows[0], rows[1], rows[2], rows[3]);
      for (int k = 0; k < 4; ++k)
        _mm_storeu_ps(out + static_cast<size_t>(i + k) * channels + c, rows[k]);
    }
    for (; i < count; ++i)
      for (int k = 0; k < 4; ++k)
      {
        const uint32_t shifted = static_cast<uint32_t>(samples[k][i]) << decoder.subframes[c + k].wastedBits;
        out[static_cast<size_t>(i) * channels + c + k] = static_cast<float>(static_cast<int32_t>(shifted)) * scale;
      }
  }
#endif
  for (; c < channels; ++c)
  {
    const int32_t* samples = ChannelSamples<int32_t>(decoder, c) + start;
    const uint32_t wasted = decoder.subframes[c].wastedBits;
    for (uint32_t i = 0; i < count; ++i)
      out[static_cast<size_t>(i) * channels + c] =
        static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(samples[i]) << wasted)) * scale;
  }
}

void ConvertFrames(const CFlacDecoder& decoder, uint32_t start, uint32_t count, float* out)
{
  const uint32_t depth = decoder.stream.bitsPerSample;
  if (CFlacDecoder::SampleBytes(decoder.stream) == 8)
    return ConvertAny<int64_t>(decoder, start, count, out);
  if (decoder.stream.channels != 2 && decoder.frame.channelAssignment < kFlacLeftSide)
    return ConvertIndependent32(decoder, start, count, out);
  if (decoder.stream.channels != 2 || depth > 30)
    return ConvertAny<int32_t>(decoder, start, count, out);
  const int32_t* first = ChannelSamples<int32_t>(decoder, 0) + start;
  const int32_t* second = ChannelSamples<int32_t>(decoder, 1) + start;
  const uint32_t wasted0 = decoder.subframes[0].wastedBits;
  const uint32_t wasted1 = decoder.subframes[1].wastedBits;
  const float scale = 1.0f / static_cast<float>(1u << (depth - 1));
  switch (decoder.frame.channelAssignment)
  {
  case kFlacLeftSide: return ConvertStereo32<kFlacLeftSide>(first, second, wasted0, wasted1, count, scale, out);
  case kFlacSideRight: return ConvertStereo32<kFlacSideRight>(first, second, wasted0, wasted1, count, scale, out);
  case kFlacMidSide: return ConvertStereo32<kFlacMidSide>(first, second, wasted0, wasted1, count, scale, out);
  default: return ConvertStereo32<1>(first, second, wasted0, wasted1, count, scale, out);
  }
}

// The most frames a whole-stream read returns: audio data holds at most
// 2^31 - 1 samples per channel.
constexpr uint64_t kMaxFramesRead = INT32_MAX;

} // namespace

CFlacDecoder* CFlacDecoder::Open(FlacReadFunction read, FlacSeekFunction seek, void* user, FlacCloseFunction close)
{
  if (read == nullptr)
    return nullptr;
  uint8_t start[4];
  uint64_t position = 4;
  if (!ReadExactly(read, user, start, 4) || !SkipId3Tags(read, seek, user, start, position))
    return nullptr;

  FlacStreamProperties stream{};
  COggFlacReader* ogg = nullptr;
  FlacContainer container;
  if (std::memcmp(start, "fLaC", 4) == 0)
  {
    container = FlacContainer::Native;
    if (!StartNative(read, user, stream))
      return nullptr;
  }
  else if (std::memcmp(start, "OggS", 4) == 0)
  {
    container = FlacContainer::Ogg;
    ogg = static_cast<COggFlacReader*>(std::calloc(1, sizeof(COggFlacReader)));
    if (ogg == nullptr)
      return nullptr;
    ogg->position = position;
    if (!StartOgg(read, seek, user, stream, *ogg))
    {
      std::free(ogg);
      return nullptr;
    }
  }
  else
    return nullptr;

  const FlacReadFunction streamRead = ogg != nullptr ? &COggFlacReader::Read : read;
  const FlacSeekFunction streamSeek = ogg != nullptr ? &COggFlacReader::Seek : seek;
  void* streamUser = ogg != nullptr ? static_cast<void*>(ogg) : user;
  if (stream.hasMoreMetadataBlocks && !SkipMetadataBlocks(streamRead, streamSeek, streamUser))
  {
    std::free(ogg);
    return nullptr;
  }

  auto* decoder = static_cast<CFlacDecoder*>(std::calloc(1, sizeof(CFlacDecoder)));
  if (decoder == nullptr)
  {
    std::free(ogg);
    return nullptr;
  }
  decoder->ogg = ogg;
  // The widths of the fields bound the buffer: at most 8 channels of 65536
  // samples of 8 bytes (4 MiB).
  decoder->slotCapacity = (static_cast<uint32_t>(stream.maximumBlockSize) + 15u) & ~15u;
  const size_t bufferBytes = static_cast<size_t>(stream.channels) * decoder->slotCapacity * SampleBytes(stream);
  decoder->decodeBuffer = std::aligned_alloc(64, bufferBytes == 0 ? 64 : bufferBytes);
  if (decoder->decodeBuffer == nullptr)
  {
    FreeDecoder(decoder);
    return nullptr;
  }
  std::memset(decoder->decodeBuffer, 0, bufferBytes);
  decoder->read = read;
  decoder->seek = seek;
  decoder->close = close;
  decoder->user = user;
  decoder->stream = stream;
  decoder->container = container;
  decoder->stop = EStop::NotYet;
  Bits::Init(decoder->bits, streamRead, streamSeek, streamUser);
  return decoder;
}

void CFlacDecoder::Close(CFlacDecoder* decoder)
{
  if (decoder == nullptr)
    return;
  if (decoder->close != nullptr)
    decoder->close(decoder->user);
  FreeDecoder(decoder);
}

namespace {
// A native stream numbers its frames (or their first samples) in order, so
// a jump forward means frames cut out of the file, every CRC intact: the
// audio on either side would otherwise join as if nothing were lost. Only
// frames that decoded whole place the numbering (a header found in damaged
// bytes may carry any number), and the frames dropped for a bad CRC since
// the last whole one are not counted again. The first whole frame sets where
// the numbering starts. In Ogg the pages' sequence numbers already tell the
// same loss (COggFlacReader).
void NoteFramesMissing(CFlacDecoder& decoder)
{
  if (decoder.ogg != nullptr)
    return;
  const FlacFrameHeader& frame = decoder.frame;
  const uint64_t position = frame.variableBlocking ? frame.firstSampleNumber : frame.frameNumber;
  if (decoder.framePositionKnown && frame.variableBlocking == decoder.framesNumberedBySample &&
      position > decoder.nextFramePosition)
  {
    const uint64_t gap = position - decoder.nextFramePosition;
    // By samples, the frames cut out are counted as blocks of this one's size.
    const uint64_t frames = frame.variableBlocking ? (gap + frame.blockSize - 1) / frame.blockSize : gap;
    if (frames > decoder.droppedSinceWholeFrame)
    {
      const uint64_t total = decoder.missingFrames + (frames - decoder.droppedSinceWholeFrame);
      decoder.missingFrames = total < UINT32_MAX ? static_cast<uint32_t>(total) : UINT32_MAX;
    }
  }
  decoder.droppedSinceWholeFrame = 0;
  decoder.framePositionKnown = true;
  decoder.framesNumberedBySample = frame.variableBlocking;
  decoder.nextFramePosition = position + (frame.variableBlocking ? frame.blockSize : 1);
}
} // namespace

uint64_t CFlacDecoder::ReadFramesFloat(CFlacDecoder* decoder, uint64_t frameCount, float* out)
{
  if (decoder == nullptr || frameCount == 0 || out == nullptr)
    return 0;
  const uint32_t channels = decoder->stream.channels;
  uint64_t remaining = frameCount;
  uint64_t written = 0;
  while (remaining > 0)
  {
    if (decoder->framesPending == 0)
    {
      if (decoder->stop != EStop::NotYet || !NextFrameHeader(*decoder))
        break;
      const FlacResult result = DecodeFrame(*decoder);
      if (result == FlacResult::CrcMismatch)
      {
        ++decoder->droppedFrames;
        ++decoder->droppedSinceWholeFrame;
        continue;
      }
      if (result != FlacResult::Success)
      {
        decoder->stop = EStop::BadFrame;
        break;
      }
      NoteFramesMissing(*decoder);
    }
    const uint32_t count = remaining < decoder->framesPending ? static_cast<uint32_t>(remaining) : decoder->framesPending;
    ConvertFrames(*decoder, decoder->frame.blockSize - decoder->framesPending, count, out);
    out += static_cast<size_t>(count) * channels;
    decoder->framesPending -= count;
    remaining -= count;
    written += count;
  }
  return written;
}

float* CFlacDecoder::ReadAllFloatAndClose(CFlacDecoder* decoder, uint32_t* channelsOut, uint32_t* sampleRateOut,
                                          uint64_t* frameCountOut, FlacReadReport* report)
{
  if (channelsOut != nullptr)
    *channelsOut = 0;
  if (sampleRateOut != nullptr)
    *sampleRateOut = 0;
  if (frameCountOut != nullptr)
    *frameCountOut = 0;
  if (report != nullptr)
    *report = FlacReadReport{};
  if (decoder == nullptr)
    return nullptr;
  const uint32_t channels = decoder->stream.channels;
  const uint64_t declared = decoder->stream.totalFrames;
  const uint64_t limit = declared != 0 && declared < kMaxFramesRead ? declared : kMaxFramesRead;
  // The declared total only bounds the read: the buffer starts at 16 KiB (or
  // the declared total when smaller) and doubles with the frames actually
  // decoded, so a header claiming many frames sizes nothing.
  const uint64_t initial = 16384 / (4 * channels);
  uint64_t capacity = declared != 0 && declared < initial ? declared : initial;
  if (capacity == 0)
    capacity = 1;
  auto* buffer = static_cast<float*>(std::malloc(capacity * channels * sizeof(float)));
  uint64_t frames = 0;
  while (buffer != nullptr && frames < limit)
  {
    if (frames == capacity)
    {
      const uint64_t grown = capacity * 2 < limit ? capacity * 2 : limit;
      auto* larger = static_cast<float*>(std::realloc(buffer, grown * channels * sizeof(float)));
      if (larger == nullptr)
      {
        std::free(buffer);
        buffer = nullptr;
        break;
      }
      buffer = larger;
      capacity = grown;
    }
    const uint64_t wanted = (capacity < limit ? capacity : limit) - frames;
    const uint64_t got = ReadFramesFloat(decoder, wanted, buffer + frames * channels);
    frames += got;
    if (got < wanted)
      break;
  }
  if (buffer == nullptr)
  {
    Close(decoder);
    return nullptr;
  }
  std::memset(buffer + frames * channels, 0, (capacity - frames) * channels * sizeof(float));
  if (channelsOut != nullptr)
    *channelsOut = channels;
  if (sampleRateOut != nullptr)
    *sampleRateOut = decoder->stream.sampleRate;
  if (frameCountOut != nullptr)
    *frameCountOut = frames;
  if (report != nullptr)
  {
    report->declaredFrames = declared;
    report->framesRead = frames;
    report->droppedFrames = decoder->droppedFrames;
    report->droppedPages = decoder->ogg != nullptr ? decoder->ogg->droppedPages : 0;
    report->missingFrames = decoder->missingFrames;
    report->endedEarly = (declared != 0 && frames < declared) || frames >= kMaxFramesRead ||
                         decoder->stop == EStop::BadFrame || decoder->stop == EStop::DepthChange;
  }
  Close(decoder);
  return buffer;
}

} // namespace Korva::Audio
