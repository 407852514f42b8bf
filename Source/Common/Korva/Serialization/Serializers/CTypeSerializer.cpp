#include <Korva/Serialization/Serializers/CTypeSerializer.h>

#include <Korva/Serialization/Streams/Base64.h>
#include <Korva/Serialization/Streams/IWriteDataStream.h>

#include <memory>

namespace Korva::Serialization {

std::string CTypeSerializer::ContentName(const char* classId)
{
  const std::string text = std::string("content") + (classId != nullptr ? classId : "");
  const std::unique_ptr<char[]> encoded(EncodeBase64(text.data(), text.size()));
  return encoded.get();
}

bool CTypeSerializer::SerializeTo(IWriteDataStream& stream) const
{
  if (!stream.WriteBool("isNull", m_object == nullptr))
    return false;
  if (m_object == nullptr)
    return true;
  const char* classId = m_object->GetTypeId();
  if (classId == nullptr)
    return true; // an object without a class id has nothing a reader could create
  if (!stream.WriteString("type", classId))
    return false;
  return stream.WriteObject(ContentName(classId).c_str(), *m_object);
}

} // namespace Korva::Serialization
