/*
 * Looks values up by key and converts them on the way out. Bool and number reads use the
 * dictionary's own conversion or parse a stored string. The int and float reads go through the
 * 64-bit integer and double reads and then check the range, while byte reads decode Base64 text.
 * ReadObject opens a nested dictionary as a further stream sharing the outermost root.
 */
#include "Korva/AngelScriptEngine/DataStreams/CASDictionaryReadDataStream.h"

#include "Korva/Serialization/Streams/Base64.h"
#include "Korva/Serialization/Serializers/IDeSerialize.h"

#include <angelscript/scriptdictionary.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

namespace Korva::AngelScriptEngine {

using namespace AngelScript;

CASDictionaryReadDataStream::CASDictionaryReadDataStream(asIScriptEngine* engine, CScriptDictionary* dictionary,
                                                         const CASDictionaryReadDataStream* root)
    : CASDictionaryStreamBase(engine, dictionary, root)
{}

bool CASDictionaryReadDataStream::FetchString(const char* name, std::string& text) const
{
  // The null check comes first because the key becomes a std::string, which cannot be built from a
  // null pointer.
  return name != nullptr && m_dictionary != nullptr && m_dictionary->Get(name, &text, m_stringTypeId);
}

// Reaching the end is fine and text left over is ignored: only a failed or
// bad extraction fails.
template <typename T>
bool CASDictionaryReadDataStream::ParseStored(const char* name, T& value) const
{
  std::string text;
  if (!FetchString(name, text))
    return false;
  std::istringstream stream(text);
  stream.imbue(std::locale::classic());
  // Extraction goes into a local, so a failed parse leaves the caller's value as it was. For bool
  // the stream takes 0 or 1: "0" gives false, while "2" sets the fail bit.
  T parsed{};
  stream >> parsed;
  if (stream.fail() || stream.bad())
    return false;
  value = parsed;
  return true;
}

bool CASDictionaryReadDataStream::ReadBool(const char* name, bool& value) const
{
  if (name == nullptr || m_dictionary == nullptr)
    return false;
  // The dictionary answers true for any object it is asked about as a bool,
  // a stored "0" included, so a string is parsed instead.
  if (m_dictionary->GetTypeId(name) == m_stringTypeId)
    return ParseStored(name, value);
  bool fetched = false;
  if (!m_dictionary->Get(name, &fetched, asTYPEID_BOOL))
    return false;
  value = fetched;
  return true;
}

bool CASDictionaryReadDataStream::ReadInt(const char* name, int& value) const
{
  int64_t wide = 0;
  if (!ReadInt64(name, wide))
    return ParseStored(name, value);
  // A stored 2^40 fits the 64-bit read but exceeds 2147483647, so it is refused here instead of
  // being cut by the cast.
  if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
    return false;
  value = static_cast<int>(wide);
  return true;
}

bool CASDictionaryReadDataStream::ReadInt64(const char* name, int64_t& value) const
{
  if (name == nullptr || m_dictionary == nullptr)
    return false;
  if (m_dictionary->GetTypeId(name) == asTYPEID_DOUBLE)
  {
    // The dictionary would convert a double outside the range of int64 to
    // an arbitrary value.
    double stored = 0.0;
    m_dictionary->Get(name, stored);
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    // 2^63 is exact as a double and one above the largest int64, so the upper bound is exclusive.
    // The negated test also turns away NaN, which fails both comparisons. A stored 42.9 passes and
    // is truncated to 42.
    if (!(stored >= -kLimit && stored < kLimit))
      return false;
    value = static_cast<int64_t>(stored);
    return true;
  }
  asINT64 fetched = 0;
  if (m_dictionary->Get(name, fetched))
  {
    value = fetched;
    return true;
  }
  return ParseStored(name, value);
}

bool CASDictionaryReadDataStream::ReadFloat(const char* name, float& value) const
{
  double wide = 0.0;
  if (!ReadDouble(name, wide))
    return ParseStored(name, value);
  // Infinity and NaN skip the range test because float can hold them.
  if (std::isfinite(wide) && std::fabs(wide) > static_cast<double>(std::numeric_limits<float>::max()))
    return false;
  value = static_cast<float>(wide);
  return true;
}

bool CASDictionaryReadDataStream::ReadDouble(const char* name, double& value) const
{
  if (name == nullptr || m_dictionary == nullptr)
    return false;
  double fetched = 0.0;
  if (m_dictionary->Get(name, fetched))
  {
    value = fetched;
    return true;
  }
  return ParseStored(name, value);
}

bool CASDictionaryReadDataStream::ReadString(const char* name, char*& value) const
{
  std::string text;
  if (!FetchString(name, text))
    return false;
  value = new char[text.size() + 1];
  std::memcpy(value, text.c_str(), text.size() + 1);
  return true;
}

bool CASDictionaryReadDataStream::ReadData(const char* name, void*& data, uint64_t& size) const
{
  std::string text;
  if (!FetchString(name, text))
    return false;
  // Handled before decoding, because a null result from the decoder counts as failure below.
  if (text.empty())
  {
    data = nullptr;
    size = 0;
    return true;
  }
  uint64_t decodedSize = 0;
  uint8_t* decoded = Serialization::DecodeBase64(text.c_str(), decodedSize);
  if (decoded == nullptr)
    return false;
  data = decoded;
  size = decodedSize;
  return true;
}

bool CASDictionaryReadDataStream::ReadData(const char* name, void*& data, int& size) const
{
  void* decoded = nullptr;
  uint64_t decodedSize = 0;
  if (!ReadData(name, decoded, decodedSize))
    return false;
  if (decodedSize > static_cast<uint64_t>(std::numeric_limits<int>::max()))
  {
    // The caller gets no pointer to these bytes, so they are freed here, as uint8_t because
    // deleting a void pointer is undefined.
    delete[] static_cast<uint8_t*>(decoded);
    return false;
  }
  data = decoded;
  size = static_cast<int>(decodedSize);
  return true;
}

// Works in two calls: a null buffer asks for the size, then a buffer with its capacity in size
// receives the bytes. A modifiable void* variable selects the allocating overload instead; a const
// pointer or nullptr selects this one.
bool CASDictionaryReadDataStream::ReadData(const char* name, void* const& buffer, uint64_t& size) const
{
  std::string text;
  if (!FetchString(name, text))
    return false;
  const uint64_t needed = Serialization::GetDecodedBase64Size(text.c_str(), text.size());
  if (needed == 0 && !text.empty())
    return false; // not Base64
  if (buffer == nullptr)
  {
    size = needed;
    return true;
  }
  // For a 3-byte value and a size of 2, size becomes 3 and the read fails with the buffer
  // untouched.
  if (size < needed)
  {
    size = needed;
    return false;
  }
  size = needed != 0 ? Serialization::DecodeBase64Into(buffer, text.c_str()) : 0;
  return true;
}

bool CASDictionaryReadDataStream::ReadObject(const char* name, Serialization::IDeSerialize& object) const
{
  if (name == nullptr || m_dictionary == nullptr || m_dictionaryTypeId <= 0)
    return false;
  CScriptDictionary* nested = nullptr;
  if (!m_dictionary->Get(name, &nested, m_dictionaryTypeId) || nested == nullptr)
    return false;
  bool result = false;
  {
    // Passing m_root rather than this keeps the outermost stream's context at every depth. The
    // level only borrows nested, so its scope ends before the reference that Get added is
    // released.
    const CASDictionaryReadDataStream level(m_engine, nested, static_cast<const CASDictionaryReadDataStream*>(m_root));
    result = object.DeSerializeFrom(level);
  }
  nested->Release();
  return result;
}

} // namespace Korva::AngelScriptEngine
