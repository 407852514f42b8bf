/*
 * Delivers bits from a byte source through a cache of 64-bit words. Init leaves everything empty,
 * so the first read calls Fill, which takes the next cached word, then the leftover bytes, then a
 * new block from the source. Each word is also kept unshifted for the CRC-16, which is folded in
 * when the word is replaced or when FinishCrc16 asks for it. ResetCrc16 and FinishCrc16 must be
 * called on byte boundaries.
 */
#include <Korva/Audio/IO/CFlacBitReader.h>

#include <cstring>

namespace Korva::Audio {
namespace {

// Copied with memcpy because the bytes need not be aligned; the swap puts the first byte on top on
// a little-endian host.
inline uint64_t LoadBigEndian64(const uint8_t* bytes)
{
  uint64_t value;
  std::memcpy(&value, bytes, sizeof value);
  return __builtin_bswap64(value);
}

// Folds the bytes of the current word that are not yet in the CRC-16.
inline void FoldCurrentWord(CFlacBitReader& reader, uint32_t upToBytes)
{
  uint32_t done = reader.crcBytesDone;
  // The word step is valid only when no byte was folded or left out and all 8 are wanted.
  // Otherwise byte n is taken by a shift of 56 - 8n: byte 0 by 56, byte 7 by 0.
  if (done == 0 && upToBytes == 8)
    reader.crc16 = UpdateFlacCrc16Word(reader.crc16, reader.crcWord);
  else
    for (; done < upToBytes; ++done)
      reader.crc16 = UpdateFlacCrc16(reader.crc16, static_cast<uint8_t>(reader.crcWord >> (56 - 8 * done)));
  reader.crcBytesDone = upToBytes;
}

inline void MakeCurrent(CFlacBitReader& reader, uint64_t word, uint32_t bytes)
{
  reader.word = word;
  reader.available = 8 * bytes;
  // Reading shifts word, so the CRC needs this untouched copy.
  reader.crcWord = word;
  reader.crcWordBytes = bytes;
  reader.crcBytesDone = 0;
}

} // namespace

void CFlacBitReader::Init(CFlacBitReader& reader, FlacReadFunction read, FlacSeekFunction seek, void* user)
{
  reader.read = read;
  reader.seek = seek;
  reader.user = user;
  reader.word = 0;
  reader.available = 0;
  // One past the last line marks the cache as used up.
  reader.nextLine = kCacheWords;
  reader.leftoverCount = 0;
  reader.leftoverWord = 0;
  reader.crc16 = 0;
  reader.crcWord = 0;
  reader.crcWordBytes = 0;
  reader.crcBytesDone = 0;
}

bool CFlacBitReader::Fill(CFlacBitReader& reader)
{
  // Must come first: MakeCurrent overwrites the word whose last bytes are still to be folded.
  FoldCurrentWord(reader, reader.crcWordBytes);
  if (reader.nextLine < kCacheWords)
  {
    MakeCurrent(reader, reader.cache[reader.nextLine++], 8);
    return true;
  }
  if (reader.leftoverCount != 0)
  {
    MakeCurrent(reader, reader.leftoverWord, reader.leftoverCount);
    reader.leftoverCount = 0;
    return true;
  }
  auto* bytes = reinterpret_cast<uint8_t*>(reader.cache);
  const size_t delivered = reader.read(reader.user, bytes, sizeof reader.cache);
  if (delivered == 0 || delivered > sizeof reader.cache)
  {
    // An empty word makes further calls harmless to the CRC: it has no bytes to fold.
    MakeCurrent(reader, 0, 0);
    return false;
  }
  const uint32_t words = static_cast<uint32_t>(delivered / 8);
  const uint32_t rest = static_cast<uint32_t>(delivered % 8);
  // A short block moves to the end of the cache, so that its words are the
  // next lines used and the bytes after them become the leftover.
  const uint32_t first = kCacheWords - words;
  // Saved before the move below, which can overwrite it. For 4090 bytes there are 511 words and 2
  // bytes left; the words move up by one line, over those 2 bytes.
  if (rest != 0)
  {
    uint8_t tail[8] = {};
    std::memcpy(tail, bytes + 8 * words, rest);
    reader.leftoverWord = LoadBigEndian64(tail);
    reader.leftoverCount = rest;
  }
  if (first != 0)
    std::memmove(bytes + 8 * first, bytes, 8 * static_cast<size_t>(words));
  for (uint32_t line = first; line < kCacheWords; ++line)
    reader.cache[line] = LoadBigEndian64(bytes + 8 * line);
  reader.nextLine = first;
  // Goes one level deep: at least one byte arrived, so a cached word or a leftover is waiting. The
  // old word is not folded twice, as its bytes are marked done.
  return Fill(reader);
}

bool CFlacBitReader::ReadBitsAcrossWords(CFlacBitReader& reader, uint32_t count, uint32_t& value)
{
  // The usual case: the rest of this word and the top of the next full one.
  if (reader.nextLine < kCacheWords)
  {
    // For 12 bits with 5 left, high holds those 5, rest is 7, and the next word gives its top 7.
    // The check for 0 avoids a shift by 64, which is undefined. The next word is a full one, so
    // rest, at most 32, always fits.
    const uint32_t have = reader.available;
    const uint64_t high = have == 0 ? 0 : reader.word >> (64 - have);
    (void)Advance(reader);
    const uint32_t rest = count - have;
    value = static_cast<uint32_t>((high << rest) | (reader.word >> (64 - rest)));
    reader.word <<= rest;
    reader.available -= rest;
    return true;
  }
  // Gathers piece by piece when the cache needs refilling or only leftover bytes remain. At the
  // end of the data value stays unset, but the bits taken are gone.
  uint64_t collected = 0;
  uint32_t wanted = count;
  while (wanted > 0)
  {
    if (reader.available == 0 && !Fill(reader))
      return false;
    const uint32_t take = wanted < reader.available ? wanted : reader.available;
    collected = (collected << take) | (reader.word >> (64 - take));
    reader.word = take == 64 ? 0 : reader.word << take;
    reader.available -= take;
    wanted -= take;
  }
  value = static_cast<uint32_t>(collected);
  return true;
}

bool CFlacBitReader::ReadSignedBits64(CFlacBitReader& reader, uint32_t count, int64_t& value)
{
  if (count <= 32)
  {
    int32_t narrow;
    if (!ReadSignedBits(reader, count, narrow))
      return false;
    value = narrow;
    return true;
  }
  uint32_t high, low;
  if (!ReadBits(reader, count - 32, high) || !ReadBits(reader, 32, low))
    return false;
  // Moves the sign bit to bit 63 and back down, which fills the top with it. For count 33, unused
  // is 31, and high 1 with low 0 gives -4294967296.
  const uint64_t bits = (static_cast<uint64_t>(high) << 32) | low;
  const uint32_t unused = 64 - count;
  value = static_cast<int64_t>(bits << unused) >> unused;
  return true;
}

// Skipped words pass through Fill, so their bytes still count in the CRC-16.
bool CFlacBitReader::SkipBits(CFlacBitReader& reader, uint64_t count)
{
  while (count > 0)
  {
    if (reader.available == 0 && !Fill(reader))
      return false;
    const uint32_t take = count < reader.available ? static_cast<uint32_t>(count) : reader.available;
    // A whole word can be skipped at once, and a shift by 64 would be undefined.
    reader.word = take == 64 ? 0 : reader.word << take;
    reader.available -= take;
    count -= take;
  }
  return true;
}

void CFlacBitReader::ResetCrc16(CFlacBitReader& reader)
{
  reader.crc16 = 0;
  // Marks the bytes already read as done, so they stay out of the new sum: with 8 bytes and 40
  // bits unread, the first 3.
  reader.crcBytesDone = reader.crcWordBytes - reader.available / 8;
}

uint16_t CFlacBitReader::FinishCrc16(CFlacBitReader& reader)
{
  // Folds only up to the read position: with 24 bits unread, up to byte 5. The rest of the word
  // follows later without repeating any byte.
  FoldCurrentWord(reader, reader.crcWordBytes - reader.available / 8);
  return reader.crc16;
}

} // namespace Korva::Audio
