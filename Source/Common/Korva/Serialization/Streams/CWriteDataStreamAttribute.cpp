/*
 * Turns unnamed writes into writes to a borrowed stream under the one name given at construction,
 * and returns the stream's result unchanged.
 */
#include <Korva/Serialization/Streams/CWriteDataStreamAttribute.h>

#include <Korva/Serialization/Serializers/ISerialize.h>

namespace Korva::Serialization {

CWriteDataStreamAttribute::CWriteDataStreamAttribute(IWriteDataStream& stream, const char* name)
    : m_stream(stream), m_name(name)
{}

CWriteDataStreamAttribute::~CWriteDataStreamAttribute() = default;

bool CWriteDataStreamAttribute::WriteBool(const bool& value)
{
  return m_stream.WriteBool(m_name.GetString(), value);
}
bool CWriteDataStreamAttribute::WriteInt(const int& value)
{
  return m_stream.WriteInt(m_name.GetString(), value);
}
bool CWriteDataStreamAttribute::WriteInt64(const int64_t& value)
{
  return m_stream.WriteInt64(m_name.GetString(), value);
}
bool CWriteDataStreamAttribute::WriteFloat(const float& value)
{
  return m_stream.WriteFloat(m_name.GetString(), value);
}
bool CWriteDataStreamAttribute::WriteDouble(const double& value)
{
  return m_stream.WriteDouble(m_name.GetString(), value);
}
bool CWriteDataStreamAttribute::WriteString(const char* value)
{
  return m_stream.WriteString(m_name.GetString(), value);
}

// Writing again through the same attribute replaces the earlier value, since the name stays the
// same.
bool CWriteDataStreamAttribute::WriteData(const void* data, uint64_t size)
{
  return m_stream.WriteData(m_name.GetString(), data, size);
}

bool CWriteDataStreamAttribute::WriteObject(const ISerialize& object)
{
  // With no name there is no nested level: the object's values land beside those already in the
  // stream and replace any of the same name.
  if (m_name.IsEmpty())
    return object.SerializeTo(m_stream);
  return m_stream.WriteObject(m_name.GetString(), object);
}

} // namespace Korva::Serialization
