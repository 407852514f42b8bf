/*
 * Stores values in the dictionary under their names, using few stored forms. Int and float writes
 * widen and pass to the 64-bit integer and double writes, and texts and encoded bytes both end in
 * SetString. WriteObject fills a separate dictionary through a nested stream and attaches it only
 * once the object has succeeded.
 */
#include "Korva/AngelScriptEngine/DataStreams/CASDictionaryWriteDataStream.h"

#include "Korva/Serialization/Streams/Base64.h"
#include "Korva/Serialization/Serializers/ISerialize.h"

#include <angelscript/scriptdictionary.h>

#include <memory>
#include <string>

namespace Korva::AngelScriptEngine {

using namespace AngelScript;

CASDictionaryWriteDataStream::CASDictionaryWriteDataStream(asIScriptEngine* engine, CScriptDictionary* dictionary,
                                                           const CASDictionaryWriteDataStream* root)
    : CASDictionaryStreamBase(engine, dictionary, root)
{}

bool CASDictionaryWriteDataStream::WriteBool(const char* name, const bool& value)
{
  if (!CanWrite(name))
    return false;
  // Set takes a non-const address here, so the const value is copied to a local first.
  bool stored = value;
  m_dictionary->Set(name, &stored, asTYPEID_BOOL);
  return true;
}

bool CASDictionaryWriteDataStream::WriteInt(const char* name, const int& value)
{
  return WriteInt64(name, static_cast<int64_t>(value));
}

bool CASDictionaryWriteDataStream::WriteInt64(const char* name, const int64_t& value)
{
  if (!CanWrite(name))
    return false;
  // The exact asINT64 type selects the integer overload of Set rather than the double one.
  const asINT64 stored = value;
  m_dictionary->Set(name, stored);
  return true;
}

bool CASDictionaryWriteDataStream::WriteFloat(const char* name, const float& value)
{
  // Widening is exact, so converting the stored double back to float gives the same value, even
  // for one such as 0.1f.
  return WriteDouble(name, static_cast<double>(value));
}

bool CASDictionaryWriteDataStream::WriteDouble(const char* name, const double& value)
{
  if (!CanWrite(name))
    return false;
  const double stored = value;
  m_dictionary->Set(name, stored);
  return true;
}

bool CASDictionaryWriteDataStream::SetString(const char* name, const std::string& text)
{
  std::string stored = text;
  m_dictionary->Set(name, &stored, m_stringTypeId);
  return true;
}

bool CASDictionaryWriteDataStream::WriteString(const char* name, const char* value)
{
  if (!CanWrite(name))
    return false;
  return SetString(name, value != nullptr ? value : "");
}

bool CASDictionaryWriteDataStream::WriteData(const char* name, const void* data, uint64_t size)
{
  if (!CanWrite(name))
    return false;
  const std::unique_ptr<char[]> text(Serialization::EncodeStandardBase64(data, size));
  // Checked before storing, so a failed encoding leaves the name's earlier value in place.
  if (text == nullptr)
    return false;
  return SetString(name, text.get());
}

bool CASDictionaryWriteDataStream::WriteObject(const char* name, const Serialization::ISerialize& object)
{
  if (!CanWrite(name) || m_engine == nullptr || m_dictionaryTypeId <= 0)
    return false;
  CScriptDictionary* nested = CScriptDictionary::Create(m_engine);
  if (nested == nullptr)
    return false;
  bool result = false;
  {
    // The nested stream borrows the new dictionary and takes the outermost root, so the object
    // sees the same context at every depth.
    CASDictionaryWriteDataStream level(m_engine, nested, static_cast<const CASDictionaryWriteDataStream*>(m_root));
    result = object.SerializeTo(level);
  }
  // The type id is that of a handle, so Set gets the address of the pointer and adds its own
  // reference. The Release below drops the one from Create; after a failure the name keeps its
  // earlier value.
  if (result)
    m_dictionary->Set(name, &nested, m_dictionaryTypeId);
  nested->Release();
  return result;
}

} // namespace Korva::AngelScriptEngine
