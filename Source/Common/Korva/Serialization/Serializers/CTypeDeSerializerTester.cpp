#include <Korva/Serialization/Serializers/CTypeDeSerializerTester.h>

#include <Korva/Serialization/Streams/IReadDataStream.h>

namespace Korva::Serialization {

bool CTypeDeSerializerTester::DeSerializeFrom(const IReadDataStream& stream)
{
  m_reached = true;
  m_incremental = stream.IsIncremental();
  if (!m_incremental)
    return true;
  m_hasIsNull = stream.ReadBool("isNull", m_isNull);
  char* type = nullptr;
  m_hasType = stream.ReadString("type", type);
  delete[] type;
  return true;
}

} // namespace Korva::Serialization
