/*
 * Copies a plug-in's stored keys from a stream into m_data and writes them out again without
 * interpreting them. DeSerializeFrom decides whether old keys go, then ReadKeys of the derived
 * format picks its keys through the typed copy helpers.
 */
#include "Korva/Audio/PluginHost/Values/CPluginStateRecord.h"

#include "Korva/Serialization/Streams/IReadDataStream.h"

#include <cstdint>
#include <memory>

namespace Korva::Audio::PluginHost {

namespace {

template <class T, class Read, class Write>
bool CopyKey(const Serialization::IReadDataStream& stream, Serialization::CMemDataObject& data, const char* key,
             Read read, Write write)
{
  T value{};
  // A key that is absent or unreadable leaves the record untouched, so an incremental read keeps
  // the earlier value.
  if (!(stream.*read)(key, value))
    return false;
  (void)(data.*write)(key, value);
  return true;
}

using Stream = Serialization::IReadDataStream;
using Data = Serialization::CMemDataObject;

} // namespace

bool CPluginStateRecord::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  (void)m_data.WriteTo(stream);
  return true;
}

bool CPluginStateRecord::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  // Clearing has to precede ReadKeys, which would otherwise lose what it just copied.
  if (!stream.IsIncremental())
    m_data.Clear();
  return ReadKeys(stream) || stream.IsIncremental();
}

bool CPluginStateRecord::CopyInt(const Serialization::IReadDataStream& stream, const char* key)
{
  return CopyKey<int>(stream, m_data, key, &Stream::ReadInt, &Data::WriteInt);
}

bool CPluginStateRecord::CopyBool(const Serialization::IReadDataStream& stream, const char* key)
{
  return CopyKey<bool>(stream, m_data, key, &Stream::ReadBool, &Data::WriteBool);
}

bool CPluginStateRecord::CopyDouble(const Serialization::IReadDataStream& stream, const char* key)
{
  return CopyKey<double>(stream, m_data, key, &Stream::ReadDouble, &Data::WriteDouble);
}

bool CPluginStateRecord::CopyBytes(const Serialization::IReadDataStream& stream, const char* key)
{
  void* bytes = nullptr;
  uint64_t size = 0;
  if (!stream.ReadData(key, bytes, size))
    return false;
  // The stream hands over an array the caller must free. The owner lives to the end of the
  // function, so the bytes are still valid while WriteData takes them.
  std::unique_ptr<char[]> owned(static_cast<char*>(bytes));
  (void)m_data.WriteData(key, bytes, size);
  return true;
}

bool CPluginStateRecord::CopyText(const Serialization::IReadDataStream& stream, const char* key)
{
  char* text = nullptr;
  if (!stream.ReadString(key, text))
    return false;
  // Takes over the array as CopyBytes does; a key present with null text is stored as an empty
  // string and still counts as found.
  std::unique_ptr<char[]> owned(text);
  (void)m_data.WriteString(key, text != nullptr ? text : "");
  return true;
}

} // namespace Korva::Audio::PluginHost
