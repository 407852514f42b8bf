#pragma once

#include <Korva/Audio/IO/StreamCodec/StreamBitstream.h>

#include <cstdint>

namespace Korva::Audio::DSP {

// Float samples and integers of more than 24 bits become integers the core
// coder takes; what that drops travels in the extension bitstream (0x0C) or
// is lost, and the block is then lossy.
enum EStreamFloatFlags : uint8_t
{
  FloatShiftOnes = 0x01,
  FloatShiftSame = 0x02,
  FloatShiftSent = 0x04,
  FloatZerosSent = 0x08,
  FloatNegativeZeros = 0x10,
  FloatExceptions = 0x20,
  FloatNeedsExtension = FloatShiftSame | FloatShiftSent | FloatZerosSent | FloatExceptions,
};

struct StreamFloatInfo  // sub-block 0x08, in this order
{
  uint8_t flags;
  uint8_t shift;
  uint8_t maxExponent;
  uint8_t normExponent;
};

struct StreamInt32Info  // sub-block 0x09, in this order
{
  uint8_t sentBits;
  uint8_t zeros;
  uint8_t ones;
  uint8_t dups;
};

// Encoder: float bit patterns in `values` become integers in place; the
// magnitude field (bit length of the largest integer) is returned.
int FloatsToStreamIntegers(int32_t* values, uint32_t count, int normExponent, StreamFloatInfo& info);
// The extension bits of the original float patterns under `info`.
void WriteStreamFloatExtension(const int32_t* floats, uint32_t count, const StreamFloatInfo& info,
                               StreamBitWriter& bits);
// The extension CRC over float patterns (27 x CRC + 9 x mantissa + 3 x exponent + sign).
uint32_t StreamFloatCrc(const int32_t* floats, uint32_t count);

// Decoder: integers back into float patterns. `extension` may be null
// (dropped bits come back as the flags say); `hybrid` clips noise that the
// lossy coding pushed past the integer range.
void StreamIntegersToFloats(int32_t* values, uint32_t count, const StreamFloatInfo& info,
                            StreamBitReader* extension, bool hybrid);

// Integers: the common low bits of a block (and with allowSent, bits above
// 23 magnitude bits for the extension stream). Returns the new magnitude;
// `values` are shifted in place, `original` (when sent bits are kept) stays.
int ReduceStreamIntegers(int32_t* values, uint32_t count, int magnitude, bool allowSent, StreamInt32Info& info);
void WriteStreamIntegerExtension(const int32_t* original, uint32_t count, const StreamInt32Info& info,
                                 StreamBitWriter& bits);
void RestoreStreamIntegers(int32_t* values, uint32_t count, const StreamInt32Info& info,
                           StreamBitReader* extension);
// The same and then the header's `shift`, for a hybrid block decoded
// without its correction: its values may lie past the range that was coded,
// and the shifts would carry them past full scale, so each comes out clipped
// to a sample of `bits` bits (the bytes per sample).
void RestoreClippedStreamIntegers(int32_t* values, uint32_t count, const StreamInt32Info& info,
                                  StreamBitReader* extension, int shift, int bits);
uint32_t StreamIntegerCrc(const int32_t* values, uint32_t count);

} // namespace Korva::Audio::DSP
