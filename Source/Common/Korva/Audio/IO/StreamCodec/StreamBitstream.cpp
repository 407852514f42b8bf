#include <Korva/Audio/IO/StreamCodec/StreamBitstream.h>

namespace Korva::Audio::DSP {

void StreamBitWriter::Open(uint8_t* begin, uint8_t* limit)
{
  start = position = begin;
  end = limit;
  pending = 0;
  pendingCount = 0;
  overflow = false;
}

void StreamBitWriter::StoreWord()
{
  if (end - position < 2)
  {
    overflow = true;
    position = start;  // keep writing somewhere harmless; the block fails
  }
  position[0] = uint8_t(pending);
  position[1] = uint8_t(pending >> 8);
  position += 2;
  pending >>= 16;
  pendingCount -= 16;
}

void StreamBitWriter::PutOnes(uint64_t count)
{
  while (count >= 32)
  {
    PutBits(0xFFFFFFFFu, 32);
    count -= 32;
  }
  PutBits(0xFFFFFFFFu, int(count));
}

size_t StreamBitWriter::Close()
{
  if (pendingCount)
    PutBits(0xFFFF, 16 - pendingCount);
  return size_t(position - start);
}

void StreamBitReader::Open(const uint8_t* begin, size_t length)
{
  start = position = begin;
  end = begin + (length & ~size_t(1));
  buffer = 0;
  bufferCount = 0;
  error = false;
  open = true;
}

void StreamBitReader::Refill()
{
  while (bufferCount <= 48)
  {
    uint64_t word;
    if (end - position >= 2)
    {
      word = uint64_t(position[0]) | uint64_t(position[1]) << 8;
      position += 2;
    }
    else
    {
      if (bufferCount > 0)
        break;  // what is buffered is still real data
      word = 0xFFFF;  // a bit was asked for past the end: the block is damaged
      error = true;
    }
    buffer |= word << bufferCount;
    bufferCount += 16;
  }
}

uint32_t StreamBitReader::GetBits(int count)
{
  if (count <= 0)
    return 0;
  if (bufferCount < count)
    Refill();
  if (bufferCount < count)
  {
    // Only at the end of the data: take what is there, then 1-bits.
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
      value |= GetBit() << i;
    return value;
  }
  const uint32_t value = uint32_t(count == 32 ? buffer : buffer & ((uint64_t(1) << count) - 1));
  buffer >>= count;
  bufferCount -= count;
  return value;
}

int StreamBitReader::CountOnes(int limit)
{
  int ones = 0;
  while (ones < limit)
  {
    if (bufferCount == 0)
      Refill();
    // The run of 1-bits at the bottom of what is buffered.
    const uint64_t inverted = ~buffer;
    int run = inverted ? __builtin_ctzll(inverted) : 64;
    if (run > bufferCount)
      run = bufferCount;
    if (run > limit - ones)
      run = limit - ones;
    ones += run;
    buffer = run >= 64 ? 0 : buffer >> run;
    bufferCount -= run;
    if (ones == limit)
      return limit;
    if (bufferCount > 0)
    {
      buffer >>= 1;  // the 0-bit that ends the run
      --bufferCount;
      return ones;
    }
  }
  return ones;
}

} // namespace Korva::Audio::DSP
