#pragma once

#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Serializers/ISerializable.h"

namespace Korva::Audio::PluginHost {

// The state record of a hosted plug-in that is not loaded (it failed to
// open, or the document was read without loading), kept key by key so that
// the document is written back with exactly what it was read with. Each
// format reads its own keys (ReadKeys) with the copy helpers below.
class CPluginStateRecord : public virtual Serialization::ISerializable
{
public:
  CPluginStateRecord() = default;
  CPluginStateRecord(const CPluginStateRecord& source) : m_data(source.m_data) {}
  CPluginStateRecord& operator=(const CPluginStateRecord&) = delete;
  ~CPluginStateRecord() override = default;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // A complete stream replaces the record: no key of an earlier read that
  // it does not name stays (a reader may try one object, then another, on
  // the same record). An incremental one (undo data) changes the keys it
  // names and keeps the others. True when the keys a complete record needs
  // were there, or the stream is incremental.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) final;

  Serialization::CMemDataObject& GetData() { return m_data; }
  // Nothing was kept: the value was read from a record without state.
  bool IsEmpty() const { return m_data.GetCount() == 0; }

protected:
  // The format's keys, through the copy helpers: true when the keys a
  // complete record needs were there.
  virtual bool ReadKeys(const Serialization::IReadDataStream& stream) = 0;

  // Each copies key from stream into the record: true when the key was
  // there.
  bool CopyInt(const Serialization::IReadDataStream& stream, const char* key);
  bool CopyBool(const Serialization::IReadDataStream& stream, const char* key);
  bool CopyDouble(const Serialization::IReadDataStream& stream, const char* key);
  bool CopyBytes(const Serialization::IReadDataStream& stream, const char* key);
  bool CopyText(const Serialization::IReadDataStream& stream, const char* key);

  Serialization::CMemDataObject m_data;
};

} // namespace Korva::Audio::PluginHost
