#pragma once

#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Serializers/IDeSerialize.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Serializers/ISerialize.h"

namespace Korva::Math::Testing {

// Writes the values of an in-memory object as a plain nested level (its own
// SerializeTo writes its typed form instead), to build saved data by hand.
class CPlainLevel : public Serialization::ISerialize
{
public:
  explicit CPlainLevel(const Serialization::CMemDataObject& values) : m_values(values) {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return m_values.WriteTo(stream); }

private:
  const Serialization::CMemDataObject& m_values;
};

// True when the stream holds a value or level of that name.
inline bool HasLevel(const Serialization::IReadDataStream& stream, const char* name)
{
  struct CAny : Serialization::IDeSerialize
  {
    bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
  } any;
  return stream.ReadObject(name, any);
}

} // namespace Korva::Math::Testing
