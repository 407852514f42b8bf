#pragma once

#include "Korva/Serialization/Streams/IReadDataStream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Korva::Audio::Plugin {

// Setting records save their enumerations as text names, one table of names
// per enumeration in the order of its values.

// The index of name in names; -1 for null or an unknown name.
template <size_t N>
int32_t FindName(const char* const (&names)[N], const char* name)
{
  if (name == nullptr)
    return -1;
  for (size_t index = 0; index < N; ++index)
    if (std::strcmp(names[index], name) == 0)
      return static_cast<int32_t>(index);
  return -1;
}

// Reads a text value and looks it up; -1 when absent or unknown.
template <size_t N>
int32_t ReadName(const Serialization::IReadDataStream& stream, const char* key, const char* const (&names)[N])
{
  char* text = nullptr;
  if (!stream.ReadString(key, text))
    return -1;
  const int32_t found = FindName(names, text);
  delete[] text;
  return found;
}

} // namespace Korva::Audio::Plugin
