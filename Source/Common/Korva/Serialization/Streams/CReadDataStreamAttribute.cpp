/*
 * Turns unnamed reads into reads of a borrowed stream under the one name given at construction, so
 * results, failures and the ownership of returned arrays follow the stream's rules.
 */
#include <Korva/Serialization/Streams/CReadDataStreamAttribute.h>

#include <Korva/Serialization/Serializers/IDeSerialize.h>

namespace Korva::Serialization {

CReadDataStreamAttribute::CReadDataStreamAttribute(const IReadDataStream& stream, const char* name)
    : m_stream(stream), m_name(name)
{}

CReadDataStreamAttribute::~CReadDataStreamAttribute() = default;

bool CReadDataStreamAttribute::IsIncremental() const
{
  return m_stream.IsIncremental();
}
bool CReadDataStreamAttribute::ReadBool(bool& value) const
{
  return m_stream.ReadBool(m_name.GetString(), value);
}
bool CReadDataStreamAttribute::ReadInt(int& value) const
{
  return m_stream.ReadInt(m_name.GetString(), value);
}
bool CReadDataStreamAttribute::ReadInt64(int64_t& value) const
{
  return m_stream.ReadInt64(m_name.GetString(), value);
}
bool CReadDataStreamAttribute::ReadFloat(float& value) const
{
  return m_stream.ReadFloat(m_name.GetString(), value);
}
bool CReadDataStreamAttribute::ReadDouble(double& value) const
{
  return m_stream.ReadDouble(m_name.GetString(), value);
}
bool CReadDataStreamAttribute::ReadString(char*& value) const
{
  return m_stream.ReadString(m_name.GetString(), value);
}

// The int size selects the stream's narrowing form, which fails when the byte count does not fit.
bool CReadDataStreamAttribute::ReadData(void*& data, int& size) const
{
  return m_stream.ReadData(m_name.GetString(), data, size);
}

// data is a plain void* variable here, so the call picks the stream's allocating form, not the one
// that fills a caller's buffer.
bool CReadDataStreamAttribute::ReadData(void*& data, uint64_t& size) const
{
  return m_stream.ReadData(m_name.GetString(), data, size);
}

bool CReadDataStreamAttribute::ReadObject(IDeSerialize& object) const
{
  // No nested level is opened for an empty name, so the result is the object's own.
  if (m_name.IsEmpty())
    return object.DeSerializeFrom(m_stream);
  return m_stream.ReadObject(m_name.GetString(), object);
}

const void* CReadDataStreamAttribute::GetContext() const
{
  return m_stream.GetContext();
}

} // namespace Korva::Serialization
