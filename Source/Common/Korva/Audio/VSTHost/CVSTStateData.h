#pragma once

#include "Korva/Serialization/CMemDataObject.h"
#include "Korva/Serialization/ISerializable.h"

namespace Korva::Audio::VSTHost {

// The state record of a VST2 plug-in that is not loaded (it failed to open,
// or the document was read without loading), kept key by key so that the
// document is written back with exactly what it was read with.
class CVSTStateData : public virtual Serialization::ISerializable
{
public:
  CVSTStateData() = default;
  CVSTStateData(const CVSTStateData& source) : m_data(source.m_data) {}
  CVSTStateData& operator=(const CVSTStateData&) = delete;
  ~CVSTStateData() override = default;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // The keys of the plug-in state record; an absent key is removed unless
  // the stream is incremental.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  Serialization::CMemDataObject& GetData() { return m_data; }
  // Nothing was kept: the value was read from a record without state.
  bool IsEmpty() const { return m_data.GetCount() == 0; }

private:
  Serialization::CMemDataObject m_data;
};

} // namespace Korva::Audio::VSTHost
