/*
 * Writes, reads and checks the bytes of one codec block, and converts numbers to and from the
 * compact log forms stored in it. The functions share only constant tables and the caller's
 * buffer. Reading goes through StreamSubBlockWalker: ValidateStreamBlock establishes that the
 * sub-blocks parse exactly to the block's end, after which the CRC check and the word lookup walk
 * them again. Writing appends at a position the caller holds, and the checksum covers the bytes
 * before it, so those must be final by then.
 */
#include <Korva/Audio/IO/StreamCodec/StreamCodecFormat.h>

#include <cstring>

#include <zlib.h>

namespace Korva::Audio::DSP {

const int32_t kStreamSampleRates[kStreamRateTableSize] = {6000,  8000,  9600,  11025, 12000, 16000, 22050, 24000,
                                                          32000, 44100, 48000, 64000, 88200, 96000, 192000};

// round(256 x log2(1 + i/256)).
const uint8_t kStreamLogTable[256] = {
    0,   1,   3,   4,   6,   7,   9,  10,  11,  13,  14,  16,  17,  18,  20,  21,
   22,  24,  25,  26,  28,  29,  30,  32,  33,  34,  36,  37,  38,  40,  41,  42,
   44,  45,  46,  47,  49,  50,  51,  52,  54,  55,  56,  57,  59,  60,  61,  62,
   63,  65,  66,  67,  68,  69,  71,  72,  73,  74,  75,  77,  78,  79,  80,  81,
   82,  84,  85,  86,  87,  88,  89,  90,  92,  93,  94,  95,  96,  97,  98,  99,
  100, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 116, 117,
  118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133,
  134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149,
  150, 151, 152, 153, 154, 155, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164,
  165, 166, 167, 168, 169, 169, 170, 171, 172, 173, 174, 175, 176, 177, 178, 178,
  179, 180, 181, 182, 183, 184, 185, 185, 186, 187, 188, 189, 190, 191, 192, 192,
  193, 194, 195, 196, 197, 198, 198, 199, 200, 201, 202, 203, 203, 204, 205, 206,
  207, 208, 208, 209, 210, 211, 212, 212, 213, 214, 215, 216, 216, 217, 218, 219,
  220, 220, 221, 222, 223, 224, 224, 225, 226, 227, 228, 228, 229, 230, 231, 231,
  232, 233, 234, 234, 235, 236, 237, 238, 238, 239, 240, 241, 241, 242, 243, 244,
  244, 245, 246, 247, 247, 248, 249, 249, 250, 251, 252, 252, 253, 254, 255, 255,
};

namespace {

// round(256 x (2^(i/256) - 1)).
constexpr uint8_t kExpTable[256] = {
    0,   1,   1,   2,   3,   3,   4,   5,   6,   6,   7,   8,   8,   9,  10,  11,
   11,  12,  13,  14,  14,  15,  16,  16,  17,  18,  19,  19,  20,  21,  22,  22,
   23,  24,  25,  25,  26,  27,  28,  29,  29,  30,  31,  32,  32,  33,  34,  35,
   36,  36,  37,  38,  39,  40,  40,  41,  42,  43,  44,  44,  45,  46,  47,  48,
   48,  49,  50,  51,  52,  53,  53,  54,  55,  56,  57,  58,  58,  59,  60,  61,
   62,  63,  64,  65,  65,  66,  67,  68,  69,  70,  71,  72,  72,  73,  74,  75,
   76,  77,  78,  79,  80,  81,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,
   91,  92,  93,  94,  94,  95,  96,  97,  98,  99, 100, 101, 102, 103, 104, 105,
  106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121,
  122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 135, 136, 137, 138,
  139, 140, 141, 142, 143, 144, 145, 146, 147, 149, 150, 151, 152, 153, 154, 155,
  156, 157, 159, 160, 161, 162, 163, 164, 165, 166, 168, 169, 170, 171, 172, 173,
  175, 176, 177, 178, 179, 180, 182, 183, 184, 185, 186, 188, 189, 190, 191, 192,
  194, 195, 196, 197, 198, 200, 201, 202, 203, 205, 206, 207, 208, 210, 211, 212,
  214, 215, 216, 217, 219, 220, 221, 222, 224, 225, 226, 228, 229, 230, 232, 233,
  234, 236, 237, 238, 240, 241, 242, 244, 245, 246, 248, 249, 250, 252, 253, 255,
};

uint16_t LoadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t LoadU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

} // namespace

uint32_t StreamRateIndex(int32_t sampleRate)
{
  for (uint32_t i = 0; i < kStreamRateTableSize; ++i)
    if (kStreamSampleRates[i] == sampleRate)
      return i;
  // The one value of the 4-bit rate field that names no table entry; the decoder then takes the
  // rate from an IdSampleRate sub-block, or 44100 without one.
  return 15;
}

void StoreStreamHeader(const StreamBlockHeader& header, uint8_t* bytes)
{
  std::memcpy(bytes, header.magic, 4);
  bytes[4] = uint8_t(header.blockSize);
  bytes[5] = uint8_t(header.blockSize >> 8);
  bytes[6] = uint8_t(header.blockSamples);
  bytes[7] = uint8_t(header.blockSamples >> 8);
  for (int i = 0; i < 4; ++i)
    bytes[8 + i] = uint8_t(header.flags >> (8 * i));
}

StreamBlockHeader LoadStreamHeader(const uint8_t* bytes)
{
  StreamBlockHeader header;
  std::memcpy(header.magic, bytes, 4);
  header.blockSize = LoadU16(bytes + 4);
  header.blockSamples = LoadU16(bytes + 6);
  header.flags = LoadU32(bytes + 8);
  return header;
}

bool IsValidStreamHeader(const uint8_t* bytes)
{
  const uint16_t blockSize = LoadU16(bytes + 4);
  // blockSize leaves out the block's first 6 bytes, so 6 means a bare 12-byte header; it is even
  // because sub-blocks are padded to whole words. No length is passed, so the caller must already
  // hold the header's bytes.
  return std::memcmp(bytes, "wpsb", 4) == 0 && (blockSize & 1) == 0 && blockSize >= 6 && bytes[5] <= 0x3F &&
         bytes[7] <= 0x1F;
}

int32_t Log2Signed(int32_t value)
{
  // Negated as unsigned, because INT32_MIN has no positive int32_t counterpart; its magnitude 2^31
  // gives 8192.
  return value < 0 ? -Log2Unsigned(uint32_t(0) - uint32_t(value)) : Log2Unsigned(uint32_t(value));
}

int32_t Exp2Signed(int32_t log)
{
  // INT32_MIN is answered before the recursion, which could not negate it.
  if (log < 0)
    return log == INT32_MIN ? -INT32_MAX : -Exp2Signed(-log);
  // The low 8 bits select a mantissa of 256 to 511 and the rest is the value's bit count. The log
  // of 100 is 1957, that is 7 x 256 + 165; entry 165 is 144, so the mantissa is 400, and 400 >> 2
  // gives 100 back.
  const int32_t mantissa = kExpTable[log & 255] + 256;
  const int32_t exponent = log >> 8;
  if (exponent <= 9)
    return mantissa >> (9 - exponent);
  // Hostile compact bytes can ask for more than 31 bits: saturate.
  if (exponent - 9 >= 22)
    return INT32_MAX;
  // The shift is at most 21 and the mantissa at most 511, so the result stays below 2^30.
  return mantissa << (exponent - 9);
}

uint8_t CompactUnsignedEncode(uint32_t value)
{
  // Exact up to 32, then rounded to steps of 32 log units, an eighth of an octave: 100 has log
  // 1957, becomes byte 45, and decodes from log 1952 to 98.
  return value <= 32 ? uint8_t(value) : uint8_t(((Log2Unsigned(value) + 16) >> 5) - 16);
}

uint32_t CompactUnsignedDecode(uint8_t byte)
{
  return byte <= 32 ? byte : uint32_t(Exp2Signed(32 * int32_t(byte) + 512));
}

int8_t CompactSignedEncode(int32_t value)
{
  if (value >= -16 && value <= 16)
    return int8_t(value);
  // Steps of 64 log units, a quarter octave: 100 becomes 27 and decodes to 107. Even a magnitude
  // of 2^31 gives only 124, which fits the signed byte.
  if (value > 16)
    return int8_t(((Log2Unsigned(uint32_t(value)) + 32) >> 6) - 4);
  return int8_t(4 - ((Log2Unsigned(uint32_t(0) - uint32_t(value)) + 32) >> 6));
}

int32_t CompactSignedDecode(int8_t byte)
{
  if (byte >= -16 && byte <= 16)
    return byte;
  return byte > 16 ? Exp2Signed(64 * byte + 256) : Exp2Signed(64 * byte - 256);
}

int8_t Weight4Encode(int32_t weight)
{
  int32_t w = weight < -1024 ? -1024 : (weight > 1024 ? 1024 : weight);
  // Takes about 1/128 off positive weights so that 1024 becomes 1016 and s becomes 127; left at
  // 1024, s would be 128 and wrap negative in the int8_t cast.
  if (w > 0)
    w -= (w + 64) >> 7;
  const int32_t s = (w + 4) >> 3;
  return int8_t(int8_t(s) >> 4);
}

int32_t Weight4Decode(int8_t nibble)
{
  const int32_t n = nibble;
  // Lands near the middle of the nibble's 128-wide range, and adding n gives positive weights back
  // what the encoder took off: 800 encodes to 6 and decodes to 830.
  return 128 * n + 56 + (n >= 0 ? n : 0);
}

StreamSubBlockWalker::EStep StreamSubBlockWalker::Next(StreamSubBlock& subBlock)
{
  // The position moves only when a sub-block is found, so after End or Truncated it still marks
  // where the walk stopped.
  if (position >= length)
    return EStep::End;
  if (length - position < 2)
    return EStep::Truncated;
  const uint8_t idByte = block[position];
  size_t words = block[position + 1];
  size_t head = 2;
  if (idByte & IdLarge)
  {
    if (length - position < 4)
      return EStep::Truncated;
    words |= size_t(block[position + 2]) << 8 | size_t(block[position + 3]) << 16;
    head = 4;
  }
  const size_t bytes = words * 2;
  // The head is known to fit by now, so the subtraction cannot wrap.
  if (bytes > length - position - head)
    return EStep::Truncated;
  // An odd-sized sub-block has a pad byte to drop, so with zero words the length below would wrap.
  if ((idByte & IdOddSize) && bytes == 0)
    return EStep::Truncated;
  subBlock.id = idByte & IdMask;
  subBlock.data = block + position + head;
  subBlock.length = uint32_t(bytes - ((idByte & IdOddSize) ? 1 : 0));
  position += head + bytes;
  return EStep::Found;
}

size_t StreamSubBlockBytes(size_t length)
{
  const size_t padded = (length + 1) & ~size_t(1);
  // 510 bytes are 255 words, the most a one-byte count holds; this must agree with the test in
  // AppendStreamSubBlock. 511 data bytes take 512 + 4 = 516.
  return padded + (padded > 510 ? 4 : 2);
}

bool AppendStreamSubBlock(uint8_t* buffer, size_t capacity, size_t* position, uint8_t id, const void* data,
                          size_t length)
{
  const size_t words = (length + 1) / 2;
  const size_t total = StreamSubBlockBytes(length);
  // The position is compared with the capacity first, so that the remaining room cannot wrap.
  if (words > 0xFFFFFF || *position > capacity || total > capacity - *position)
    return false;
  uint8_t* out = buffer + *position;
  uint8_t idByte = uint8_t(id & IdMask) | ((length & 1) ? IdOddSize : 0);
  if (words > 255)
  {
    out[0] = idByte | IdLarge;
    out[1] = uint8_t(words);
    out[2] = uint8_t(words >> 8);
    out[3] = uint8_t(words >> 16);
    out += 4;
  }
  else
  {
    out[0] = idByte;
    out[1] = uint8_t(words);
    out += 2;
  }
  if (length)
    std::memmove(out, data, length);
  if (length & 1)
    out[length] = 0;
  *position += total;
  return true;
}

uint32_t StreamBlockChecksum(const uint8_t* block, size_t end)
{
  uint32_t checksum = 0xFFFFFFFF;
  // Each step multiplies by 3 modulo 2^32, so the order of the words matters. A lone last byte
  // would be left out, but padding keeps sub-block boundaries even.
  for (size_t i = 0; i + 1 < end; i += 2)
    checksum = checksum * 3 + LoadU16(block + i);
  return checksum;
}

uint32_t StreamBlockCrc32(const uint8_t* block, size_t length, size_t subBlockAt, size_t subBlockEnd)
{
  uLong crc = crc32(0, Z_NULL, 0);
  crc = crc32(crc, block, uInt(subBlockAt));
  // Continues the running CRC, as if the bytes on either side of the sub-block were adjacent.
  crc = crc32(crc, block + subBlockEnd, uInt(length - subBlockEnd));
  return uint32_t(crc);
}

bool CheckStreamBlockCrc32(const uint8_t* block, size_t length)
{
  StreamSubBlockWalker walker{block, length, kStreamHeaderBytes};
  StreamSubBlock subBlock;
  // start is taken before Next moves the position, so the range left out covers the sub-block's
  // head as well as its data. Truncated ends the loop just as End does, which is why ReadBlock
  // validates the structure first.
  for (size_t start = walker.position; walker.Next(subBlock) == StreamSubBlockWalker::EStep::Found;
       start = walker.position)
    if (subBlock.id == IdBlockCrc32 &&
        (subBlock.length != 4 || LoadU32(subBlock.data) != StreamBlockCrc32(block, length, start, walker.position)))
      return false;
  return true;
}

bool FindStreamWord32(const uint8_t* block, size_t length, uint8_t id, uint32_t& value)
{
  StreamSubBlockWalker walker{block, length, kStreamHeaderBytes};
  StreamSubBlock subBlock;
  while (walker.Next(subBlock) == StreamSubBlockWalker::EStep::Found)
    if (subBlock.id == id)
    {
      // The first sub-block with the id decides: one of another size ends the search, and value
      // stays untouched.
      if (subBlock.length != 4)
        return false;
      value = LoadU32(subBlock.data);
      return true;
    }
  return false;
}

bool ValidateStreamBlock(const uint8_t* block, size_t length, bool checkChecksum)
{
  if (length < kStreamHeaderBytes || std::memcmp(block, "wpsb", 4) != 0)
    return false;
  const StreamBlockHeader header = LoadStreamHeader(block);
  if (header.blockSize < 6 || size_t(header.blockSize) + 6 != length)
    return false;
  StreamSubBlockWalker walker{block, length, kStreamHeaderBytes};
  StreamSubBlock subBlock;
  bool checksumFound = false;
  for (;;)
  {
    const size_t start = walker.position;
    const auto step = walker.Next(subBlock);
    if (step == StreamSubBlockWalker::EStep::End)
      break;
    if (step == StreamSubBlockWalker::EStep::Truncated)
      return false;
    if (subBlock.id != IdBlockChecksum)
      continue;
    // The odd-size bit is read from the raw byte because the walker strips it from id. With odd
    // lengths refused, only 2 and 4 pass, and this holds even when the sums are not compared.
    if ((block[start] & IdOddSize) || subBlock.length < 2 || subBlock.length > 4)
      return false;
    if (!checkChecksum)
      continue;
    const uint32_t checksum = StreamBlockChecksum(block, start);
    // The 2-byte form stores the sum's high half folded into its low half by XOR.
    const bool match = subBlock.length == 4 ? LoadU32(subBlock.data) == checksum
                                            : LoadU16(subBlock.data) == uint16_t(checksum ^ (checksum >> 16));
    if (!match)
      return false;
    checksumFound = true;
  }
  return !checkChecksum || !(header.flags & HasChecksum) || checksumFound;
}

bool AppendStreamBlockChecksum(uint8_t* block, size_t capacity, size_t* position)
{
  // Two head bytes and four of data; testing this before the flag is set leaves the header
  // unchanged on failure.
  if (*position + 6 > capacity)
    return false;
  // Set before summing, because the flags lie within the summed bytes. blockSize does too, so it
  // must already count the 6 bytes appended here.
  block[8 + 3] |= uint8_t(HasChecksum >> 24);
  const uint32_t checksum = StreamBlockChecksum(block, *position);
  const uint8_t data[4] = {uint8_t(checksum), uint8_t(checksum >> 8), uint8_t(checksum >> 16), uint8_t(checksum >> 24)};
  return AppendStreamSubBlock(block, capacity, position, IdBlockChecksum, data, 4);
}

} // namespace Korva::Audio::DSP
