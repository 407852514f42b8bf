#include "Korva/Serialization/Serializers/TRuntimeDeSerializer.h"

#include "Korva/Serialization/Streams/Base64.h"

#include <string>

namespace Korva::Serialization {
namespace {
// Tells whether a nested level exists without reading anything from it.
class CLevelProbe : public virtual IDeSerialize
{
public:
  bool DeSerializeFrom(const IReadDataStream&) override { return true; }
};

bool HasLevel(const IReadDataStream& stream, const char* name)
{
  CLevelProbe probe;
  return stream.ReadObject(name, probe);
}
} // namespace

bool ReadTypedPointerContent(const IReadDataStream& stream, const char* classId, IDeSerialize& object)
{
  std::string keyText = "content";
  if (classId != nullptr)
    keyText += classId;
  const std::unique_ptr<char[]> contentKey(EncodeBase64(keyText.data(), keyText.size()));
  if (contentKey != nullptr && HasLevel(stream, contentKey.get()))
    return stream.ReadObject(contentKey.get(), object);
  return stream.ReadObject("content", object);
}
} // namespace Korva::Serialization
