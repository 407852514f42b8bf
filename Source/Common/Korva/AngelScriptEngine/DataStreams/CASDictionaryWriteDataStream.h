#pragma once

#include "Korva/AngelScriptEngine/DataStreams/CASDictionaryStreamBase.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

namespace Korva::AngelScriptEngine {

// Writes a framework object's values into a script "dictionary", each under
// its name as key: bools as bools, integers as 64-bit integers, floats and
// doubles as doubles, texts as "string", bytes as a "string" of their
// standard Base64 text, and objects as a nested "dictionary@". Writing a
// name replaces what it held, whatever its type.
//
// Every write succeeds except for a null name, bytes without data, and
// WriteObject when the nested dictionary cannot be made or the object
// fails (nothing is stored then).
class CASDictionaryWriteDataStream : public CASDictionaryStreamBase, public Serialization::IWriteDataStream
{
public:
  // root: the outermost stream of a nesting, null for a stream of its own.
  CASDictionaryWriteDataStream(AngelScript::asIScriptEngine* engine, AngelScript::CScriptDictionary* dictionary,
                               const CASDictionaryWriteDataStream* root = nullptr);
  ~CASDictionaryWriteDataStream() override = default;

  bool WriteBool(const char* name, const bool& value) override;
  bool WriteInt(const char* name, const int& value) override;
  bool WriteInt64(const char* name, const int64_t& value) override;
  bool WriteFloat(const char* name, const float& value) override;
  bool WriteDouble(const char* name, const double& value) override;
  // A null text is stored as an empty string.
  bool WriteString(const char* name, const char* value) override;
  bool WriteData(const char* name, const void* data, uint64_t size) override;
  bool WriteObject(const char* name, const Serialization::ISerialize& object) override;
  const void* GetContext() const override { return GetStreamContext(); }

private:
  bool CanWrite(const char* name) const { return name != nullptr && m_dictionary != nullptr; }
  bool SetString(const char* name, const std::string& text);
};

} // namespace Korva::AngelScriptEngine
