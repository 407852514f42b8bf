#pragma once

#include <Korva/Serialization/Serializers/IDeSerialize.h>
#include <Korva/Serialization/Streams/IReadDataStream.h>
#include <Korva/Serialization/Serializers/ISerialize.h>
#include <Korva/Serialization/Streams/IWriteDataStream.h>

#include <charconv>
#include <string>
#include <type_traits>

// How the container serializers write and read one element: texts as strings,
// ints as ints, serializable elements as nested objects.
namespace Korva::Serialization::StreamElementAccess {

// The key of element index under prefix, or of the count when index is -1:
// prefix + "Count", prefix + "0", prefix + "1", ...
inline std::string MakeKey(const std::string& prefix, int index)
{
  if (index < 0)
    return prefix + "Count";
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, index);
  return prefix + std::string(digits, result.ptr);
}

inline std::string MakePrefix(const char* itemName)
{
  return itemName != nullptr ? itemName : "";
}

inline bool Write(IWriteDataStream& stream, const char* key, const char* value)
{
  return stream.WriteString(key, value);
}
inline bool Write(IWriteDataStream& stream, const char* key, const int& value)
{
  return stream.WriteInt(key, value);
}
template <class T>
requires std::is_base_of_v<ISerialize, T>
bool Write(IWriteDataStream& stream, const char* key, const T& value)
{
  return stream.WriteObject(key, value);
}

// A text element owns an array-new'ed text: a successful read replaces it.
inline bool Read(const IReadDataStream& stream, const char* key, char*& value)
{
  char* text = nullptr;
  if (!stream.ReadString(key, text))
    return false;
  delete[] value;
  value = text;
  return true;
}
inline bool Read(const IReadDataStream& stream, const char* key, int& value)
{
  return stream.ReadInt(key, value);
}
template <class T>
requires std::is_base_of_v<IDeSerialize, T>
bool Read(const IReadDataStream& stream, const char* key, T& value)
{
  return stream.ReadObject(key, value);
}

// Frees what an element owns when a reader drops it.
inline void Release(char*& value)
{
  delete[] value;
  value = nullptr;
}
template <class T>
void Release(T&)
{}

// Framework vectors count with GetCount, plain arrays with GetSize.
template <class V>
int CountOf(const V& vector)
{
  if constexpr (requires { vector.GetCount(); })
    return vector.GetCount();
  else
    return vector.GetSize();
}

} // namespace Korva::Serialization::StreamElementAccess
