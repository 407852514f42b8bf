// Opening a WAV family file for reading: container detection, the chunk walk,
// the format, validation and the placing of the data chunk.
#include <Korva/Audio/IO/CWavCodec.h>
#include <Korva/Audio/IO/WavBytes.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Korva::Audio {

using namespace WavBytes;

namespace {

// Turns a byte stream of the WAV or AIFF family into a filled codec record that stands at its
// first sample byte, and can then decode the whole stream into one float block. Control runs from
// container detection through the chunk walk, which gathers the format, data position and stated
// counts, to validation, placing of the data and the frame count. The steps share the codec record
// and a cursor that counts its position itself, so bytes read past the cursor must be added to it.
// Their order matters: the container picks the byte order and header shape, and the translated tag
// must be set before frames are counted.
const uint8_t kW64Riff[16] = {0x72, 0x69, 0x66, 0x66, 0x2E, 0x91, 0xCF, 0x11,
                              0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
const uint8_t kW64Wave[16] = {0x77, 0x61, 0x76, 0x65, 0xF3, 0xAC, 0xD3, 0x11,
                              0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
const uint8_t kW64Fmt[16] = {0x66, 0x6D, 0x74, 0x20, 0xF3, 0xAC, 0xD3, 0x11,
                             0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
const uint8_t kW64Data[16] = {0x64, 0x61, 0x74, 0x61, 0xF3, 0xAC, 0xD3, 0x11,
                              0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
const uint8_t kW64Fact[16] = {0x66, 0x61, 0x63, 0x74, 0xF3, 0xAC, 0xD3, 0x11,
                              0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};

// A 16-byte id plus an 8-byte size. Wave64 includes these in a chunk's stated size, so they are
// subtracted to get the body.
constexpr uint32_t kWave64HeaderSize = 24;
constexpr size_t kFileBufferBytes = 1 << 18;

// Compares only the first four of the 16 id bytes, so the code passed in needs at least four
// characters, trailing spaces included, as in "fmt ".
bool IdIs(const WavChunkHeader& header, const char* fourcc) { return std::memcmp(header.id, fourcc, 4) == 0; }

// Decides the order of header and chunk fields only. An AIFF-C file with "sowt" samples still has
// big-endian chunks, and its sample order is kept apart in aiff.isLE.
bool IsBigEndian(uint32_t container) { return container == WAV_CONTAINER_RIFX || container == WAV_CONTAINER_AIFF; }

// The stream of the walk, with the position counted from the start.
struct CReadCursor
{
  CWavCodec* codec;
  uint64_t position;

  // A short read still moves the position by what arrived, so the count keeps matching the stream
  // even when the call fails.
  bool Read(void* destination, size_t bytes)
  {
    const size_t read = codec->onRead(codec->userData, destination, bytes);
    position += read;
    return read == bytes;
  }

  // One 64-bit seek, so no chunk size, however large, loops.
  bool Skip(uint64_t bytes)
  {
    if (bytes == 0)
      return true;
    // Keeps the new position within a signed 64-bit offset. Subtracting from the limit avoids the
    // wrap that adding a huge size could cause, and it also makes the cast to int64_t lossless.
    if (bytes > uint64_t(INT64_MAX) - position || !codec->onSeek(codec->userData, int64_t(bytes), 1))
      return false;
    position += bytes;
    return true;
  }

  bool Back(uint64_t bytes)
  {
    if (bytes == 0)
      return true;
    // Refuses to go before the start of the stream, where the unsigned position would wrap on the
    // subtraction below.
    if (bytes > position || !codec->onSeek(codec->userData, -int64_t(bytes), 1))
      return false;
    position -= bytes;
    return true;
  }
};

// What the walk found.
struct CWalkResult
{
  // A count or size left at 0 means that the file did not state it; InitRead relies on this when
  // it picks the source of the frame count.
  bool foundFormat = false;
  bool foundData = false;
  uint64_t dataPosition = 0;
  uint64_t dataSize = 0;
  uint64_t ds64DataSize = 0;
  uint64_t ds64SampleCount = 0;
  uint64_t factSampleCount = 0;
  uint64_t aiffFrameCount = 0;
};

// On success the cursor stands at the first chunk header: after 12 bytes for RIFF, RIFX, RF64 and
// AIFF, after 40 for Wave64. A false return may leave codec.container already set.
bool DetectContainer(CReadCursor& cursor)
{
  CWavCodec& codec = *cursor.codec;
  uint8_t bytes[16];
  if (!cursor.Read(bytes, 4))
    return false;
  if (std::memcmp(bytes, "RIFF", 4) == 0 || std::memcmp(bytes, "RIFX", 4) == 0 || std::memcmp(bytes, "RF64", 4) == 0)
  {
    // The fourth character alone tells the three apart once the whole code has matched: F, X or 4.
    codec.container = bytes[3] == 'F' ? WAV_CONTAINER_RIFF : (bytes[3] == 'X' ? WAV_CONTAINER_RIFX : WAV_CONTAINER_RF64);
    uint8_t size[4];
    if (!cursor.Read(size, 4))
      return false;
    // The RIFF size of RIFF and RIFX is not trusted (0 is common).
    if (codec.container == WAV_CONTAINER_RF64 && U32LE(size) != 0xFFFFFFFFu)
      return false;
    return cursor.Read(bytes, 4) && std::memcmp(bytes, "WAVE", 4) == 0;
  }
  if (std::memcmp(bytes, "riff", 4) == 0)
  {
    codec.container = WAV_CONTAINER_W64;
    // The first four bytes are already in the buffer, so twelve more complete the 16-byte id,
    // which is then compared whole.
    if (!cursor.Read(bytes + 4, 12) || !GuidEqual(bytes, kW64Riff))
      return false;
    uint8_t size[8];
    if (!cursor.Read(size, 8) || U64LE(size) < 80)
      return false;
    return cursor.Read(bytes, 16) && GuidEqual(bytes, kW64Wave);
  }
  if (std::memcmp(bytes, "FORM", 4) == 0)
  {
    codec.container = WAV_CONTAINER_AIFF;
    uint8_t size[4];
    if (!cursor.Read(size, 4) || U32BE(size) < 18)
      return false;
    if (!cursor.Read(bytes, 4))
      return false;
    if (std::memcmp(bytes, "AIFF", 4) == 0)
      return true;
    if (std::memcmp(bytes, "AIFC", 4) == 0)
    {
      // Only ever set to 1 here, which is why the record must be zero-filled beforehand.
      // ReadCommonChunk uses it to choose the chunk layout.
      codec.aiff.isAifc = 1;
      return true;
    }
  }
  return false;
}

// Must run directly after detection, because "ds64" is accepted only as the first chunk. Its data
// size later replaces the 32-bit size of the "data" chunk.
bool ReadDs64(CReadCursor& cursor, CWalkResult& result)
{
  WavChunkHeader header;
  if (ReadChunkHeader(cursor.codec->onRead, cursor.codec->userData, WAV_CONTAINER_RF64, &cursor.position, &header) !=
          WAV_SUCCESS ||
      !IdIs(header, "ds64") || header.sizeInBytes < 24)
    return false;
  uint8_t body[24];
  if (!cursor.Read(body, 24))
    return false;
  // The first eight body bytes are read but not used; the data size and the sample count follow
  // them.
  result.ds64DataSize = U64LE(body + 8);
  result.ds64SampleCount = U64LE(body + 16);
  // Passes over whatever follows the 24 bytes. A 28-byte body, for example, leaves 4 to skip.
  return cursor.Skip(header.sizeInBytes - 24 + header.paddingSize);
}

bool ReadFormatChunk(CReadCursor& cursor, const WavChunkHeader& header)
{
  CWavCodec& codec = *cursor.codec;
  const bool bigEndian = IsBigEndian(codec.container);
  // Cannot wrap, because WalkChunks has already checked the body against the largest position. It
  // is the fixed point to which the cursor returns, whatever the extension claims.
  const uint64_t bodyEnd = cursor.position + header.sizeInBytes;
  // Sized for the largest single read, the 22-byte extension.
  uint8_t bytes[22];
  if (header.sizeInBytes < 16 || !cursor.Read(bytes, 16))
    return false;
  WavFormat format{};
  format.formatTag = U16(bytes, bigEndian);
  format.channels = U16(bytes + 2, bigEndian);
  format.sampleRate = U32(bytes + 4, bigEndian);
  format.avgBytesPerSec = U32(bytes + 8, bigEndian);
  format.blockAlign = U16(bytes + 12, bigEndian);
  format.bitsPerSample = U16(bytes + 14, bigEndian);
  // A 16-byte body has no extension size field. An extensible format that carries the full
  // extension needs 16 + 2 + 22 = 40 bytes.
  if (header.sizeInBytes > 16)
  {
    if (!cursor.Read(bytes, 2))
      return false;
    const uint16_t extensionSize = U16(bytes, bigEndian);
    if (extensionSize != 0)
    {
      if (format.formatTag == WAVE_FORMAT_EXTENSIBLE)
      {
        if (extensionSize != 22 || !cursor.Read(bytes, 22))
          return false;
        format.extendedSize = extensionSize;
        format.validBitsPerSample = U16(bytes, bigEndian);
        format.channelMask = U32(bytes + 2, bigEndian);
        // Copied in file order, unlike the fields above; TranslateFormatTag applies the byte order
        // when it reads the tag from it.
        std::memcpy(format.subFormat, bytes + 6, 16);
      }
      else if (!cursor.Skip(extensionSize))
        return false;
    }
    // To the end of the body: forward, or back when the extension reached
    // beyond a short body; never further back than the body's end.
    if (cursor.position > bodyEnd ? !cursor.Back(cursor.position - bodyEnd) : !cursor.Skip(bodyEnd - cursor.position))
      return false;
  }
  // Stored only once the body has been parsed completely. A later format chunk met before the data
  // replaces this one.
  codec.fmt = format;
  return cursor.Skip(header.paddingSize);
}

// The AIFF-C compression type as a format tag, with its sample flags.
bool TranslateAiffCompression(CWavCodec& codec, const uint8_t type[4], uint16_t sampleSize)
{
  // All four characters count, so upper and lower case spellings are listed separately below.
  auto is = [type](const char* code) { return std::memcmp(type, code, 4) == 0; };
  if (is("NONE"))
    codec.fmt.formatTag = WAVE_FORMAT_PCM;
  else if (is("raw "))
  {
    codec.fmt.formatTag = WAVE_FORMAT_PCM;
    // Only 8-bit "raw " samples are flagged unsigned; at other widths they are treated like
    // "NONE".
    codec.aiff.isUnsigned = sampleSize == 8;
  }
  else if (is("sowt"))
  {
    codec.fmt.formatTag = WAVE_FORMAT_PCM;
    codec.aiff.isLE = 1;
  }
  else if (is("fl32") || is("fl64") || is("FL32") || is("FL64"))
    codec.fmt.formatTag = WAVE_FORMAT_IEEE_FLOAT;
  else if (is("alaw") || is("ALAW"))
    codec.fmt.formatTag = WAVE_FORMAT_ALAW;
  else if (is("ulaw") || is("ULAW"))
    codec.fmt.formatTag = WAVE_FORMAT_MULAW;
  else
    return false;
  return true;
}

bool ReadCommonChunk(CReadCursor& cursor, const WavChunkHeader& header, CWalkResult& result)
{
  CWavCodec& codec = *cursor.codec;
  const bool isC = codec.aiff.isAifc != 0;
  // Plain AIFF has a fixed 18-byte body. AIFF-C adds the compression type at offset 18 and a name
  // of varying length, so only a minimum can be required.
  if (isC ? header.sizeInBytes < 24 : header.sizeInBytes != 18)
    return false;
  uint8_t bytes[24];
  if (!cursor.Read(bytes, isC ? 24 : 18))
    return false;
  const uint16_t channels = U16BE(bytes);
  result.aiffFrameCount = U32BE(bytes + 2);
  uint16_t sampleSize = U16BE(bytes + 6);
  // ExtendedToInt64 clamps what it cannot represent to a 64-bit limit, and both limits fail the
  // 32-bit range test that follows. A rate of 0 passes here and is refused by ValidateFormat.
  const int64_t rate = ExtendedToInt64(bytes + 8);
  if (rate < 0 || rate > int64_t(0xFFFFFFFF))
    return false;
  // Clears the format and both sample flags, so that a second common chunk does not inherit them
  // from the first.
  codec.fmt = WavFormat{};
  codec.aiff.isLE = 0;
  codec.aiff.isUnsigned = 0;
  if (isC)
  {
    if (!TranslateAiffCompression(codec, bytes + 18, sampleSize))
      return false;
  }
  else
    codec.fmt.formatTag = WAVE_FORMAT_PCM;
  codec.fmt.channels = channels;
  codec.fmt.sampleRate = uint32_t(rate);
  codec.fmt.blockAlign = uint16_t(uint32_t(channels) * sampleSize / 8);
  // These codes take one byte per sample even where the chunk states a larger width. Stereo stated
  // as 16 bits becomes 8 bits with a 2-byte frame, which GetBytesPerFrame insists on.
  if ((codec.fmt.formatTag == WAVE_FORMAT_ALAW || codec.fmt.formatTag == WAVE_FORMAT_MULAW) && sampleSize > 8)
  {
    sampleSize = 8;
    codec.fmt.blockAlign = channels;
  }
  // Rounds up to whole bytes: 12 bits give (12 + 7) / 8 * 8 = 16. GetBytesPerFrame therefore works
  // from the width for AIFF and not from blockAlign.
  codec.fmt.bitsPerSample = uint16_t((sampleSize + 7u) / 8u * 8u);
  codec.fmt.avgBytesPerSec = uint32_t(codec.fmt.blockAlign) * codec.fmt.sampleRate;
  return cursor.Skip((isC ? header.sizeInBytes - 24 : 0) + header.paddingSize);
}

// Only records where the samples lie and moves on, because the common chunk may come after the
// sound data. InitRead seeks back once the walk is over.
bool ReadSoundDataChunk(CReadCursor& cursor, const WavChunkHeader& header, CWalkResult& result)
{
  if (header.sizeInBytes < 8)
    return false;
  uint8_t bytes[8];
  if (!cursor.Read(bytes, 8))
    return false;
  // The offset counts from the end of the 8 bytes just read; the second four of them are not used.
  const uint64_t offset = U32BE(bytes);
  const uint64_t body = header.sizeInBytes - 8;
  result.dataPosition = cursor.position + offset;
  // With a chunk size of 1008 and an offset of 8, the body is 1000 and 992 bytes remain. An offset
  // beyond the body gives 0 instead of wrapping.
  result.dataSize = body > offset ? body - offset : 0;
  result.foundData = true;
  return cursor.Skip(body + header.paddingSize);
}

// A nonzero count found here takes precedence over the count worked out from the data size.
bool ReadWave64Fact(CReadCursor& cursor, const WavChunkHeader& header, CWalkResult& result)
{
  uint8_t count[8];
  if (header.sizeInBytes < 8 || !cursor.Read(count, 8))
    return false;
  result.factSampleCount = U64LE(count);
  return cursor.Skip(header.sizeInBytes - 8 + header.paddingSize);
}

// False for a malformed file; the walk ending at the end of the stream or
// at a failed skip is not itself a failure.
bool WalkChunks(CReadCursor& cursor, CWalkResult& result)
{
  CWavCodec& codec = *cursor.codec;
  const bool isW64 = codec.container == WAV_CONTAINER_W64;
  for (;;)
  {
    WavChunkHeader header;
    const int status = ReadChunkHeader(codec.onRead, codec.userData, codec.container, &cursor.position, &header);
    // A header that cannot be read (or a Wave64 size below its own header)
    // ends the walk.
    if (status != WAV_SUCCESS)
      return true;
    // A chunk reaching beyond any possible stream is malformed; its end
    // would wrap and send the walk back to where it has been.
    if (header.sizeInBytes + header.paddingSize < header.sizeInBytes ||
        header.sizeInBytes + header.paddingSize > uint64_t(INT64_MAX) - cursor.position)
      return true;
    if (codec.container == WAV_CONTAINER_AIFF)
    {
      if (IdIs(header, "COMM"))
      {
        if (!ReadCommonChunk(cursor, header, result))
          return false;
        result.foundFormat = true;
        continue;
      }
      if (IdIs(header, "SSND"))
      {
        if (!ReadSoundDataChunk(cursor, header, result))
          return false;
        continue;
      }
    }
    else
    {
      const bool isFormat = isW64 ? GuidEqual(header.id, kW64Fmt) : IdIs(header, "fmt ");
      const bool isData = isW64 ? GuidEqual(header.id, kW64Data) : IdIs(header, "data");
      if (isFormat)
      {
        if (!ReadFormatChunk(cursor, header))
          return false;
        result.foundFormat = true;
        continue;
      }
      if (isData)
      {
        result.foundData = true;
        result.dataPosition = cursor.position;
        // The 32-bit size of an RF64 data chunk is ignored in favour of the one from "ds64".
        result.dataSize = codec.container == WAV_CONTAINER_RF64 ? result.ds64DataSize : header.sizeInBytes;
        // The body is not skipped, so chunks after the data are not looked at.
        return true;
      }
      if (isW64 && GuidEqual(header.id, kW64Fact))
      {
        if (!ReadWave64Fact(cursor, header, result))
          return false;
        continue;
      }
    }
    if (!cursor.Skip(header.sizeInBytes + header.paddingSize))
      return true;
  }
}

// Later arithmetic depends on these limits: the channel count and blockAlign are used as divisors,
// so neither may be 0.
bool ValidateFormat(const WavFormat& format)
{
  return format.sampleRate >= 1 && format.sampleRate <= 384000 && format.channels >= 1 && format.channels <= 256 &&
         format.bitsPerSample >= 1 && format.bitsPerSample <= 64 && format.blockAlign != 0;
}

uint16_t TranslateFormatTag(const CWavCodec& codec)
{
  if (codec.fmt.formatTag != WAVE_FORMAT_EXTENSIBLE)
    return codec.fmt.formatTag;
  // The first two bytes of the sub-format carry the actual tag, in the container's byte order: 01
  // 00 in a RIFF file gives 1, PCM.
  return U16(codec.fmt.subFormat, IsBigEndian(codec.container));
}

// The file's length when the stream can tell it.
bool GetStreamLength(CWavCodec& codec, uint64_t* length)
{
  int64_t end = 0;
  if (codec.onTell == nullptr || !codec.onSeek(codec.userData, 0, 2) || !codec.onTell(codec.userData, &end) ||
      end < 0)
    return false;
  *length = uint64_t(end);
  return true;
}

// Uses up the stream; a read shorter than the buffer is taken as its end.
uint64_t CountBytesToEnd(CWavCodec& codec)
{
  uint8_t piece[4096];
  uint64_t total = 0;
  for (;;)
  {
    const size_t read = codec.onRead(codec.userData, piece, sizeof(piece));
    total += read;
    if (read < sizeof(piece))
      return total;
  }
}

// Trims the stated size to what the stream holds. With data at 44 in a 1044-byte file, a stated
// 4000 becomes 1000. Without a known length the stated size stands, except for the all-ones case
// below.
bool PlaceData(CWavCodec& codec, const CWalkResult& walk, uint64_t* dataSize)
{
  uint64_t size = walk.dataSize;
  if (!SeekFromStart(codec.onSeek, walk.dataPosition, codec.userData))
    return false;
  uint64_t length = 0;
  // Compared without adding: a stated size near 2^64 (an RF64 "ds64" one,
  // say) would wrap the end of the data to before the end of the file.
  if (GetStreamLength(codec, &length) && (walk.dataPosition > length || size > length - walk.dataPosition))
    size = length > walk.dataPosition ? length - walk.dataPosition : 0;
  // All ones can mean that the size was not known when the header was written. The test comes
  // after the trimming, so a shorter file of known length has already got its real size and is not
  // read through to count it.
  if ((codec.container == WAV_CONTAINER_RIFF || codec.container == WAV_CONTAINER_RIFX) && size == 0xFFFFFFFFu)
  {
    if (!SeekFromStart(codec.onSeek, walk.dataPosition, codec.userData))
      return false;
    size = CountBytesToEnd(codec);
  }
  // Finding the length or counting has moved the stream, so it is put back on the first data byte,
  // as InitRead promises.
  if (!SeekFromStart(codec.onSeek, walk.dataPosition, codec.userData))
    return false;
  *dataSize = size;
  return true;
}

bool IsAdpcm(uint16_t tag) { return tag == WAVE_FORMAT_ADPCM || tag == WAVE_FORMAT_DVI_ADPCM; }

// Bytes of the per-channel block header that every ADPCM block starts with.
uint32_t AdpcmHeaderBytes(uint16_t tag, uint32_t channels) { return (tag == WAVE_FORMAT_ADPCM ? 7 : 4) * channels; }

// The frames the data chunk holds, counted from its size.
uint64_t FramesFromDataSize(const CWavCodec& codec, uint32_t bytesPerFrame)
{
  const uint64_t size = codec.dataChunkDataSize;
  const uint64_t channels = codec.fmt.channels;
  if (IsAdpcm(codec.translatedFormatTag))
  {
    // Each block holds its header frames plus two samples per further byte;
    // a short last block counts only the bytes it really has.
    const uint64_t blockAlign = codec.fmt.blockAlign;
    // Rounds up, so a partial last block counts as a block with a header of its own.
    const uint64_t blocks = (size + blockAlign - 1) / blockAlign;
    // A Microsoft ADPCM header takes 7 bytes per channel and holds two frames. Subtracting only 6
    // leaves one byte, worth two samples, to stand for them: a 256-byte mono block gives (256 - 6)
    // * 2 = 500 frames.
    const uint64_t perBlockHeader = codec.translatedFormatTag == WAVE_FORMAT_ADPCM ? 6 * channels : 4 * channels;
    if (size < blocks * perBlockHeader)
      return 0;
    const uint64_t frames = (size - blocks * perBlockHeader) * 2 / channels;
    // The other format holds one frame in each 4-byte header, so one is added per block: a
    // 256-byte mono block gives (256 - 4) * 2 + 1 = 505.
    return codec.translatedFormatTag == WAVE_FORMAT_ADPCM ? frames : frames + blocks;
  }
  return size / bytesPerFrame;
}

// Gives 0 for an unreadable frame size, which also keeps the division from being reached with 0.
uint64_t FramesHeldByData(const CWavCodec* codec)
{
  const uint32_t bytesPerFrame = CWavCodec::GetBytesPerFrame(codec);
  return bytesPerFrame == 0 ? 0 : FramesFromDataSize(*codec, bytesPerFrame);
}

} // namespace

bool GuidEqual(const uint8_t a[16], const uint8_t b[16]) { return std::memcmp(a, b, 16) == 0; }

// The value is a sign bit, a 15-bit exponent biased by 16383 and a 64-bit mantissa whose top bit
// is the integer part. For 44100 the exponent is 16398, so unbiased 15, and the mantissa's top 16
// bits are AC44 hex; shifting right by 48 leaves 44100.
int64_t ExtendedToInt64(const uint8_t bytes[10])
{
  const bool negative = (bytes[0] & 0x80) != 0;
  const uint32_t exponent = (uint32_t(bytes[0] & 0x7F) << 8) | bytes[1];
  const uint64_t mantissa = U64BE(bytes + 2);
  if (exponent == 0 && mantissa == 0)
    return 0;
  const int unbiased = int(exponent) - 16383;
  if (unbiased == 0)
    return 0;
  if (unbiased < 1 || unbiased > 63)
    return negative ? INT64_MIN : INT64_MAX;
  // The exponent is 1 to 63 here, so the shift stays between 0 and 62. The fraction is cut off,
  // not rounded.
  const uint64_t value = mantissa >> (63 - unbiased);
  // With an exponent of 63 and the top bit set the value reaches 2^63, which does not fit. After
  // this test the negation cannot overflow.
  if (value > uint64_t(INT64_MAX))
    return negative ? INT64_MIN : INT64_MAX;
  return negative ? -int64_t(value) : int64_t(value);
}

// The running position moves only on success, although a failed call may have taken bytes from the
// stream; the walk ends on such a failure.
int ReadChunkHeader(WavReadProc onRead, void* userData, uint32_t container, uint64_t* runningPosition,
                    WavChunkHeader* header)
{
  *header = WavChunkHeader{};
  if (container > WAV_CONTAINER_AIFF)
    return WAV_INVALID_FILE;
  if (container == WAV_CONTAINER_W64)
  {
    if (onRead(userData, header->id, 16) != 16)
      return WAV_AT_END;
    uint8_t size[8];
    if (onRead(userData, size, 8) != 8)
      return WAV_INVALID_FILE;
    const uint64_t total = U64LE(size);
    // The size counts the 24 header bytes; a smaller one is malformed.
    if (total < kWave64HeaderSize)
      return WAV_INVALID_FILE;
    header->sizeInBytes = total - kWave64HeaderSize;
    // Wave64 chunks are aligned to 8 bytes. A stated size of 44 gives a body of 20 and a padding
    // of 4; a body of 16 needs none.
    header->paddingSize = uint32_t((8 - header->sizeInBytes % 8) % 8);
    *runningPosition += kWave64HeaderSize;
    return WAV_SUCCESS;
  }
  if (onRead(userData, header->id, 4) != 4)
    return WAV_AT_END;
  uint8_t size[4];
  if (onRead(userData, size, 4) != 4)
    return WAV_INVALID_FILE;
  header->sizeInBytes = U32(size, IsBigEndian(container));
  // An odd body is followed by one pad byte that its size does not count, so a body of 5 is
  // followed by 1.
  header->paddingSize = uint32_t(header->sizeInBytes % 2);
  *runningPosition += 8;
  return WAV_SUCCESS;
}

bool SeekFromStart(WavSeekProc onSeek, uint64_t position, void* userData)
{
  // The limit is tested first, since a larger position would turn into a negative offset in the
  // cast.
  return position <= uint64_t(INT64_MAX) && onSeek(userData, int64_t(position), 0);
}

// Whole-byte widths are multiplied out, so 24-bit stereo gives 6; others fall back on blockAlign.
// For 4-bit ADPCM that is the size of a block, so the result is not a true frame size there. The
// translated tag must already be set.
uint32_t CWavCodec::GetBytesPerFrame(const CWavCodec* codec)
{
  uint32_t bytes = codec->fmt.bitsPerSample % 8 == 0 ? uint32_t(codec->fmt.channels) * codec->fmt.bitsPerSample / 8
                                                      : codec->fmt.blockAlign;
  const uint16_t tag = codec->translatedFormatTag;
  // A-law and mu-law use one byte per sample, so any other frame size marks the file as
  // unreadable.
  if ((tag == WAVE_FORMAT_ALAW || tag == WAVE_FORMAT_MULAW) && bytes != codec->fmt.channels)
    return 0;
  return bytes;
}

// Expects a zero-filled record with its callbacks set. On failure the record may be partly filled
// and the stream is left open for the caller to close.
bool CWavCodec::InitRead(CWavCodec* codec)
{
  if (codec == nullptr || codec->onRead == nullptr || codec->onSeek == nullptr)
    return false;
  CReadCursor cursor{codec, 0};
  CWalkResult walk;
  if (!DetectContainer(cursor))
    return false;
  if (codec->container == WAV_CONTAINER_RF64 && !ReadDs64(cursor, walk))
    return false;
  if (!WalkChunks(cursor, walk) || !walk.foundFormat || !walk.foundData)
    return false;
  if (!ValidateFormat(codec->fmt))
    return false;
  codec->translatedFormatTag = TranslateFormatTag(*codec);
  const uint16_t tag = codec->translatedFormatTag;
  // An ADPCM block shorter than its own header has no room for samples
  // (the count of bytes left in it would wrap).
  if (IsAdpcm(tag) && (codec->fmt.channels > 2 || codec->fmt.blockAlign < AdpcmHeaderBytes(tag, codec->fmt.channels)))
    return false;

  uint64_t dataSize = 0;
  if (!PlaceData(*codec, walk, &dataSize))
    return false;
  const uint32_t bytesPerFrame = GetBytesPerFrame(codec);
  // Drops an incomplete last frame: 1003 bytes at 4 per frame become 1000. ADPCM keeps its size,
  // because a short last block still holds samples.
  if (!IsAdpcm(tag) && bytesPerFrame != 0)
    dataSize -= dataSize % bytesPerFrame;
  codec->dataChunkDataPos = walk.dataPosition;
  codec->dataChunkDataSize = dataSize;
  codec->bytesRemaining = dataSize;
  codec->sampleRate = codec->fmt.sampleRate;
  codec->channels = codec->fmt.channels;
  codec->bitsPerSample = codec->fmt.bitsPerSample;

  // Counts stated by the file come first and are not compared with the data here;
  // ReadAllFloatAndClose does that before it allocates.
  if (walk.factSampleCount != 0)
    codec->totalPCMFrameCount = walk.factSampleCount;
  else if (walk.ds64SampleCount != 0)
    codec->totalPCMFrameCount = walk.ds64SampleCount;
  else if (walk.aiffFrameCount != 0)
    codec->totalPCMFrameCount = walk.aiffFrameCount;
  else
  {
    // Guards the division in FramesFromDataSize. The same test after this chain covers files whose
    // stated count bypassed this branch.
    if (bytesPerFrame == 0)
      return false;
    codec->totalPCMFrameCount = FramesFromDataSize(*codec, bytesPerFrame);
  }
  if (bytesPerFrame == 0)
    return false;
  codec->readCursorInPCMFrames = 0;
  return true;
}

float* CWavCodec::ReadAllFloatAndClose(CWavCodec* codec, uint32_t* channels, uint32_t* sampleRate,
                                       uint64_t* totalFrames)
{
  // An opened codec has at least one channel, which the division in the size check below depends
  // on.
  const uint64_t frames = codec->totalPCMFrameCount;
  const uint64_t channelCount = codec->channels;
  float* block = nullptr;
  // A frame count stated by the file (ds64, fact, AIFF) is checked against
  // the bytes the data chunk really has before it sizes the block.
  const bool fits = frames <= FramesHeldByData(codec) && frames <= SIZE_MAX / sizeof(float) / channelCount &&
                    (frames == 0 || DeliversFrames(codec));
  if (fits && frames > 0)
  {
    const size_t bytes = size_t(frames * channelCount * sizeof(float));
    const WavAllocationCallbacks& allocation = codec->allocationCallbacks;
    if (allocation.onMalloc != nullptr)
      block = static_cast<float*>(allocation.onMalloc(bytes, allocation.userData));
    else if (allocation.onRealloc != nullptr)
      block = static_cast<float*>(allocation.onRealloc(nullptr, bytes, allocation.userData));
    // All or nothing: when fewer frames than promised can be decoded, the block is released and
    // the call fails.
    if (block != nullptr && ReadFramesFloat(codec, frames, block) != frames)
    {
      if (allocation.onFree != nullptr)
        allocation.onFree(block, allocation.userData);
      block = nullptr;
    }
  }
  // A file without frames counts as success. It returns null like a failure, but the outputs are
  // filled, so a nonzero channel count tells the two apart.
  const bool succeeded = block != nullptr || (fits && frames == 0);
  if (succeeded)
  {
    if (channels != nullptr)
      *channels = codec->channels;
    if (sampleRate != nullptr)
      *sampleRate = codec->sampleRate;
    if (totalFrames != nullptr)
      *totalFrames = frames;
  }
  // Comes last because the outputs and the allocation callbacks are taken from the codec.
  Close(codec);
  return block;
}

float* CWavCodec::OpenFileAndReadAllFloat(const char* path, uint32_t* channels, uint32_t* sampleRate,
                                          uint64_t* totalFrames, const WavAllocationCallbacks* allocation)
{
  // Cleared before anything can fail, so each early return leaves zeros, as does a failed read,
  // which does not touch the outputs.
  if (channels != nullptr)
    *channels = 0;
  if (sampleRate != nullptr)
    *sampleRate = 0;
  if (totalFrames != nullptr)
    *totalFrames = 0;
  if (path == nullptr)
    return nullptr;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr)
    return nullptr;
  // The samples are read in 4096-byte pieces: a larger stream buffer turns
  // one system call per piece into one per 64 pieces.
  std::setvbuf(file, nullptr, _IOFBF, kFileBufferBytes);
  CWavCodec codec{};
  codec.onRead = StdioRead;
  codec.onSeek = StdioSeek;
  codec.onTell = StdioTell;
  codec.userData = file;
  // The returned block comes from these callbacks, so the caller must release it with the matching
  // free function.
  if (allocation != nullptr)
    codec.allocationCallbacks = *allocation;
  else
    codec.allocationCallbacks = WavAllocationCallbacks{nullptr, DefaultMalloc, DefaultRealloc, DefaultFree};
  // InitRead does not close the stream, so the file is closed here on failure. After a successful
  // open, ReadAllFloatAndClose does it, and closing here as well would do it twice.
  if (!InitRead(&codec))
  {
    std::fclose(file);
    return nullptr;
  }
  return ReadAllFloatAndClose(&codec, channels, sampleRate, totalFrames);
}

} // namespace Korva::Audio
