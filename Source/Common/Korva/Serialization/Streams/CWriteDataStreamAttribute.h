#pragma once

#include <Korva/Core/Text/CCharString.h>
#include <Korva/Serialization/Streams/IWriteDataHolder.h>
#include <Korva/Serialization/Streams/IWriteDataStream.h>

namespace Korva::Serialization {

// One named value of a write stream seen as a value holder. The stream is
// borrowed and must outlive the attribute. With an empty name, WriteObject
// writes the object into the stream's own level.
class CWriteDataStreamAttribute : public virtual IWriteDataHolder
{
public:
  CWriteDataStreamAttribute(IWriteDataStream& stream, const char* name);
  ~CWriteDataStreamAttribute() override;

  bool WriteBool(const bool& value) override;
  bool WriteInt(const int& value) override;
  bool WriteInt64(const int64_t& value) override;
  bool WriteFloat(const float& value) override;
  bool WriteDouble(const double& value) override;
  bool WriteString(const char* value) override;
  bool WriteData(const void* data, uint64_t size) override;
  bool WriteObject(const ISerialize& object) override;

private:
  IWriteDataStream& m_stream;
  Core::CCharString m_name;
};

} // namespace Korva::Serialization
