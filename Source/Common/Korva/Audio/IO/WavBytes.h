/*
 * Builds integers from single bytes with shifts, so a pointer needs no alignment; the 64-bit
 * readers join two 32-bit halves. No function checks a length: the caller must guarantee the bytes
 * read or the room written. The Put functions return the position just past what they wrote, so
 * successive fields chain through one cursor.
 */
#pragma once

#include <cstdint>
#include <cstring>

// Byte order helpers of the WAV codec: values of the stated order read from
// and written into byte buffers, whatever the machine's order.
namespace Korva::Audio::WavBytes {

inline uint16_t U16LE(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint16_t U16BE(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t U32LE(const uint8_t* p)
{
  // Each byte is widened to unsigned before its shift: left as an int, a top byte of 0x80 or more
  // would be shifted into the sign bit.
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint32_t U32BE(const uint8_t* p)
{
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline uint64_t U64LE(const uint8_t* p) { return uint64_t(U32LE(p)) | (uint64_t(U32LE(p + 4)) << 32); }
inline uint64_t U64BE(const uint8_t* p) { return (uint64_t(U32BE(p)) << 32) | uint64_t(U32BE(p + 4)); }

inline uint16_t U16(const uint8_t* p, bool bigEndian) { return bigEndian ? U16BE(p) : U16LE(p); }
inline uint32_t U32(const uint8_t* p, bool bigEndian) { return bigEndian ? U32BE(p) : U32LE(p); }

inline uint8_t* PutU16LE(uint8_t* p, uint16_t value)
{
  p[0] = uint8_t(value);
  p[1] = uint8_t(value >> 8);
  return p + 2;
}
inline uint8_t* PutU32LE(uint8_t* p, uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    p[i] = uint8_t(value >> (8 * i));
  return p + 4;
}
inline uint8_t* PutU64LE(uint8_t* p, uint64_t value)
{
  for (int i = 0; i < 8; ++i)
    p[i] = uint8_t(value >> (8 * i));
  return p + 8;
}
inline uint8_t* PutBytes(uint8_t* p, const void* bytes, size_t count)
{
  std::memcpy(p, bytes, count);
  return p + count;
}

} // namespace Korva::Audio::WavBytes
