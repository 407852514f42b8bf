#pragma once

#include <Korva/Serialization/Streams/IReadWriteDataHolder.h>
#include <Korva/Serialization/Serializers/ITypeSerializable.h>
#include <Korva/Serialization/Serializers/TValueCell.h>
#include <Korva/Serialization/Streams/IWriteDataStream.h>
#include <Korva/Serialization/Streams/ValueBytes.h>

#include <cstdint>
#include <memory>

namespace Korva::Serialization {

class CMemDataObject;

// One typed value of an in-memory data object (the value cell, TValueCell)
// behind the holder interfaces, with its typed text form and binary form.
class CDataBuffer : public virtual IReadWriteDataHolder,
                    public virtual ITypeSerializable,
                    protected TValueCell<CMemDataObject>
{
  using Cell = TValueCell<CMemDataObject>;

public:
  // Type tags; the names are the texts of the typed text form.
  using EType = ValueBytes::EValueType;
  using enum ValueBytes::EValueType;
  static constexpr int kTypeCount = ValueBytes::kValueTypeCount;

  // "None", "Object", "Bool", ... ; null for an unknown tag.
  static const char* GetTypeName(int type);
  // The tag of a type name, or -1.
  static int GetTypeFromName(const char* name);

  // The class is registered under this id as its class and interface id.
  static const char* GetClassId();
  static const char* GetInterfaceId();
  static const char* GetInterfaceName();

  // Type "None"; a non-zero size makes a data array of that many bytes.
  explicit CDataBuffer(uint64_t size = 0, const void* context = nullptr);
  CDataBuffer(const CDataBuffer&) = delete;
  CDataBuffer& operator=(const CDataBuffer&) = delete;
  ~CDataBuffer() override;

  bool IsIncremental() const override;
  bool ReadBool(bool& value) const override { return Cell::ReadBool(value); }
  bool ReadInt(int& value) const override { return Cell::ReadInt(value); }
  bool ReadInt64(int64_t& value) const override { return Cell::ReadInt64(value); }
  bool ReadFloat(float& value) const override { return Cell::ReadFloat(value); }
  bool ReadDouble(double& value) const override { return Cell::ReadDouble(value); }
  bool ReadString(char*& value) const override { return Cell::ReadString(value); }
  bool ReadData(void*& data, int& size) const override { return Cell::ReadData(data, size); }
  bool ReadData(void*& data, uint64_t& size) const override { return Cell::ReadData(data, size); }
  bool ReadObject(IDeSerialize& object) const override { return Cell::ReadObject(object); }
  const void* GetContext() const override { return Cell::GetContext(); }
  // Fills a caller's buffer (see IReadDataStream).
  virtual bool ReadData(void* const& buffer, uint64_t& size) const { return Cell::ReadData(buffer, size); }

  bool WriteBool(const bool& value) override { return Cell::WriteBool(value); }
  bool WriteInt(const int& value) override { return Cell::WriteInt(value); }
  bool WriteInt64(const int64_t& value) override { return Cell::WriteInt64(value); }
  bool WriteFloat(const float& value) override { return Cell::WriteFloat(value); }
  bool WriteDouble(const double& value) override { return Cell::WriteDouble(value); }
  bool WriteString(const char* value) override { return Cell::WriteString(value); }
  bool WriteData(const void* data, uint64_t size) override { return Cell::WriteData(data, size); }
  // Writes into the held object when there is one (values the serializer
  // does not write stay), else into a new one. Reports the serializer's
  // result; the object is kept either way.
  bool WriteObject(const ISerialize& object) override;

  // Compare the stored bytes (see TValueCell).
  virtual bool IsEqual(const bool& value) const { return Cell::IsEqual(value); }
  virtual bool IsEqual(const int& value) const { return Cell::IsEqual(value); }
  virtual bool IsEqual(const int64_t& value) const { return Cell::IsEqual(value); }
  virtual bool IsEqual(const float& value) const { return Cell::IsEqual(value); }
  virtual bool IsEqual(const double& value) const { return Cell::IsEqual(value); }
  virtual bool IsEqual(const char* value) const { return Cell::IsEqual(value); }
  virtual bool IsEqual(const void* data, uint64_t size) const { return Cell::IsEqual(data, size); }

  // The typed form: "type" (the type name) and "value".
  bool SerializeTo(IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const IReadDataStream& stream) override;
  const char* GetTypeId() const override;

  // Writes the value into another stream under name as a plain value; a
  // nested object arrives as a nested level of plain values.
  virtual bool WriteTo(IWriteDataStream& stream, const char* name) const;

  // Frees the data (deleting a held object): type "None", size 0.
  using Cell::Clear;

  using Cell::GetData;
  using Cell::GetSize;
  using Cell::GetType;
  const CMemDataObject* GetObject() const { return Cell::GetObject(); }

  // Binary form: the tag byte, then the nested blob for an object, else an
  // 8-byte little-endian length and the data.
  uint64_t GetBinarySize() const;
  // Writes GetBinarySize bytes; written becomes that count.
  bool WriteBinary(void* buffer, uint64_t& written) const;
  // Replaces the value from at most size bytes; size becomes the count
  // consumed (0 on failure). Fails on a truncated or inconsistent value.
  bool ReadBinary(const void* bytes, uint64_t& size);

private:
  friend class CMemDataObject;

  bool ReadBinary(const uint8_t* bytes, uint64_t& size, int depth);
  bool WriteBinary(uint8_t* out, uint64_t& written, int depth) const;
  bool DeSerializeValue(const IReadDataStream& stream, int type, int previousType, bool typeKnown);
};

} // namespace Korva::Serialization
