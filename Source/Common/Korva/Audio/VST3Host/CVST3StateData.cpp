#include "Korva/Audio/VST3Host/CVST3StateData.h"

#include "Korva/Serialization/IReadDataStream.h"

#include <memory>

namespace Korva::Audio::VST3Host {
namespace {
// Copies one key when copy finds it in the stream; otherwise a complete
// stream removes the key.
template <class Copy>
bool CopyOrRemove(const Serialization::IReadDataStream& stream, Serialization::CMemDataObject& data, const char* key,
                  Copy copy)
{
  if (copy())
    return true;
  if (!stream.IsIncremental())
    (void)data.RemoveValue(key);
  return false;
}
} // namespace

bool CVST3StateData::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  (void)m_data.WriteTo(stream);
  return true;
}

bool CVST3StateData::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  const bool hasVersion = CopyOrRemove(stream, m_data, "version", [&] {
    int version = 0;
    return stream.ReadInt("version", version) && m_data.WriteInt("version", version);
  });
  const bool hasBypass = CopyOrRemove(stream, m_data, "bypassed", [&] {
    bool bypassed = false;
    return stream.ReadBool("bypassed", bypassed) && m_data.WriteBool("bypassed", bypassed);
  });
  auto copyBytes = [&](const char* key) {
    return CopyOrRemove(stream, m_data, key, [&] {
      void* bytes = nullptr;
      uint64_t size = 0;
      if (!stream.ReadData(key, bytes, size))
        return false;
      std::unique_ptr<char[]> owned(static_cast<char*>(bytes));
      (void)m_data.WriteData(key, bytes, size);
      return true;
    });
  };
  const bool hasChunk = copyBytes("chunk");
  (void)copyBytes("controllerChunk");
  return (hasVersion && hasBypass && hasChunk) || stream.IsIncremental();
}
} // namespace Korva::Audio::VST3Host
