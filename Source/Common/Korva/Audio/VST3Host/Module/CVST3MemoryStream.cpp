/*
 * Keeps a byte vector and one position that reads, writes and seeks share. Reading stops at the
 * end of the data, while writing grows it. After writing, a caller must seek back before it can
 * read the same bytes through the stream; GetData gives them whatever the position. A rejected
 * call leaves both data and position unchanged.
 */
#include "Korva/Audio/VST3Host/Module/CVST3MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Korva::Audio::VST3Host {
CVST3MemoryStream::CVST3MemoryStream(const void* data, size_t size)
    : m_data(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size)
{}

Steinberg::tresult PLUGIN_API CVST3MemoryStream::read(void* buffer, Steinberg::int32 numBytes,
                                                     Steinberg::int32* numBytesRead)
{
  // Cleared first, so a rejected call also reports 0 bytes.
  if (numBytesRead != nullptr)
    *numBytesRead = 0;
  if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
    return Steinberg::kInvalidArgument;
  // With 10 bytes and position 8, a read of 4 gets 2 and moves to 10. At position 12 the
  // difference is -2, raised to 0, so nothing is copied. A short read still answers kResultOk;
  // only numBytesRead tells.
  const int64_t available = std::max<int64_t>(0, static_cast<int64_t>(m_data.size()) - m_position);
  const int64_t count = std::min<int64_t>(numBytes, available);
  if (count > 0)
    std::memcpy(buffer, m_data.data() + m_position, static_cast<size_t>(count));
  m_position += count;
  if (numBytesRead != nullptr)
    *numBytesRead = static_cast<Steinberg::int32>(count);
  return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3MemoryStream::write(void* buffer, Steinberg::int32 numBytes,
                                                      Steinberg::int32* numBytesWritten)
{
  if (numBytesWritten != nullptr)
    *numBytesWritten = 0;
  if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
    return Steinberg::kInvalidArgument;
  // Summed in 64 bits, so the check against the 32-bit limit sees the true end.
  const int64_t end = m_position + numBytes;
  if (end > static_cast<int64_t>(std::numeric_limits<int32_t>::max()))
    return Steinberg::kOutOfMemory;
  // With 10 bytes and position 14, writing 3 resizes to 17 and leaves bytes 10 to 13 zero. Even a
  // write of 0 bytes there grows the data to 14.
  if (end > static_cast<int64_t>(m_data.size()))
    m_data.resize(static_cast<size_t>(end), 0);
  if (numBytes > 0)
    std::memcpy(m_data.data() + m_position, buffer, static_cast<size_t>(numBytes));
  m_position = end;
  if (numBytesWritten != nullptr)
    *numBytesWritten = numBytes;
  return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3MemoryStream::seek(Steinberg::int64 position, Steinberg::int32 mode,
                                                     Steinberg::int64* result)
{
  int64_t base = 0;
  switch (mode)
  {
  case Steinberg::IBStream::kIBSeekSet:
    base = 0;
    break;
  case Steinberg::IBStream::kIBSeekCur:
    base = m_position;
    break;
  case Steinberg::IBStream::kIBSeekEnd:
    // An offset from the end is negative to go back: -4 with 10 bytes gives position 6.
    base = static_cast<int64_t>(m_data.size());
    break;
  default:
    return Steinberg::kInvalidArgument;
  }
  const int64_t target = base + position;
  if (target < 0)
    return Steinberg::kInvalidArgument;
  m_position = target;
  if (result != nullptr)
    *result = m_position;
  return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3MemoryStream::tell(Steinberg::int64* position)
{
  if (position == nullptr)
    return Steinberg::kInvalidArgument;
  *position = m_position;
  return Steinberg::kResultOk;
}
} // namespace Korva::Audio::VST3Host
