#pragma once

#include <Korva/Serialization/IReadWriteDataHolder.h>
#include <Korva/Serialization/ITypeSerializable.h>
#include <Korva/Serialization/IWriteDataStream.h>
#include <Korva/Serialization/ValueBytes.h>

#include <cstdint>
#include <memory>

namespace Korva::Serialization {

class CMemDataObject;

// One typed value of an in-memory data object: a bool, number, text, byte
// block or nested data object, with its type tag. Reads succeed only for the
// stored kind: an "Int32" does not read as a float or a bool.
class CDataBuffer : public virtual IReadWriteDataHolder, public virtual ITypeSerializable
{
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
  // Fills a caller's buffer (see IReadDataStream).
  virtual bool ReadData(void* const& buffer, uint64_t& size) const;

  bool WriteBool(const bool& value) override;
  bool WriteInt(const int& value) override;
  bool WriteInt64(const int64_t& value) override;
  bool WriteFloat(const float& value) override;
  bool WriteDouble(const double& value) override;
  bool WriteString(const char* value) override;
  bool WriteData(const void* data, uint64_t size) override;
  // Writes into the held object when there is one (values the serializer
  // does not write stay), else into a new one. Reports the serializer's
  // result; the object is kept either way.
  bool WriteObject(const ISerialize& object) override;

  virtual bool IsEqual(const bool& value) const;
  virtual bool IsEqual(const int& value) const;
  virtual bool IsEqual(const int64_t& value) const;
  virtual bool IsEqual(const float& value) const;
  virtual bool IsEqual(const double& value) const;
  virtual bool IsEqual(const char* value) const;
  virtual bool IsEqual(const void* data, uint64_t size) const;

  // The typed form: "type" (the type name) and "value".
  bool SerializeTo(IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const IReadDataStream& stream) override;
  const char* GetTypeId() const override;

  // Writes the value into another stream under name as a plain value; a
  // nested object arrives as a nested level of plain values.
  virtual bool WriteTo(IWriteDataStream& stream, const char* name) const;

  // Frees the data (deleting a held object): type "None", size 0.
  void Clear();

  int GetType() const { return m_type; }
  uint64_t GetSize() const { return m_size; }
  const uint8_t* GetData() const { return m_data.get(); }
  const CMemDataObject* GetObject() const { return m_object.get(); }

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
  template <class T>
  bool ReadNumber(int type, T& value) const;
  template <class T>
  void WriteNumber(int type, const T& value);
  template <class T>
  bool IsEqualNumber(int type, const T& value) const;
  void SetBytes(int type, const void* data, uint64_t size);
  bool DeSerializeValue(const IReadDataStream& stream, int type, int previousType, bool typeKnown);

  int m_type = kTypeNone;
  uint64_t m_size = 0;
  std::unique_ptr<uint8_t[]> m_data;
  std::unique_ptr<CMemDataObject> m_object;
  const void* m_context;
};

} // namespace Korva::Serialization
