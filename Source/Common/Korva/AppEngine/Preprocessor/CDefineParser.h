#pragma once

#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Serialization/Serializers/ISerializable.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::AppEngine {
// The element definitions of the skin pre-processor: each child of a DEFINE
// directive names a new element and carries default attributes, among them
// the mandatory "base_type", the element the new name stands for. An element
// of a defined name is handled as its base type, with the definition's
// attributes added where the element sets none itself (an attribute set to
// the empty text counts as set). Names are case-sensitive.
//
// A base type may itself be a defined name, so definitions chain. A chain
// that would lead back to its own name is refused when it is defined (or
// read), so following base types always ends.
//
// Saved form: "itemsCount", then one object "item0", "item1", ... per
// definition (in name order), each holding the string "name" and the object
// "value", the attribute set. One table belongs to one parser's
// pre-processor context, on the thread that parses.
class CDefineParser : public virtual Serialization::ISerializable
{
public:
  // More definitions than this in saved data are taken as corrupt: a skin
  // defines some dozens, and a hostile count must not make a read run on.
  static constexpr int kMaxDefinitions = 10000;

  // log (not owned, may be null) receives the refusals and overrides.
  explicit CDefineParser(Core::IMessageLog* log = nullptr) : m_log(log) {}
  CDefineParser(const CDefineParser&) = delete;
  CDefineParser& operator=(const CDefineParser&) = delete;
  ~CDefineParser() override;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // Adds the definitions read to those present; a name already defined keeps
  // its definition. False when "itemsCount" is missing or out of range, when
  // an item could not be read (reading stops there; what was read stays), or
  // when an item was refused (reported; the others are taken).
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  // A child of DEFINE. Redefining a name replaces its definition, with a
  // warning; the old one is gone even when the new one is refused.
  virtual void Define(const char* name, const Containers::IConstNamedAttributes& attributes);
  // Stores one definition after checking it; false when it was refused.
  virtual bool AddDefinition(const char* name, const Containers::IConstNamedAttributes& attributes);
  // A child of UNDEFINE; true when the name was defined.
  bool Undefine(const char* name);

  // Completes attributes with the definition of name and answers its base
  // type (owned by the table), or null when name is not defined.
  const char* ApplyDefinition(const char* name, Containers::INamedAttributes& attributes) const;
  // The definition's "base_type", or null.
  const char* GetBaseType(const char* name) const;
  const Containers::CNamedAttributes* GetDefinition(const char* name) const;
  int GetCount() const { return static_cast<int>(m_definitions.size()); }

  // Replaces the definitions by deep copies of other's.
  void CopyFrom(const CDefineParser& other);
  void Clear() { m_definitions.clear(); }

  Core::IMessageLog* GetMessageLog() const { return m_log; }
  void SetMessageLog(Core::IMessageLog* log) { m_log = log; }

private:
  using CDefinitions = std::unordered_map<std::string, std::unique_ptr<Containers::CNamedAttributes>>;

  // Whether following base types from baseType reaches name.
  bool LeadsBackTo(const char* baseType, const char* name) const;
  void Report(int type, const std::string& text) const;

  Core::IMessageLog* m_log;
  CDefinitions m_definitions;
};
} // namespace Korva::AppEngine
