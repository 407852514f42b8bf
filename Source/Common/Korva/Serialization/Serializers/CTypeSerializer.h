#pragma once

#include <Korva/Serialization/Serializers/ISerialize.h>
#include <Korva/Serialization/Serializers/ITypeSerializable.h>

#include <string>

namespace Korva::Serialization {

// Writes a typed-pointer record of a borrowed object into the level it is
// given: "isNull", then the class id as "type" and the object's own values in
// the level named by ContentName (class id). A reader creates the class again
// from the id through the object factory registry.
class CTypeSerializer : public virtual ISerialize
{
public:
  explicit CTypeSerializer(const ITypeSerializable* object = nullptr) : m_object(object) {}

  // The content level's name: the name-safe base64 of "content" followed by
  // the class id, unique per class.
  static std::string ContentName(const char* classId);

  const ITypeSerializable* GetObject() const { return m_object; }
  void SetObject(const ITypeSerializable* object) { m_object = object; }

  bool SerializeTo(IWriteDataStream& stream) const override;

private:
  const ITypeSerializable* m_object;
};

} // namespace Korva::Serialization
