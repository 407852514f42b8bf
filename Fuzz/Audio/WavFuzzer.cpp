// The WAV family reader on any bytes. Properties of every accepted file:
// - reading in small pieces gives exactly what reading all at once gives
//   (decoder state carries over between reads);
// - integer, G.711 and ADPCM samples lie in [-1, 1];
// - no allocation is larger than the decoded samples the input can hold;
// - what it decodes, written by our WAV writer, reads back bit for bit;
// - where libsndfile reads the file as one of the same formats and decodes
//   it without an error, the two agree on the layout and on every sample
//   both deliver, except where the file's own statements give the reader a
//   rule libsndfile does not follow (see CDecoded).
#include "FuzzCheck.h"
#include "Support/ReferenceAudioDecoders.h"

#include <Korva/Audio/IO/CWavCodec.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Korva::Audio;

namespace {

struct CSource
{
  const uint8_t* data;
  size_t size;
  int64_t position;
};

size_t Read(void* user, void* destination, size_t count)
{
  auto& source = *static_cast<CSource*>(user);
  if (source.position >= int64_t(source.size))
    return 0;
  const size_t n = std::min(count, source.size - size_t(source.position));
  std::memcpy(destination, source.data + source.position, n);
  source.position += int64_t(n);
  return n;
}

bool Seek(void* user, int64_t offset, int origin)
{
  auto& source = *static_cast<CSource*>(user);
  const int64_t base = origin == 1 ? source.position : (origin == 2 ? int64_t(source.size) : 0);
  if (offset > INT64_MAX / 2 || offset < INT64_MIN / 2 || base + offset < 0)
    return false;
  source.position = base + offset;
  return true;
}

bool Tell(void* user, int64_t* position)
{
  *position = static_cast<CSource*>(user)->position;
  return true;
}

size_t gLargestAllocation = 0;

void* TrackedMalloc(size_t size, void*)
{
  gLargestAllocation = std::max(gLargestAllocation, size);
  return std::malloc(size);
}

struct CDecoded
{
  bool ok = false;
  uint32_t channels = 0;
  uint32_t rate = 0;
  uint64_t frames = 0;
  uint16_t tag = 0;
  // The frame count came from the file's own statement (a Wave64 "fact", an
  // RF64 "ds64" or an AIFF "COMM" count), which the reader follows and
  // libsndfile does not.
  bool statedCount = false;
  // The frames the data chunk holds by its own size (libsndfile reads a
  // Wave64 file's last chunk to the end of the file).
  uint64_t framesInData = 0;
  // Where the data the reader decodes lies in the file.
  uint64_t dataPosition = 0;
  uint64_t dataSize = 0;
  // Integer or float samples whose bits are not a multiple of 8 and whose
  // blockAlign gives another frame size than whole bytes per sample would:
  // the reader takes its frames from blockAlign, libsndfile ignores it and
  // decodes other bytes.
  bool framesFromBlockAlign = false;
  // A Wave64 data chunk that states more bytes than the file holds: the reader
  // decodes the bytes up to the end of the file, libsndfile seeks past the
  // stated end, reads its next chunk headers from inside the samples and may
  // take its data from there.
  bool w64DataPastEnd = false;
  // An AIFF-C float file whose compression type names another width than
  // its sample size ("fl64" with 32 bits, say): the reader takes the sample
  // size, libsndfile the type.
  bool floatWidthFromSampleSize = false;
  std::vector<float> samples;
};

CWavCodec OpenReader(CSource& source)
{
  CWavCodec codec{};
  codec.onRead = Read;
  codec.onSeek = Seek;
  codec.onTell = Tell;
  codec.userData = &source;
  codec.allocationCallbacks = WavAllocationCallbacks{nullptr, TrackedMalloc, DefaultRealloc, DefaultFree};
  return codec;
}

bool TakesFramesFromBlockAlign(const CWavCodec& codec)
{
  const uint16_t tag = codec.translatedFormatTag;
  const uint32_t bits = codec.fmt.bitsPerSample;
  const uint32_t wholeBytesPerFrame = uint32_t(codec.fmt.channels) * ((bits + 7) / 8);
  return (tag == WAVE_FORMAT_PCM || tag == WAVE_FORMAT_IEEE_FLOAT) && bits % 8 != 0 &&
         CWavCodec::GetBytesPerFrame(&codec) != wholeBytesPerFrame;
}

// The 64-bit size in the Wave64 data chunk's header, just before its body,
// counts the 24 header bytes.
bool StatesWave64DataPastEnd(const CWavCodec& codec, const uint8_t* data, size_t size)
{
  const uint64_t position = codec.dataChunkDataPos;
  if (codec.container != WAV_CONTAINER_W64 || position < 8 || position > size)
    return false;
  uint64_t stated = 0;
  for (int k = 7; k >= 0; --k)
    stated = (stated << 8) | data[position - 8 + size_t(k)];
  return stated >= 24 && stated - 24 > size - position;
}

// Looks at every "COMM" in the file, as the reader keeps the last one it
// walks and libsndfile may take another.
bool NamesOtherFloatWidth(const CWavCodec& codec, const uint8_t* data, size_t size)
{
  if (codec.container != WAV_CONTAINER_AIFF || codec.translatedFormatTag != WAVE_FORMAT_IEEE_FLOAT)
    return false;
  // The compression type follows the chunk header and 18 bytes of fields.
  constexpr size_t kTypeOffset = 8 + 18;
  for (size_t k = 0; k + kTypeOffset + 4 <= size; ++k)
  {
    if (std::memcmp(data + k, "COMM", 4) != 0)
      continue;
    const uint8_t* type = data + k + kTypeOffset;
    const bool is32 = std::memcmp(type, "fl32", 4) == 0 || std::memcmp(type, "FL32", 4) == 0;
    const bool is64 = std::memcmp(type, "fl64", 4) == 0 || std::memcmp(type, "FL64", 4) == 0;
    if ((is32 && codec.fmt.bitsPerSample != 32) || (is64 && codec.fmt.bitsPerSample != 64))
      return true;
  }
  return false;
}

CDecoded DecodeAll(const uint8_t* data, size_t size)
{
  CSource source{data, size, 0};
  CWavCodec codec = OpenReader(source);
  CDecoded result;
  if (!CWavCodec::InitRead(&codec))
    return result;
  result.tag = codec.translatedFormatTag;
  const uint32_t bytesPerFrame = CWavCodec::GetBytesPerFrame(&codec);
  const bool adpcm = result.tag == WAVE_FORMAT_ADPCM || result.tag == WAVE_FORMAT_DVI_ADPCM;
  result.statedCount = (codec.container == WAV_CONTAINER_W64 || codec.container == WAV_CONTAINER_RF64 ||
                        codec.container == WAV_CONTAINER_AIFF) &&
                       (adpcm || bytesPerFrame == 0 ||
                        codec.totalPCMFrameCount != codec.dataChunkDataSize / bytesPerFrame);
  result.dataPosition = codec.dataChunkDataPos;
  result.dataSize = codec.dataChunkDataSize;
  result.framesFromBlockAlign = TakesFramesFromBlockAlign(codec);
  result.w64DataPastEnd = StatesWave64DataPastEnd(codec, data, size);
  result.floatWidthFromSampleSize = NamesOtherFloatWidth(codec, data, size);
  result.framesInData = adpcm || bytesPerFrame == 0 ? codec.totalPCMFrameCount : codec.dataChunkDataSize / bytesPerFrame;
  float* block = CWavCodec::ReadAllFloatAndClose(&codec, &result.channels, &result.rate, &result.frames);
  result.ok = block != nullptr || result.channels != 0;
  if (block != nullptr)
    result.samples.assign(block, block + result.frames * result.channels);
  std::free(block);
  return result;
}

// The same file read 7 frames at a time.
std::vector<float> DecodeInPieces(const uint8_t* data, size_t size, uint64_t frames)
{
  CSource source{data, size, 0};
  CWavCodec codec = OpenReader(source);
  std::vector<float> samples;
  if (!CWavCodec::InitRead(&codec))
    return samples;
  samples.resize(size_t(frames * codec.channels));
  uint64_t done = 0;
  while (done < frames)
  {
    const uint64_t n = CWavCodec::ReadFramesFloat(&codec, std::min<uint64_t>(7, frames - done),
                                                  samples.data() + done * codec.channels);
    if (n == 0)
      break;
    done += n;
  }
  samples.resize(size_t(done * codec.channels));
  CWavCodec::Close(&codec);
  return samples;
}

struct CSink
{
  std::vector<uint8_t> bytes;
  size_t position = 0;
};

size_t Write(void* user, const void* source, size_t count)
{
  auto& sink = *static_cast<CSink*>(user);
  if (sink.bytes.size() < sink.position + count)
    sink.bytes.resize(sink.position + count);
  std::memcpy(sink.bytes.data() + sink.position, source, count);
  sink.position += count;
  return count;
}

bool SinkSeek(void* user, int64_t offset, int origin)
{
  auto& sink = *static_cast<CSink*>(user);
  const int64_t base = origin == 1 ? int64_t(sink.position) : (origin == 2 ? int64_t(sink.bytes.size()) : 0);
  if (base + offset < 0)
    return false;
  sink.position = size_t(base + offset);
  return true;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

// Outside the bytes the reader decodes, the file names more than one sound
// data chunk ("data", its Wave64 GUID's first bytes, or "SSND"). The reader
// takes the first, libsndfile may take a later one, and the two then decode
// different bytes.
bool HasSeveralDataChunks(const uint8_t* data, size_t size, const CDecoded& ours)
{
  int found = 0;
  for (size_t k = 0; k + 4 <= size; ++k)
  {
    const bool inOurData = k >= ours.dataPosition && k < ours.dataPosition + ours.dataSize;
    if (!inOurData && (std::memcmp(data + k, "data", 4) == 0 || std::memcmp(data + k, "SSND", 4) == 0))
      ++found;
  }
  return found > 1;
}

// In the same way, more than one AIFF "COMM" chunk: the reader walks the
// whole file, as a "COMM" may follow the sound data, and takes the last one;
// libsndfile stops at the first chunk it does not know, before a later one.
bool HasSeveralCommonChunks(const uint8_t* data, size_t size, const CDecoded& ours)
{
  int found = 0;
  for (size_t k = 0; k + 4 <= size; ++k)
  {
    const bool inOurData = k >= ours.dataPosition && k < ours.dataPosition + ours.dataSize;
    if (!inOurData && std::memcmp(data + k, "COMM", 4) == 0)
      ++found;
  }
  return found > 1;
}

uint32_t U32BE(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t U16BE(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

// An AIFF "COMT" chunk whose comments state more text than the chunk holds.
// The reader skips the chunk by its size; libsndfile reads a comment's text
// to its stated length, past the chunk, and may then take the sound data
// from further on.
bool HasCommentPastItsChunk(const uint8_t* data, size_t size)
{
  for (size_t k = 0; k + 10 <= size; ++k)
  {
    if (std::memcmp(data + k, "COMT", 4) != 0)
      continue;
    const uint64_t end = k + 8 + uint64_t(U32BE(data + k + 4));
    const uint32_t comments = U16BE(data + k + 8);
    uint64_t at = k + 10;
    // Each comment: time stamp (4), marker (2), text length (2), the text
    // padded to an even length.
    for (uint32_t c = 0; c < comments && at + 8 <= size; ++c)
    {
      const uint32_t length = U16BE(data + at + 6);
      at += 8 + length + length % 2;
      if (at > end)
        return true;
    }
  }
  return false;
}

void CheckAgainstLibSndfile(const uint8_t* data, size_t size, const CDecoded& ours)
{
  if (HasSeveralDataChunks(data, size, ours) || HasSeveralCommonChunks(data, size, ours) || ours.w64DataPastEnd ||
      HasCommentPastItsChunk(data, size))
    return;
  const Korva::Testing::SReferenceDecode reference = Korva::Testing::DecodeWithLibSndfile(
    data, size, {SF_FORMAT_WAV, SF_FORMAT_WAVEX, SF_FORMAT_RF64, SF_FORMAT_W64, SF_FORMAT_AIFF});
  if (!reference.opened || !reference.reachedEnd)
    return;
  KORVA_FUZZ_CHECK(reference.channels == ours.channels && reference.sampleRate == ours.rate);
  if (ours.framesFromBlockAlign || ours.floatWidthFromSampleSize)
    return;
  // libsndfile gives up on some damaged data early (it stops at an ADPCM
  // block it cannot decode, say): the frames both deliver agree, and what
  // libsndfile reads to its announced end we read too, unless the file
  // states fewer frames than its data holds or libsndfile reads past the
  // data chunk's own size.
  const size_t common = std::min(reference.samples.size(), ours.samples.size());
  KORVA_FUZZ_CHECK(common == 0 || std::memcmp(reference.samples.data(), ours.samples.data(), common * sizeof(float)) == 0);
  if (reference.declaredFrames != 0 && reference.samples.size() == reference.declaredFrames * reference.channels &&
      !ours.statedCount && reference.declaredFrames <= ours.framesInData)
    KORVA_FUZZ_CHECK(ours.samples.size() >= reference.samples.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  gLargestAllocation = 0;
  const CDecoded decoded = DecodeAll(data, size);
  // ADPCM gives at most two frames per byte, 8-bit formats one sample per
  // byte: four bytes of float per sample, 16 per input byte at most.
  KORVA_FUZZ_CHECK(gLargestAllocation <= 16 * size + 64);
  if (!decoded.ok)
    return 0;
  KORVA_FUZZ_CHECK(decoded.channels >= 1 && decoded.channels <= 256);
  KORVA_FUZZ_CHECK(decoded.rate >= 1 && decoded.rate <= 384000);
  KORVA_FUZZ_CHECK(SameBits(decoded.samples, DecodeInPieces(data, size, decoded.frames)));
  CheckAgainstLibSndfile(data, size, decoded);
  if (decoded.tag != WAVE_FORMAT_IEEE_FLOAT)
    for (float sample : decoded.samples)
      KORVA_FUZZ_CHECK(std::fabs(sample) <= 1.0f);

  CSink sink;
  CWavCodec writer{};
  const WavDataFormat format{WAV_CONTAINER_RIFF, WAVE_FORMAT_IEEE_FLOAT, decoded.channels, decoded.rate, 32};
  KORVA_FUZZ_CHECK(CWavCodec::InitStreamWrite(&writer, Write, SinkSeek, &sink, &format, nullptr, 0) == 1);
  const size_t bytes = decoded.samples.size() * sizeof(float);
  KORVA_FUZZ_CHECK(bytes == 0 || CWavCodec::WriteRaw(&writer, decoded.samples.data(), bytes) == bytes);
  CWavCodec::Close(&writer);
  const CDecoded again = DecodeAll(sink.bytes.data(), sink.bytes.size());
  KORVA_FUZZ_CHECK(again.ok && again.channels == decoded.channels && again.rate == decoded.rate);
  KORVA_FUZZ_CHECK(again.frames == decoded.frames && SameBits(again.samples, decoded.samples));
  return 0;
}
