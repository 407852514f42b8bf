#include "Korva/Audio/VSTHost/CVSTStateData.h"

#include "Korva/Serialization/IReadDataStream.h"

#include <memory>
#include <string>

namespace Korva::Audio::VSTHost {

namespace {

// Parameter keys are read while they follow each other; a record names at
// most this many (a hostile one cannot make the reader loop for ever).
constexpr int kMaxParameterKeys = 1 << 20;

// Copies one key when copy (which reads it from the stream and writes it
// into the data) finds it; otherwise a complete stream removes the key.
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

template <class T, class Read, class Write>
bool CopyKey(const Serialization::IReadDataStream& stream, Serialization::CMemDataObject& data, const char* key,
             Read read, Write write)
{
  return CopyOrRemove(stream, data, key, [&] {
    T value{};
    if (!(stream.*read)(key, value))
      return false;
    (void)(data.*write)(key, value);
    return true;
  });
}

bool CopyBytes(const Serialization::IReadDataStream& stream, Serialization::CMemDataObject& data, const char* key)
{
  return CopyOrRemove(stream, data, key, [&] {
    void* bytes = nullptr;
    uint64_t size = 0;
    if (!stream.ReadData(key, bytes, size))
      return false;
    std::unique_ptr<char[]> owned(static_cast<char*>(bytes));
    (void)data.WriteData(key, bytes, size);
    return true;
  });
}

bool CopyText(const Serialization::IReadDataStream& stream, Serialization::CMemDataObject& data, const char* key)
{
  return CopyOrRemove(stream, data, key, [&] {
    char* text = nullptr;
    if (!stream.ReadString(key, text))
      return false;
    std::unique_ptr<char[]> owned(text);
    (void)data.WriteString(key, text != nullptr ? text : "");
    return true;
  });
}

} // namespace

bool CVSTStateData::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  (void)m_data.WriteTo(stream);
  return true;
}

bool CVSTStateData::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  using Stream = Serialization::IReadDataStream;
  using Data = Serialization::CMemDataObject;
  int storedVersion = 2;
  (void)m_data.ReadInt("version", storedVersion);
  const bool hasVersion = CopyKey<int>(stream, m_data, "version", &Stream::ReadInt, &Data::WriteInt);
  int version = storedVersion;
  (void)m_data.ReadInt("version", version);
  bool complete = hasVersion;
  complete = CopyKey<bool>(stream, m_data, "bypassed", &Stream::ReadBool, &Data::WriteBool) && complete;
  complete = CopyKey<int>(stream, m_data, "uniqueID", &Stream::ReadInt, &Data::WriteInt) && complete;
  const bool hasChunk = CopyBytes(stream, m_data, "chunk");
  if (version > 1)
  {
    complete = CopyKey<int>(stream, m_data, "programNumber", &Stream::ReadInt, &Data::WriteInt) && complete;
    complete = CopyText(stream, m_data, "programName") && complete;
  }
  if (!hasChunk)
    for (int i = 0; i < kMaxParameterKeys; ++i)
      if (!CopyKey<double>(stream, m_data, ("p" + std::to_string(i)).c_str(), &Stream::ReadDouble, &Data::WriteDouble))
        break;
  return complete || stream.IsIncremental();
}

} // namespace Korva::Audio::VSTHost
