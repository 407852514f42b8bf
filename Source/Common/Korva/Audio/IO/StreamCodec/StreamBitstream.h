#pragma once

#include <cstddef>
#include <cstdint>

namespace Korva::Audio::DSP {

// A bitstream of little-endian 16-bit words, filled from the least
// significant bit of each word upwards.
struct StreamBitWriter
{
  uint8_t* start;
  uint8_t* position;
  uint8_t* end;
  uint64_t pending;  // bits not yet stored, lowest first
  int pendingCount;
  bool overflow;  // a word did not fit: the block fails

  void Open(uint8_t* begin, uint8_t* limit);
  void PutBit(uint32_t bit)
  {
    pending |= uint64_t(bit & 1) << pendingCount;
    if (++pendingCount >= 16)
      StoreWord();
  }
  // Up to 32 bits of value, lowest first.
  void PutBits(uint32_t value, int count)
  {
    if (count <= 0)
      return;
    pending |= uint64_t(count == 32 ? value : value & ((1u << count) - 1)) << pendingCount;
    pendingCount += count;
    while (pendingCount >= 16)
      StoreWord();
  }
  void PutOnes(uint64_t count);
  // Pads the last word with 1-bits; the bytes written (even).
  size_t Close();
  size_t BytesUsed() const { return size_t(position - start) + (pendingCount ? 2 : 0); }
  size_t BytesLeft() const { return size_t(end - position); }

private:
  void StoreWord();
};

// Reads what a StreamBitWriter wrote. Past the end it delivers 1-bits and
// sets `error`: a block whose words ran out is damaged.
struct StreamBitReader
{
  const uint8_t* start;
  const uint8_t* position;
  const uint8_t* end;
  uint64_t buffer;
  int bufferCount;
  bool error;
  bool open;

  void Open(const uint8_t* begin, size_t length);
  uint32_t GetBit()
  {
    if (bufferCount == 0)
      Refill();
    const uint32_t bit = uint32_t(buffer & 1);
    buffer >>= 1;
    --bufferCount;
    return bit;
  }
  uint32_t GetBits(int count);  // up to 32
  // Counts 1-bits up to `limit`, consuming the 0-bit that ends a shorter
  // run; returns limit when the run reached it (no 0-bit consumed).
  int CountOnes(int limit);

private:
  void Refill();
};

} // namespace Korva::Audio::DSP
