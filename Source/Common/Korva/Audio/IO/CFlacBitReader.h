#pragma once

#include <Korva/Audio/IO/FlacFormat.h>

namespace Korva::Audio {

// Reads a FLAC stream bit by bit, most significant bit first, over a byte
// source. The source is read in blocks of 4096 bytes and consumed as 64-bit
// words; the next unread bit is always the top bit of the current word and
// the bits below the unread ones are zero. The frame CRC-16 is brought up to
// date a word at a time, when a word is used up.
//
// A plain record: Init empties it; it owns nothing.
struct CFlacBitReader
{
  static constexpr uint32_t kCacheWords = 512;

  FlacReadFunction read;
  FlacSeekFunction seek;
  void* user;

  uint64_t word;        // unread bits on top, zeros below
  uint32_t available;   // unread bits of word, 0 to 64
  uint32_t nextLine;    // next cache word to use, 0 to kCacheWords
  uint32_t leftoverCount;  // 0 to 7 bytes of an incomplete last word
  uint64_t leftoverWord;   // those bytes on top

  uint16_t crc16;
  uint64_t crcWord;        // the current word as filled, real bytes on top
  uint32_t crcWordBytes;   // real bytes in crcWord (8, or the leftover count)
  uint32_t crcBytesDone;   // leading bytes of crcWord folded in or left out

  uint64_t cache[kCacheWords];

  static void Init(CFlacBitReader& reader, FlacReadFunction read, FlacSeekFunction seek, void* user);

  // Makes the next word current; false at the end of the data.
  static bool Fill(CFlacBitReader& reader);

  // Fill, with the usual case inline for the hot loops: a whole word used up
  // and the next one waiting in the cache.
  static inline bool Advance(CFlacBitReader& reader)
  {
    if (reader.nextLine < kCacheWords && reader.crcBytesDone == 0 && reader.crcWordBytes == 8) [[likely]]
    {
      reader.crc16 = UpdateFlacCrc16Word(reader.crc16, reader.crcWord);
      const uint64_t next = reader.cache[reader.nextLine++];
      reader.word = next;
      reader.crcWord = next;
      reader.available = 64;
      return true;
    }
    return Fill(reader);
  }

  // The next count bits (1 to 32) as an unsigned value; false past the end.
  static inline bool ReadBits(CFlacBitReader& reader, uint32_t count, uint32_t& value)
  {
    if (count <= reader.available)
    {
      value = static_cast<uint32_t>(reader.word >> (64 - count));
      reader.word <<= count;
      reader.available -= count;
      return true;
    }
    return ReadBitsAcrossWords(reader, count, value);
  }

  // As ReadBits, sign-extended from bit count - 1.
  static inline bool ReadSignedBits(CFlacBitReader& reader, uint32_t count, int32_t& value)
  {
    uint32_t bits;
    if (!ReadBits(reader, count, bits))
      return false;
    const uint32_t unused = 32 - count;
    value = static_cast<int32_t>(bits << unused) >> unused;
    return true;
  }

  // A signed value of up to 33 bits (the side channel of a 32-bit stream).
  static bool ReadSignedBits64(CFlacBitReader& reader, uint32_t count, int64_t& value);

  // Counts the zero bits up to the next one bit, consuming both.
  static inline bool ReadUnary(CFlacBitReader& reader, uint32_t& zeros)
  {
    uint32_t counted = 0;
    while (reader.word == 0)
    {
      counted += reader.available;
      reader.available = 0;
      if (!Advance(reader))
        return false;
    }
    const uint32_t leading = static_cast<uint32_t>(__builtin_clzll(reader.word));
    reader.word = (reader.word << leading) << 1;
    reader.available -= leading + 1;
    zeros = counted + leading;
    return true;
  }

  static bool SkipBits(CFlacBitReader& reader, uint64_t count);
  static inline bool IsByteAligned(const CFlacBitReader& reader) { return reader.available % 8 == 0; }
  static inline void SkipToByteBoundary(CFlacBitReader& reader)
  {
    const uint32_t extra = reader.available % 8;
    reader.word <<= extra;
    reader.available -= extra;
  }

  // Starts the frame CRC-16 at the current byte (the reader stands on a byte
  // boundary); FinishCrc16 folds in every byte consumed since and returns it.
  static void ResetCrc16(CFlacBitReader& reader);
  static uint16_t FinishCrc16(CFlacBitReader& reader);

private:
  static bool ReadBitsAcrossWords(CFlacBitReader& reader, uint32_t count, uint32_t& value);
};

} // namespace Korva::Audio
