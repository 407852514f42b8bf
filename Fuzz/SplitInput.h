#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace Korva::Fuzzing {

// A fuzz input read as two C texts: the bytes up to the first NUL, and the
// bytes after it up to the next NUL (empty when there is none).
inline std::pair<std::string, std::string> SplitAtNul(const uint8_t* data, size_t size)
{
  const char* bytes = reinterpret_cast<const char*>(data);
  std::string first(bytes, strnlen(bytes, size));
  std::string second;
  if (first.size() + 1 < size)
  {
    const char* rest = bytes + first.size() + 1;
    second.assign(rest, strnlen(rest, size - first.size() - 1));
  }
  return {std::move(first), std::move(second)};
}

} // namespace Korva::Fuzzing
