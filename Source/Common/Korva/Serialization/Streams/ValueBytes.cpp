/*
 * Hands out copies of stored bytes and compares them with callers' values. For texts, size 0 or
 * null data means a null text, while an empty text has size 1 for its NUL.
 */
#include <Korva/Serialization/Streams/ValueBytes.h>

#include <limits>

namespace Korva::Serialization::ValueBytes {

bool ReadText(const uint8_t* data, uint64_t size, char*& value)
{
  if (size == 0 || data == nullptr)
  {
    value = nullptr;
    return true;
  }
  char* copy = new char[size];
  std::memcpy(copy, data, size);
  // The last byte is overwritten whatever it was, so the copy is terminated even if the stored
  // bytes are not.
  copy[size - 1] = '\0';
  value = copy;
  return true;
}

bool ReadBytes(const uint8_t* data, uint64_t size, void*& copy, uint64_t& copySize)
{
  if (size == 0 || data == nullptr)
  {
    copy = nullptr;
    copySize = 0;
    return true;
  }
  auto* bytes = new uint8_t[size];
  std::memcpy(bytes, data, size);
  copy = bytes;
  copySize = size;
  return true;
}

bool ReadBytes(const uint8_t* data, uint64_t size, void*& copy, int& copySize)
{
  // Checked before anything is allocated, so a failure leaves nothing to free and both
  // out-parameters untouched.
  if (size > static_cast<uint64_t>(std::numeric_limits<int>::max()))
    return false;
  uint64_t wideSize = 0;
  ReadBytes(data, size, copy, wideSize);
  copySize = static_cast<int>(wideSize);
  return true;
}

bool ReadBytesInto(const uint8_t* data, uint64_t size, void* const& buffer, uint64_t& bufferSize)
{
  if (buffer == nullptr)
  {
    bufferSize = size;
    return true;
  }
  // A capacity of 4 for a 10-byte block returns false with bufferSize 10.
  if (bufferSize < size)
  {
    bufferSize = size;
    return false;
  }
  if (size != 0)
    std::memcpy(buffer, data, size);
  bufferSize = size;
  return true;
}

bool IsEqualText(const uint8_t* data, uint64_t size, const char* value)
{
  const bool storedNull = size == 0 || data == nullptr;
  if (value == nullptr || storedNull)
    return value == nullptr && storedNull;
  // "abc" matches only a stored size of 4; testing that first keeps memcmp within both arrays.
  return std::strlen(value) + 1 == size && std::memcmp(value, data, size) == 0;
}

bool IsEqualBytes(const uint8_t* data, uint64_t size, const void* value, uint64_t valueSize)
{
  if (valueSize != size)
    return false;
  return size == 0 || (value != nullptr && data != nullptr && std::memcmp(value, data, size) == 0);
}

} // namespace Korva::Serialization::ValueBytes
