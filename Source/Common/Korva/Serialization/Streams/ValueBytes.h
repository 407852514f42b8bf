#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// The bytes of one stored value, as the typed value cells of the in-memory
// data objects keep them: numbers little-endian whatever the host (blobs cross
// machines), texts with their terminating NUL (none for a null text), byte
// blocks as they are. The readers hand out new[] copies, as streams do.
namespace Korva::Serialization::ValueBytes {

// Type tags of stored values; the typed text form writes them by name
// ("None", "Object", "Bool", ...) and the binary blob as a byte.
enum EValueType : int
{
  kTypeNone = 0,
  kTypeObject = 1,
  kTypeBool = 2,
  kTypeInt32 = 3,
  kTypeFloat32 = 4,
  kTypeFloat64 = 5,
  kTypeString = 6,
  kTypeBytes = 7,
  kTypeInt64 = 8,
};
constexpr int kValueTypeCount = 9;

inline void StoreLittleEndian64(uint8_t* out, uint64_t value)
{
  for (int i = 0; i < 8; ++i)
    out[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint64_t LoadLittleEndian64(const uint8_t* in)
{
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i)
    value = (value << 8) | in[i];
  return value;
}

template <class T>
void EncodeNumber(const T& value, uint8_t* out)
{
  uint8_t raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  if constexpr (std::endian::native == std::endian::big)
    for (size_t i = 0; i < sizeof(T); ++i)
      out[i] = raw[sizeof(T) - 1 - i];
  else
    std::memcpy(out, raw, sizeof(T));
}

template <class T>
T DecodeNumber(const uint8_t* in)
{
  uint8_t raw[sizeof(T)];
  if constexpr (std::endian::native == std::endian::big)
    for (size_t i = 0; i < sizeof(T); ++i)
      raw[i] = in[sizeof(T) - 1 - i];
  else
    std::memcpy(raw, in, sizeof(T));
  T value;
  std::memcpy(&value, raw, sizeof(T));
  return value;
}

// False unless the bytes are exactly one encoded T.
template <class T>
bool ReadNumber(const uint8_t* data, uint64_t size, T& value)
{
  if (size != sizeof(T) || data == nullptr)
    return false;
  value = DecodeNumber<T>(data);
  return true;
}

// A copy of a stored text, or null for a null text; always true.
bool ReadText(const uint8_t* data, uint64_t size, char*& value);
// A copy of a byte block (null and 0 for an empty one); always true.
bool ReadBytes(const uint8_t* data, uint64_t size, void*& copy, uint64_t& copySize);
// As above; false for a block too large for an int size.
bool ReadBytes(const uint8_t* data, uint64_t size, void*& copy, int& copySize);
// Fills a caller's buffer: a null buffer asks for the size; a buffer smaller
// than the block gets nothing and learns the size needed (false).
bool ReadBytesInto(const uint8_t* data, uint64_t size, void* const& buffer, uint64_t& bufferSize);

bool IsEqualText(const uint8_t* data, uint64_t size, const char* value);
bool IsEqualBytes(const uint8_t* data, uint64_t size, const void* value, uint64_t valueSize);

} // namespace Korva::Serialization::ValueBytes
