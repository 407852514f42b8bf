#pragma once

#include "Korva/Serialization/Serializers/ISerializable.h"

namespace Korva::Containers {
class CNamedAttributes;
class IConstNamedAttributes;
} // namespace Korva::Containers

namespace Korva::Serialization {
// Writes a named-attributes set as the object "namedValues": "itemCount" and
// one nested "item<i>" per attribute holding the strings "name" and "value",
// sorted by name so the saved form never depends on the table's order.
class CNamedAttributesSerializer : public virtual ISerialize
{
public:
  explicit CNamedAttributesSerializer(const Containers::IConstNamedAttributes& attributes);
  bool SerializeTo(IWriteDataStream& stream) const override;

private:
  const Containers::IConstNamedAttributes& m_attributes;
};

// Reads "namedValues" back. An incremental stream updates the present
// attributes (items address them by their index in name order). A failed read
// of a complete stream returns false and leaves the set as it was.
class CNamedAttributesDeSerializer : public virtual IDeSerialize
{
public:
  explicit CNamedAttributesDeSerializer(Containers::CNamedAttributes& attributes);
  bool DeSerializeFrom(const IReadDataStream& stream) override;

private:
  Containers::CNamedAttributes& m_attributes;
};

// A named-attributes set as one serializable object.
class CSerializableNamedAttributes : public virtual ISerializable
{
public:
  explicit CSerializableNamedAttributes(Containers::CNamedAttributes& attributes);
  bool SerializeTo(IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const IReadDataStream& stream) override;

private:
  Containers::CNamedAttributes& m_attributes;
};
} // namespace Korva::Serialization
