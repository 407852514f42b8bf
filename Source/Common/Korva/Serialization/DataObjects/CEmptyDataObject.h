#pragma once

#include <Korva/Serialization/Streams/IReadWriteDataStream.h>

namespace Korva::Serialization {

// Stands for a level that is missing from a stream: every read and write
// fails and touches nothing, so a deserializer run on it applies its own rule
// for each missing value while still seeing the stream's flag and context.
class CEmptyDataObject : public virtual IReadWriteDataStream
{
public:
  CEmptyDataObject(bool incremental, const void* context);

  bool IsIncremental() const override;
  bool ReadBool(const char* name, bool& value) const override;
  bool ReadInt(const char* name, int& value) const override;
  bool ReadInt64(const char* name, int64_t& value) const override;
  bool ReadFloat(const char* name, float& value) const override;
  bool ReadDouble(const char* name, double& value) const override;
  bool ReadString(const char* name, char*& value) const override;
  bool ReadData(const char* name, void*& data, int& size) const override;
  bool ReadData(const char* name, void*& data, uint64_t& size) const override;
  bool ReadObject(const char* name, IDeSerialize& object) const override;
  bool ReadData(const char* name, void* const& buffer, uint64_t& size) const override;
  const void* GetContext() const override;

  bool WriteBool(const char* name, const bool& value) override;
  bool WriteInt(const char* name, const int& value) override;
  bool WriteInt64(const char* name, const int64_t& value) override;
  bool WriteFloat(const char* name, const float& value) override;
  bool WriteDouble(const char* name, const double& value) override;
  bool WriteString(const char* name, const char* value) override;
  bool WriteData(const char* name, const void* data, uint64_t size) override;
  bool WriteObject(const char* name, const ISerialize& object) override;

private:
  bool m_incremental;
  const void* m_context;
};

} // namespace Korva::Serialization
