// Writing WAV files: the RIFF header with its reserved chunk, the metadata
// chunks, the sample data, and the final sizes (RIFF, or RF64 in place).
#include <Korva/Audio/IO/CWavCodec.h>
#include <Korva/Audio/IO/WavBytes.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Korva::Audio {

using namespace WavBytes;

namespace {

// The fixed part of the bext body: 338 bytes of text, date and time, 8 for the time reference, 2
// for the version, 64 for the UMID, 10 for loudness and 180 reserved. The coding history follows
// it.
constexpr uint32_t kBextBodySize = 602;
// The chunks around the samples: 4 for "WAVE", 36 for the reserved chunk,
// 24 for "fmt ", 8 for the data header.
constexpr uint64_t kRiffSizeWithoutDataAndMetadata = 72;
// Offsets from the start of the file. The reserved chunk's body begins at 20, after the 12-byte
// RIFF header and its own 8-byte header, and as ds64 it holds the RIFF size first and the data
// size 8 bytes later.
constexpr uint64_t kRiffSizeFieldPosition = 4;
constexpr uint64_t kRf64RiffSizePosition = 20;
constexpr uint64_t kRf64DataSizePosition = 28;

size_t Write(CWavCodec& codec, const void* bytes, size_t count) { return codec.onWrite(codec.userData, bytes, count); }

// A text field: its characters up to the first NUL, cut to width, then
// zero bytes up to width.
uint8_t* PutText(uint8_t* p, const char* text, size_t width)
{
  // strnlen stops at width, so a text that fills its field needs no terminator.
  const size_t length = strnlen(text, width);
  std::memcpy(p, text, length);
  std::memset(p + length, 0, width - length);
  return p + width;
}

// Must agree byte for byte with what WriteBext writes, because FinishWrite derives the RIFF size
// from it. A coding history of 5 bytes gives a body of 607, one pad byte and 616 bytes in all.
uint64_t BextChunkBytes(const WavBroadcastExtension& bext)
{
  const uint64_t body = kBextBodySize + uint64_t(bext.codingHistorySize);
  return 8 + body + body % 2;
}

uint64_t WriteBext(CWavCodec& codec, const WavBroadcastExtension& bext)
{
  uint8_t chunk[8 + kBextBodySize];
  const uint32_t body = kBextBodySize + bext.codingHistorySize;
  uint8_t* p = PutBytes(chunk, "bext", 4);
  p = PutU32LE(p, body);
  p = PutText(p, bext.description, 256);
  p = PutText(p, bext.originatorName, 32);
  p = PutText(p, bext.originatorReference, 32);
  p = PutBytes(p, bext.originationDate, 10);
  p = PutBytes(p, bext.originationTime, 8);
  // The 64-bit time reference is stored as two 32-bit halves, the low one first.
  p = PutU32LE(p, uint32_t(bext.timeReference));
  p = PutU32LE(p, uint32_t(bext.timeReference >> 32));
  p = PutU16LE(p, bext.version);
  p = PutBytes(p, bext.umid, 64);
  for (uint16_t value : {bext.loudnessValue, bext.loudnessRange, bext.maxTruePeakLevel, bext.maxMomentaryLoudness,
                         bext.maxShortTermLoudness})
    p = PutU16LE(p, value);
  // The reserved bytes complete the fixed body, so the buffer is filled exactly to its end before
  // it is written.
  std::memset(p, 0, 180);
  uint64_t written = Write(codec, chunk, sizeof(chunk));
  if (bext.codingHistorySize > 0)
    written += Write(codec, bext.codingHistory, bext.codingHistorySize);
  // RIFF chunks start at even offsets. The pad byte counts as written but is not part of the size
  // in the chunk header.
  if (body % 2 != 0)
  {
    const uint8_t pad = 0;
    written += Write(codec, &pad, 1);
  }
  return written;
}

bool SeekTo(CWavCodec& codec, uint64_t position) { return SeekFromStart(codec.onSeek, position, codec.userData); }

void PatchU32(CWavCodec& codec, uint64_t position, uint32_t value)
{
  uint8_t bytes[4];
  PutU32LE(bytes, value);
  // Without a successful seek nothing is written, since the bytes would land at the wrong place.
  if (SeekTo(codec, position))
    Write(codec, bytes, 4);
}

void PatchU64(CWavCodec& codec, uint64_t position, uint64_t value)
{
  uint8_t bytes[8];
  PutU64LE(bytes, value);
  if (SeekTo(codec, position))
    Write(codec, bytes, 8);
}

// Completes the file when it is closed. The pad byte has to come first, while the write position
// is still at the end of the samples; the size fields are patched afterwards.
void FinishWrite(CWavCodec& codec)
{
  const uint64_t dataSize = codec.dataChunkDataSize;
  const uint64_t padding = dataSize % 2;
  if (padding != 0)
  {
    const uint8_t zero = 0;
    Write(codec, &zero, 1);
  }
  // A target that cannot seek keeps the sizes that InitWrite put into the header.
  if (codec.onSeek == nullptr)
    return;
  // A null codec only counts. The metadata is read again here, so the caller's array must stay
  // valid and unchanged until Close.
  const uint64_t metadataBytes = CWavCodec::WriteOrCountMetadata(nullptr, codec.pMetadata, codec.metadataCount);
  // For 1001 data bytes without metadata this is 72 + 1001 + 1 = 1074, which is the file's 1082
  // bytes less the 8 of the RIFF id and size.
  const uint64_t riffSize = kRiffSizeWithoutDataAndMetadata + metadataBytes + dataSize + padding;
  // Positions are 64-bit throughout, so the sizes land where they belong
  // whatever the file's length.
  const uint64_t dataSizeFieldPosition = codec.dataChunkDataPos - 4;
  if (codec.container == WAV_CONTAINER_RF64)
  {
    // "RF64" and "ds64" take the places of "RIFF" and "JUNK", and both headers have the same
    // layout. A file begun as RIFF can therefore be finished as RF64 if container has been changed
    // by now, without moving any samples.
    if (SeekTo(codec, 0))
    {
      uint8_t head[16];
      uint8_t* p = PutBytes(head, "RF64", 4);
      p = PutU32LE(p, 0xFFFFFFFFu);
      p = PutBytes(p, "WAVE", 4);
      PutBytes(p, "ds64", 4);
      Write(codec, head, sizeof(head));
    }
    // All ones in a 32-bit size field tells readers to take the real size from the ds64 chunk.
    PatchU32(codec, dataSizeFieldPosition, 0xFFFFFFFFu);
    PatchU64(codec, kRf64RiffSizePosition, riffSize);
    PatchU64(codec, kRf64DataSizePosition, dataSize);
    return;
  }
  // Sizes beyond 32 bits are held at the maximum, as a plain cast would wrap them to small
  // numbers.
  PatchU32(codec, kRiffSizeFieldPosition, uint32_t(std::min<uint64_t>(riffSize, 0xFFFFFFFFu)));
  PatchU32(codec, dataSizeFieldPosition, uint32_t(std::min<uint64_t>(dataSize, 0xFFFFFFFFu)));
}

} // namespace

// One loop serves both writing and counting, so the two cover the same entries; types other than
// bext are skipped in both.
uint64_t CWavCodec::WriteOrCountMetadata(CWavCodec* codec, const WavMetadata* metadata, uint32_t metadataCount)
{
  if (metadata == nullptr)
    return 0;
  uint64_t bytes = 0;
  for (uint32_t i = 0; i < metadataCount; ++i)
  {
    if (metadata[i].type != WAV_METADATA_TYPE_BEXT)
      continue;
    bytes += codec != nullptr ? WriteBext(*codec, metadata[i].bext) : BextChunkBytes(metadata[i].bext);
  }
  return bytes;
}

int CWavCodec::InitWrite(CWavCodec* codec, const WavDataFormat* format, uint64_t totalSampleCount)
{
  if (codec == nullptr || format == nullptr || codec->onWrite == nullptr)
    return 0;
  const bool rf64 = format->container == WAV_CONTAINER_RF64;
  if (!rf64 && format->container != WAV_CONTAINER_RIFF)
    return 0;
  uint8_t header[72];
  uint8_t* p = PutBytes(header, rf64 ? "RF64" : "RIFF", 4);
  // A provisional RIFF size, which FinishWrite replaces if the target can seek.
  p = PutU32LE(p, rf64 ? 0xFFFFFFFFu : 36u);
  p = PutBytes(p, "WAVE", 4);
  p = PutBytes(p, rf64 ? "ds64" : "JUNK", 4);
  // The reserved body has 28 bytes: three 64-bit fields and a 32-bit one, the form that ds64
  // needs.
  p = PutU32LE(p, 28);
  p = PutU64LE(p, 36);
  p = PutU64LE(p, 0);
  p = PutU64LE(p, totalSampleCount);
  p = PutU32LE(p, 0);
  p = PutBytes(p, "fmt ", 4);
  p = PutU32LE(p, 16);
  p = PutU16LE(p, codec->fmt.formatTag);
  p = PutU16LE(p, codec->fmt.channels);
  p = PutU32LE(p, codec->fmt.sampleRate);
  p = PutU32LE(p, codec->fmt.avgBytesPerSec);
  p = PutU16LE(p, codec->fmt.blockAlign);
  PutU16LE(p, codec->fmt.bitsPerSample);
  uint64_t written = Write(*codec, header, sizeof(header));
  // Metadata goes before the data chunk, which leaves the samples at the end, free to grow.
  if (codec->pMetadata != nullptr && codec->metadataCount != 0)
    written += WriteOrCountMetadata(codec, codec->pMetadata, codec->metadataCount);
  uint8_t dataHeader[8];
  PutU32LE(PutBytes(dataHeader, "data", 4), rf64 ? 0xFFFFFFFFu : 0u);
  written += Write(*codec, dataHeader, sizeof(dataHeader));

  codec->container = format->container;
  codec->channels = uint16_t(format->channels);
  codec->sampleRate = format->sampleRate;
  codec->bitsPerSample = uint16_t(format->bitsPerSample);
  codec->translatedFormatTag = uint16_t(format->formatTag);
  // The sum of all bytes written serves as an absolute position, so writing must have begun at
  // offset 0. Without metadata it is 80, and the data size field lies 4 bytes before it.
  codec->dataChunkDataPos = written;
  return 1;
}

int CWavCodec::InitStreamWrite(CWavCodec* codec, WavWriteProc onWrite, WavSeekProc onSeek, void* userData,
                               const WavDataFormat* format, WavMetadata* metadata, uint32_t metadataCount)
{
  if (codec == nullptr || onWrite == nullptr || format == nullptr)
    return 0;
  // The rate and block fields below assume samples of a fixed size, which ADPCM does not have, and
  // the 16-byte "fmt " chunk has no room for the extensible fields.
  if (format->formatTag == WAVE_FORMAT_ADPCM || format->formatTag == WAVE_FORMAT_DVI_ADPCM ||
      format->formatTag == WAVE_FORMAT_EXTENSIBLE)
    return 0;
  *codec = CWavCodec{};
  // Assigned after the reset, which clears the callbacks, and before InitWrite, which writes the
  // header through them.
  codec->onWrite = onWrite;
  codec->onSeek = onSeek;
  codec->userData = userData;
  codec->allocationCallbacks = WavAllocationCallbacks{nullptr, DefaultMalloc, DefaultRealloc, DefaultFree};
  codec->fmt.formatTag = uint16_t(format->formatTag);
  codec->fmt.channels = uint16_t(format->channels);
  codec->fmt.sampleRate = format->sampleRate;
  // Computed in 64 bits so that the product is not cut before the division by 8. Stereo 24-bit at
  // 48000 Hz gives 288000, with a blockAlign of 6.
  codec->fmt.avgBytesPerSec = uint32_t(uint64_t(format->channels) * format->sampleRate * format->bitsPerSample / 8);
  codec->fmt.blockAlign = uint16_t(format->channels * format->bitsPerSample / 8);
  codec->fmt.bitsPerSample = uint16_t(format->bitsPerSample);
  codec->pMetadata = metadata;
  codec->metadataCount = metadataCount;
  const int result = InitWrite(codec, format, 0);
  if (result != 1)
    *codec = CWavCodec{};
  return result;
}

// On success the codec owns the FILE through userData, and Close closes it. An existing file at
// path is emptied by the open, even if the setup then fails.
int CWavCodec::InitFileWrite(CWavCodec* codec, const char* path, const WavDataFormat* format, WavMetadata* metadata,
                             uint32_t metadataCount)
{
  if (codec == nullptr || path == nullptr || format == nullptr)
    return 0;
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr)
    return 0;
  const int result = InitStreamWrite(codec, StdioWrite, StdioSeek, file, format, metadata, metadataCount);
  // After a failure the codec does not take over the file, so it is closed here.
  if (result != 1)
    std::fclose(file);
  return result;
}

size_t CWavCodec::WriteRaw(CWavCodec* codec, const void* data, size_t bytes)
{
  if (codec == nullptr || codec->onWrite == nullptr || data == nullptr || bytes == 0)
    return 0;
  const size_t written = codec->onWrite(codec->userData, data, bytes);
  // FinishWrite takes the data size from this sum, so samples must be written through this method.
  // Only the bytes that the callback accepted count.
  codec->dataChunkDataSize += written;
  return written;
}

int CWavCodec::Close(CWavCodec* codec)
{
  if (codec == nullptr)
    return WAV_INVALID_ARGS;
  // Comes before the fclose below, because the pad byte and the sizes still go through the open
  // file.
  if (codec->onWrite != nullptr)
    FinishWrite(*codec);
  // The stdio callbacks show that userData is a FILE to close. With other callbacks it remains the
  // caller's.
  if ((codec->onWrite == StdioWrite || codec->onRead == StdioRead) && codec->userData != nullptr)
  {
    std::fclose(static_cast<FILE*>(codec->userData));
    codec->userData = nullptr;
  }
  return WAV_SUCCESS;
}

size_t StdioRead(void* file, void* destination, size_t bytes)
{
  // With an element size of 1, fread returns the count in bytes, as ReadRaw expects.
  return std::fread(destination, 1, bytes, static_cast<FILE*>(file));
}

size_t StdioWrite(void* file, const void* source, size_t bytes)
{
  return std::fwrite(source, 1, bytes, static_cast<FILE*>(file));
}

bool StdioSeek(void* file, int64_t offset, int origin)
{
  // Origin 1 is the current position and 2 the end; other values mean the start.
  const int whence = origin == 1 ? SEEK_CUR : (origin == 2 ? SEEK_END : SEEK_SET);
  return fseeko(static_cast<FILE*>(file), off_t(offset), whence) == 0;
}

bool StdioTell(void* file, int64_t* position)
{
  *position = int64_t(ftello(static_cast<FILE*>(file)));
  return true;
}

// The unnamed last parameter is the user data of the allocation callbacks, which these defaults do
// not need.
void* DefaultMalloc(size_t size, void*) { return std::malloc(size); }
void* DefaultRealloc(void* pointer, size_t size, void*) { return std::realloc(pointer, size); }
void DefaultFree(void* pointer, void*) { std::free(pointer); }

} // namespace Korva::Audio
