#pragma once

#include <Korva/Core/Text/CCharString.h>
#include <Korva/Serialization/Streams/IReadDataHolder.h>
#include <Korva/Serialization/Streams/IReadDataStream.h>

namespace Korva::Serialization {

// One named value of a read stream seen as a value holder. The stream is
// borrowed and must outlive the attribute. With an empty name, ReadObject
// reads the object from the stream's own level.
class CReadDataStreamAttribute : public virtual IReadDataHolder
{
public:
  CReadDataStreamAttribute(const IReadDataStream& stream, const char* name);
  ~CReadDataStreamAttribute() override;

  bool IsIncremental() const override;
  bool ReadBool(bool& value) const override;
  bool ReadInt(int& value) const override;
  bool ReadInt64(int64_t& value) const override;
  bool ReadFloat(float& value) const override;
  bool ReadDouble(double& value) const override;
  bool ReadString(char*& value) const override;
  bool ReadData(void*& data, int& size) const override;
  bool ReadData(void*& data, uint64_t& size) const override;
  bool ReadObject(IDeSerialize& object) const override;
  const void* GetContext() const override;

private:
  const IReadDataStream& m_stream;
  Core::CCharString m_name;
};

} // namespace Korva::Serialization
