#pragma once

#include "Korva/AngelScriptEngine/DataStreams/CASDictionaryStreamBase.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"

namespace Korva::AngelScriptEngine {

// Reads a framework object's values back from a script "dictionary"
// (the form CASDictionaryWriteDataStream writes, or what a script built):
// a value is read under its name as key, converted by the dictionary's own
// numeric conversions, and numbers and bools may also be stored as strings
// ("42" reads as 42, "4x" as 4; "x" does not read).
//
// Reads report false for a missing key and for a value that neither
// converts nor parses, and also for a number that does not fit the type
// read (ReadInt of 2^40, ReadFloat of 1e300, ReadInt64 of 1e300) and for a
// data text that is not Base64.
class CASDictionaryReadDataStream : public CASDictionaryStreamBase, public Serialization::IReadDataStream
{
public:
  // root: the outermost stream of a nesting, null for a stream of its own.
  CASDictionaryReadDataStream(AngelScript::asIScriptEngine* engine, AngelScript::CScriptDictionary* dictionary,
                              const CASDictionaryReadDataStream* root = nullptr);
  ~CASDictionaryReadDataStream() override = default;

  // Always false: a dictionary holds whole objects.
  bool IsIncremental() const override { return false; }
  bool ReadBool(const char* name, bool& value) const override;
  bool ReadInt(const char* name, int& value) const override;
  bool ReadInt64(const char* name, int64_t& value) const override;
  bool ReadFloat(const char* name, float& value) const override;
  bool ReadDouble(const char* name, double& value) const override;
  // Only a stored "string" reads.
  bool ReadString(const char* name, char*& value) const override;
  bool ReadData(const char* name, void*& data, int& size) const override;
  bool ReadData(const char* name, void*& data, uint64_t& size) const override;
  bool ReadObject(const char* name, Serialization::IDeSerialize& object) const override;
  bool ReadData(const char* name, void* const& buffer, uint64_t& size) const override;
  const void* GetContext() const override { return GetStreamContext(); }

private:
  // The stored string under name; false when there is none.
  bool FetchString(const char* name, std::string& text) const;
  // The stored string parsed by the C locale's stream extraction of T.
  template <typename T>
  bool ParseStored(const char* name, T& value) const;
};

} // namespace Korva::AngelScriptEngine
