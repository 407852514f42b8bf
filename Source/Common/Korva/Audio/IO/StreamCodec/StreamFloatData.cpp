/*
 * Turns 32-bit floats and wide integers into integers short enough for a core coder, and turns
 * them back. When encoding, FloatsToStreamIntegers and ReduceStreamIntegers overwrite the block
 * and record what they did in an info struct; the extension writers then need that info and a copy
 * of the samples taken beforehand. When decoding, StreamIntegersToFloats and the integer restorers
 * follow the same info and consume the extension bits. Writer and reader must visit samples in the
 * same order and take matching branches, because nothing in the extension says which sample a bit
 * belongs to.
 */
#include <Korva/Audio/IO/StreamCodec/StreamFloatData.h>

#include <Korva/Audio/IO/StreamCodec/StreamCodecFormat.h>

namespace Korva::Audio::DSP {

namespace {

inline int FloatExponent(int32_t v) { return (v >> 23) & 0xFF; }
inline uint32_t FloatMantissa(int32_t v) { return uint32_t(v) & 0x7FFFFF; }

// The integer of one float, and how many low bits of its significand were
// dropped (`dropped` holds them).
inline int32_t FloatToInteger(int32_t v, int maxExponent, int& shift, uint32_t& dropped)
{
  const int exponent = FloatExponent(v);
  const uint32_t mantissa = FloatMantissa(v);
  shift = 0;
  dropped = 0;
  uint32_t magnitude;
  // Infinities and NaNs map to 2^24, one more than the largest 24-bit significand, so the decoder
  // can tell them from finite samples by size alone.
  if (exponent == 255)
    magnitude = 0x1000000;
  else if (exponent == 0)
  {
    if (maxExponent == 0)
      magnitude = mantissa;
    else if (maxExponent > 25)
    {
      // The 23-bit mantissa would be shifted out completely, and a count of 32 or more would be
      // undefined. Callers test for a zero integer before they use `shift`.
      magnitude = 0;
      shift = 32;
    }
    else
    {
      // Denormals have the scale of exponent 1, not 0, hence the minus one. With maxExponent 3,
      // mantissa 6 gives shift 2, magnitude 1 and dropped 2.
      shift = maxExponent - 1;
      magnitude = mantissa >> shift;
      dropped = mantissa & ((1u << shift) - 1);
    }
  }
  else
  {
    shift = maxExponent - exponent;
    const uint32_t significand = mantissa | 0x800000;
    if (shift < 25)
    {
      magnitude = significand >> shift;
      dropped = significand & ((1u << shift) - 1);
    }
    else
      magnitude = 0;
  }
  return v < 0 ? -int32_t(magnitude) : int32_t(magnitude);
}

} // namespace

int FloatsToStreamIntegers(int32_t* values, uint32_t count, int normExponent, StreamFloatInfo& info)
{
  uint32_t largest = 0;
  for (uint32_t i = 0; i < count; ++i)
    if (FloatExponent(values[i]) != 255)
    {
      const uint32_t magnitude = uint32_t(values[i]) & 0x7FFFFFFF;
      largest = magnitude > largest ? magnitude : largest;
    }
  // Goes one above the largest exponent once that sample's mantissa reaches 0x10000, and is never
  // below it, so no finite sample gets a negative shift. 1.0 (0x3F800000) gives 127 and integer
  // 0x800000; 1.5 (0x3FC00000) gives 128 and integer 0x600000, with one zero bit dropped.
  const int maxExponent = largest >= 0x800000 ? int((largest + 0x7F0000) >> 23) : 0;
  bool exceptions = false, negativeZeros = false, lost = false;
  bool zeroDrops = false, oneDrops = false, mixed = false;
  uint32_t orAll = 0;
  for (uint32_t i = 0; i < count; ++i)
  {
    const int32_t v = values[i];
    int shift;
    uint32_t dropped;
    const int32_t integer = FloatToInteger(v, maxExponent, shift, dropped);
    if (FloatExponent(v) == 255)
      exceptions = true;
    if (integer == 0)
    {
      // Minus zero and samples too small for the block's scale both become integer 0, and would
      // decode as plus zero without the flags these set.
      if (uint32_t(v) == 0x80000000u)
        negativeZeros = true;
      else if (v != 0)
        lost = true;
    }
    else if (shift > 0 && FloatExponent(v) != 255)
    {
      if (dropped == 0)
        zeroDrops = true;
      else if (dropped == (1u << shift) - 1)
        oneDrops = true;
      else
        mixed = true;
    }
    orAll |= uint32_t(integer < 0 ? -integer : integer);
    values[i] = integer;
  }
  // Dropped bits get the shortest description that fits: one flag if all are ones, one bit per
  // sample if each sample's are all zeros or all ones, otherwise the bits themselves. The common
  // shift is used when no dropped bit is set: for 1.5 alone, orAll is 0x600000, so shift is 21 and
  // the stored integer is 3.
  info = StreamFloatInfo{0, 0, uint8_t(maxExponent), uint8_t(normExponent)};
  if (mixed)
    info.flags |= FloatShiftSent;
  else if (oneDrops && !zeroDrops)
    info.flags |= FloatShiftOnes;
  else if (oneDrops && zeroDrops)
    info.flags |= FloatShiftSame;
  else if (orAll)
    info.shift = uint8_t(__builtin_ctz(orAll));
  if (negativeZeros)
    info.flags |= FloatZerosSent | FloatNegativeZeros;
  if (lost)
    info.flags |= FloatZerosSent;
  if (exceptions)
    info.flags |= FloatExceptions;
  uint32_t largestInteger = 0;
  for (uint32_t i = 0; i < count; ++i)
  {
    values[i] >>= info.shift;  // exact: the shifted bits are zero
    const uint32_t magnitude = uint32_t(values[i] < 0 ? -values[i] : values[i]);
    largestInteger = magnitude > largestInteger ? magnitude : largestInteger;
  }
  return StreamBitCount(largestInteger);
}

void WriteStreamFloatExtension(const int32_t* floats, uint32_t count, const StreamFloatInfo& info,
                               StreamBitWriter& bits)
{
  for (uint32_t i = 0; i < count; ++i)
  {
    const int32_t v = floats[i];
    int shift;
    uint32_t dropped;
    // Splitting the original pattern again with the stored maxExponent yields the same shift and
    // dropped bits as the conversion did.
    const int32_t integer = FloatToInteger(v, info.maxExponent, shift, dropped);
    if (FloatExponent(v) == 255)
    {
      if (FloatMantissa(v))
      {
        bits.PutBit(1);
        bits.PutBits(FloatMantissa(v), 23);
      }
      else
        bits.PutBit(0);
    }
    else if (integer == 0)
    {
      if (!(info.flags & FloatZerosSent))
        continue;
      if (uint32_t(v) & 0x7FFFFFFF)
      {
        bits.PutBit(1);
        bits.PutBits(FloatMantissa(v), 23);
        // Below 25, a normal sample is shifted by at most 23 and keeps its leading one, so a
        // sample lost here must be denormal and the decoder knows its exponent is 0.
        if (info.maxExponent >= 25)
          bits.PutBits(uint32_t(FloatExponent(v)), 8);
        bits.PutBit(v < 0 ? 1 : 0);
      }
      else
      {
        bits.PutBit(0);
        if (info.flags & FloatNegativeZeros)
          bits.PutBit(v < 0 ? 1 : 0);
      }
    }
    else if (shift > 0)
    {
      if (info.flags & FloatShiftSent)
        bits.PutBits(dropped, shift);
      else if (info.flags & FloatShiftSame)
        bits.PutBit(dropped & 1);
    }
  }
}

uint32_t StreamFloatCrc(const int32_t* floats, uint32_t count)
{
  // Works on bit patterns, so plus and minus zero differ. The sum wraps modulo 2^32: a single 1.0
  // gives -27 + 127 * 3 = 354.
  uint32_t crc = 0xFFFFFFFF;
  for (uint32_t i = 0; i < count; ++i)
    crc = crc * 27 + FloatMantissa(floats[i]) * 9 + uint32_t(FloatExponent(floats[i])) * 3 +
          (uint32_t(floats[i]) >> 31);
  return crc;
}

void StreamIntegersToFloats(int32_t* values, uint32_t count, const StreamFloatInfo& info,
                            StreamBitReader* extension, bool hybrid)
{
  const int maxExponent = info.maxExponent;
  const int floatShift = info.shift & 31;
  for (uint32_t i = 0; i < count; ++i)
  {
    const int32_t integer = values[i];
    const uint32_t sign = integer < 0 ? 0x80000000u : 0;
    // 64 bits hold both the negated INT32_MIN and a shift of up to 31.
    uint64_t magnitude = uint64_t(integer < 0 ? -int64_t(integer) : int64_t(integer)) << floatShift;
    // With no infinities or NaNs in the block, a larger value is held at the top significand
    // instead of turning into an infinity.
    if (magnitude >= 0x1000000 && (hybrid && !(info.flags & FloatExceptions)))
      magnitude = 0xFFFFFF;
    if (magnitude >= 0x1000000)
    {
      // A zero bit, or no extension, yields an infinity with the integer's sign; a one bit brings
      // the NaN's mantissa.
      uint32_t mantissa = 0;
      if (extension && (info.flags & FloatExceptions) && extension->GetBit())
        mantissa = extension->GetBits(23);
      values[i] = int32_t(sign | 0x7F800000u | mantissa);
      continue;
    }
    if (magnitude == 0)
    {
      uint32_t out = 0;
      if (extension && (info.flags & FloatZerosSent))
      {
        if (extension->GetBit())
        {
          const uint32_t mantissa = extension->GetBits(23);
          const uint32_t exponent = maxExponent >= 25 ? extension->GetBits(8) : 0;
          out = (extension->GetBit() ? 0x80000000u : 0) | (exponent << 23) | mantissa;
        }
        else if (info.flags & FloatNegativeZeros)
          out = extension->GetBit() ? 0x80000000u : 0;
      }
      values[i] = int32_t(out);
      continue;
    }
    if (maxExponent == 0)
    {
      values[i] = int32_t(sign | (uint32_t(magnitude) & 0x7FFFFF));
      continue;
    }
    // Normalise: the shift that brings the top bit to bit 23, no further than
    // exponent 1 (below that the value is denormal).
    int shift = 24 - StreamBitCount(uint32_t(magnitude));
    // The shift is not stored but follows from the integer's length. 0x600000 has 23 bits, so with
    // maxExponent 128 the shift is 1 and the exponent 127, which is 1.5 again. The limit equals
    // the encoder's shift for denormals: with maxExponent 3, magnitude 1 and dropped bits 2
    // rebuild mantissa 6.
    const int limit = maxExponent - 1;
    if (shift > limit)
      shift = limit;
    if (shift > 0)
    {
      uint32_t dropped = 0;
      if (info.flags & FloatShiftSent)
        dropped = extension ? extension->GetBits(shift) : 0;
      else if (info.flags & FloatShiftSame)
        dropped = extension && extension->GetBit() ? (1u << shift) - 1 : 0;
      else if (info.flags & FloatShiftOnes)
        dropped = (1u << shift) - 1;
      magnitude = (magnitude << shift) | dropped;
    }
    int exponent = maxExponent - shift;
    if (magnitude < 0x800000)
      exponent = 0;  // denormal
    if (exponent >= 255)
    {
      exponent = 254;  // damaged or noisy data: saturate to the largest finite value
      magnitude = 0xFFFFFF;
    }
    values[i] = int32_t(sign | (uint32_t(exponent) << 23) | (uint32_t(magnitude) & 0x7FFFFF));
  }
}

int ReduceStreamIntegers(int32_t* values, uint32_t count, int magnitude, bool allowSent, StreamInt32Info& info)
{
  info = StreamInt32Info{0, 0, 0, 0};
  uint32_t orAll = 0, andAll = 0xFFFFFFFF, dupAll = 0, largest = 0;
  for (uint32_t i = 0; i < count; ++i)
  {
    const uint32_t v = uint32_t(values[i]);
    orAll |= v;
    andAll &= v;
    // Inverts odd values, so a bit ends up set in dupAll if it differs from bit 0 in some sample.
    // For 7 and 8, bits 1 and 2 stay clear and bit 3 is set, so dups is 2.
    dupAll |= v ^ (0u - (v & 1));
    const uint32_t m = values[i] < 0 ? ~v : v;
    largest = m > largest ? m : largest;
  }
  if (count == 0 || orAll == 0)
    return 0;
  magnitude = StreamBitCount(largest);
  if (!(orAll & 1))
    info.zeros = uint8_t(__builtin_ctz(orAll));
  else if (andAll & 1)
    info.ones = uint8_t(~andAll ? __builtin_ctz(~andAll) : 31);  // every value -1: keep one bit
  else if (!(dupAll & 2))
  {
    int n = 1;
    while (n < 31 && !(dupAll & (2u << n)))
      ++n;
    info.dups = uint8_t(n);
  }
  const int removed = info.zeros + info.ones + info.dups;
  magnitude -= removed;
  // Happens for a block of just 0 and -1, where `largest` is 0 but 31 bits are removed.
  if (magnitude < 0)
    magnitude = 0;
  if (allowSent && magnitude > 23)
  {
    // A length of 27 with 2 bits removed leaves 25, so 2 bits are sent and the values shift by 4
    // in total.
    info.sentBits = uint8_t(magnitude - 23);
    magnitude = 23;
  }
  const int total = removed + info.sentBits;
  if (total)
    for (uint32_t i = 0; i < count; ++i)
      values[i] >>= total;
  return magnitude;
}

void WriteStreamIntegerExtension(const int32_t* original, uint32_t count, const StreamInt32Info& info,
                                 StreamBitWriter& bits)
{
  const int removed = info.zeros + info.ones + info.dups;
  for (uint32_t i = 0; i < count; ++i)
    bits.PutBits(uint32_t(original[i] >> removed), info.sentBits);
}

namespace {

// Undoes the reductions and then the header shift on each value, every step
// in 64 bits and passed through `keep` (which brings it back into 32 bits),
// so that no step overflows whatever the values are.
template <typename TKeep>
void RestoreIntegers(int32_t* values, uint32_t count, const StreamInt32Info& info, StreamBitReader* extension,
                     int shift, TKeep keep)
{
  // The masks keep counts read from a header within 0 to 31, so the scale factors stay defined.
  const int sent = info.sentBits & 31, zeros = info.zeros & 31, ones = info.ones & 31, dups = info.dups & 31;
  const auto scaled = [](int64_t v, int bits) { return v * (int64_t(1) << bits); };
  for (uint32_t i = 0; i < count; ++i)
  {
    int64_t v = keep(values[i]);
    // Sent bits lie just above the removed ones, so they must return first; without an extension
    // they come back as zeros.
    if (sent)
      v = keep(scaled(v, sent) + (extension ? extension->GetBits(sent) : 0));
    // The encoder sets at most one of these counts. Adding 1 before scaling and subtracting it
    // after refills the low bits with ones: 1 with ones 3 gives 2 * 8 - 1 = 15. For dups the low
    // bit decides: 1 and 2 with dups 2 give 7 and 8.
    if (zeros)
      v = keep(scaled(v, zeros));
    else if (ones)
      v = keep(scaled(v + 1, ones) - 1);
    else if (dups)
      v = keep(scaled(v + (v & 1), dups) - (v & 1));
    values[i] = int32_t(keep(scaled(v, shift & 31)));
  }
}

} // namespace

void RestoreStreamIntegers(int32_t* values, uint32_t count, const StreamInt32Info& info,
                           StreamBitReader* extension)
{
  if (!info.sentBits && !info.zeros && !info.ones && !info.dups)
    return;
  // Exact blocks wrap as their encoder's arithmetic did; a damaged one is
  // caught by its CRC.
  RestoreIntegers(values, count, info, extension, 0, [](int64_t v) { return int64_t(int32_t(uint32_t(v))); });
}

void RestoreClippedStreamIntegers(int32_t* values, uint32_t count, const StreamInt32Info& info,
                                  StreamBitReader* extension, int shift, int bits)
{
  // 16 bits give -32768 to 32767. There is no early return as in RestoreStreamIntegers, since a
  // block without reductions still needs the shift and the clip.
  const int64_t high = (int64_t(1) << (bits - 1)) - 1, low = -high - 1;
  RestoreIntegers(values, count, info, extension, shift,
                  [high, low](int64_t v) { return v > high ? high : (v < low ? low : v); });
}

uint32_t StreamIntegerCrc(const int32_t* values, uint32_t count)
{
  // The halves are weighted differently and the sum wraps: a single -1 gives -9 + 65535 * 3 +
  // 65535 = 262131.
  uint32_t crc = 0xFFFFFFFF;
  for (uint32_t i = 0; i < count; ++i)
    crc = crc * 9 + (uint32_t(values[i]) & 0xFFFF) * 3 + (uint32_t(values[i]) >> 16);
  return crc;
}

} // namespace Korva::Audio::DSP
