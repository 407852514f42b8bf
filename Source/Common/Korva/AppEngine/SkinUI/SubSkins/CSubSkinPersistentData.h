#pragma once

#include "Korva/AppEngine/ModelState/CModelState.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"

#include <string>

namespace Korva::AppEngine {

// The saved state of a sub-skin: where its skin came from (a file path, or
// the skin's text itself) and the state of the sub-skin's own model.
//
// Saved form: "srcType" ("file" or "string"), "src" (the path or the text)
// and the object "state" (the model state's own form). A read takes
// "srcType" only when it is one of the two words (the kind is kept
// otherwise), and succeeds when "src" and "state" were both read, or on an
// incremental stream, which may leave values out.
//
// The source is outside input (a preset, a host's state): whoever loads
// it checks where a path leads (CSubSkinSourcePolicy). Used by one thread
// at a time.
class CSubSkinPersistentData : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
  static const char* GetClassId() { return "{C01F507E-1AD7-494C-819F-CD269B04257B}"; }
  enum ESourceKind
  {
    kFile = 0,
    kString = 1
  };

  CSubSkinPersistentData() = default;
  CSubSkinPersistentData(const CSubSkinPersistentData& other) = default;
  CSubSkinPersistentData& operator=(const CSubSkinPersistentData& other) = default;
  ~CSubSkinPersistentData() override = default;

  const void* GetInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;
  IDynamicPropertyValue* Clone() const override { return new CSubSkinPersistentData(*this); }
  bool IsEqual(const IDynamicPropertyValue& other) const override;
  // Values are replaced whole (Clone, SetValue), never merged.
  bool CopyFrom(const IDynamicPropertyValue&) { return false; }
  const char* GetTypeId() const override { return GetClassId(); }
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  int GetSourceKind() const { return m_kind; }
  void SetSourceKind(int kind) { m_kind = kind == kString ? kString : kFile; }
  const std::string& GetSource() const { return m_source; }
  void SetSource(const std::string& source) { m_source = source; }
  CModelState& GetState() { return m_state; }
  const CModelState& GetState() const { return m_state; }

private:
  int m_kind = kFile;
  std::string m_source;
  CModelState m_state;
};
} // namespace Korva::AppEngine
