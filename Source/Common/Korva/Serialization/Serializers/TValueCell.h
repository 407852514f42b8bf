#pragma once

#include "Korva/Serialization/Serializers/IDeSerialize.h"
#include "Korva/Serialization/Streams/ValueBytes.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace Korva::Serialization {

// One typed value of an in-memory data object: a bool, number, text, byte
// block or nested data object (of type TObject), with its type tag and bytes
// as ValueBytes.h describes them. Reads succeed only for the stored kind: an
// "Int32" does not read as a float or a bool. Comparisons compare the stored
// bytes, so a NaN equals the same NaN and -0.0 differs from 0.0: "equal"
// means "would be saved the same". The cell of the plain data object and of
// the undo snapshots.
template <class TObject>
class TValueCell
{
public:
  using enum ValueBytes::EValueType;

  // Type "None"; a non-zero size makes a zeroed data array of that many bytes.
  explicit TValueCell(uint64_t size = 0, const void* context = nullptr) : m_context(context)
  {
    if (size != 0)
    {
      m_data.reset(new uint8_t[size]());
      m_size = size;
    }
  }
  TValueCell(const TValueCell&) = delete;
  TValueCell& operator=(const TValueCell&) = delete;
  ~TValueCell() = default;

  bool ReadBool(bool& value) const
  {
    uint8_t byte = 0;
    if (!ReadNumber(kTypeBool, byte))
      return false;
    value = byte != 0;
    return true;
  }
  bool ReadInt(int& value) const { return ReadNumber(kTypeInt32, value); }
  bool ReadInt64(int64_t& value) const { return ReadNumber(kTypeInt64, value); }
  bool ReadFloat(float& value) const { return ReadNumber(kTypeFloat32, value); }
  bool ReadDouble(double& value) const { return ReadNumber(kTypeFloat64, value); }
  bool ReadString(char*& value) const
  {
    return m_type == kTypeString && ValueBytes::ReadText(m_data.get(), m_size, value);
  }
  bool ReadData(void*& data, int& size) const
  {
    return m_type == kTypeBytes && ValueBytes::ReadBytes(m_data.get(), m_size, data, size);
  }
  bool ReadData(void*& data, uint64_t& size) const
  {
    return m_type == kTypeBytes && ValueBytes::ReadBytes(m_data.get(), m_size, data, size);
  }
  // Fills a caller's buffer (see IReadDataStream).
  bool ReadData(void* const& buffer, uint64_t& size) const
  {
    return m_type == kTypeBytes && ValueBytes::ReadBytesInto(m_data.get(), m_size, buffer, size);
  }
  bool ReadObject(IDeSerialize& object) const
  {
    return m_type == kTypeObject && m_object != nullptr && object.DeSerializeFrom(*m_object);
  }

  bool WriteBool(const bool& value)
  {
    const uint8_t byte = value ? 1 : 0;
    WriteNumber(kTypeBool, byte);
    return true;
  }
  bool WriteInt(const int& value)
  {
    WriteNumber(kTypeInt32, static_cast<int32_t>(value));
    return true;
  }
  bool WriteInt64(const int64_t& value)
  {
    WriteNumber(kTypeInt64, value);
    return true;
  }
  bool WriteFloat(const float& value)
  {
    WriteNumber(kTypeFloat32, value);
    return true;
  }
  bool WriteDouble(const double& value)
  {
    WriteNumber(kTypeFloat64, value);
    return true;
  }
  // A null text is a value of its own: type "String" without bytes.
  bool WriteString(const char* value)
  {
    SetData(value, value != nullptr ? std::strlen(value) + 1 : 0, kTypeString);
    return true;
  }
  bool WriteData(const void* data, uint64_t size)
  {
    if (data == nullptr && size != 0)
      return false;
    SetData(data, size, kTypeBytes);
    return true;
  }

  bool IsEqual(const bool& value) const
  {
    const uint8_t byte = value ? 1 : 0;
    return IsEqualNumber(kTypeBool, byte);
  }
  bool IsEqual(const int& value) const { return IsEqualNumber(kTypeInt32, static_cast<int32_t>(value)); }
  bool IsEqual(const int64_t& value) const { return IsEqualNumber(kTypeInt64, value); }
  bool IsEqual(const float& value) const { return IsEqualNumber(kTypeFloat32, value); }
  bool IsEqual(const double& value) const { return IsEqualNumber(kTypeFloat64, value); }
  bool IsEqual(const char* value) const
  {
    return m_type == kTypeString && ValueBytes::IsEqualText(m_data.get(), m_size, value);
  }
  bool IsEqual(const void* data, uint64_t size) const
  {
    return m_type == kTypeBytes && ValueBytes::IsEqualBytes(m_data.get(), m_size, data, size);
  }

  // Frees the data (deleting a held object): type "None", size 0.
  void Clear()
  {
    m_data.reset();
    m_object.reset();
    m_size = 0;
    m_type = kTypeNone;
  }

  // Replaces the content: the bytes are copied (data may be null for no
  // bytes). The array is reused when the kind and size stay.
  void SetData(const void* data, uint64_t size, int type)
  {
    if (m_type != type || m_size != size || m_object != nullptr || (size != 0 && m_data == nullptr))
    {
      Clear();
      if (size != 0)
        m_data.reset(new uint8_t[size]());
      m_size = size;
    }
    if (size != 0 && data != nullptr)
      std::memcpy(m_data.get(), data, size);
    m_type = type;
  }
  // Takes over a new[] array of size bytes as the content.
  void AdoptData(uint8_t* data, uint64_t size, int type)
  {
    Clear();
    m_data.reset(data);
    m_size = data != nullptr ? size : 0;
    m_type = type;
  }
  // Holds a nested object (type "Object"); the cell takes it.
  void SetObject(TObject* object)
  {
    Clear();
    m_object.reset(object);
    m_type = kTypeObject;
  }

  int GetType() const { return m_type; }
  uint64_t GetSize() const { return m_size; }
  const uint8_t* GetData() const { return m_data.get(); }
  const TObject* GetObject() const { return m_object.get(); }
  TObject* GetObject() { return m_object.get(); }
  const void* GetContext() const { return m_context; }

  // Same type, same size and the same bytes; two distinct nested objects are
  // never equal here (their holders compare them themselves).
  bool IsSameValue(const TValueCell& other) const
  {
    if (m_type != other.m_type || m_size != other.m_size)
      return false;
    if (m_type == kTypeObject)
      return m_object == nullptr && other.m_object == nullptr;
    if (m_data == nullptr || other.m_data == nullptr)
      return m_data == nullptr && other.m_data == nullptr;
    return std::memcmp(m_data.get(), other.m_data.get(), m_size) == 0;
  }

protected:
  template <class T>
  bool ReadNumber(int type, T& value) const
  {
    return m_type == type && ValueBytes::ReadNumber(m_data.get(), m_size, value);
  }
  template <class T>
  void WriteNumber(int type, const T& value)
  {
    uint8_t bytes[sizeof(T)];
    ValueBytes::EncodeNumber(value, bytes);
    SetData(bytes, sizeof(T), type);
  }
  template <class T>
  bool IsEqualNumber(int type, const T& value) const
  {
    uint8_t bytes[sizeof(T)];
    ValueBytes::EncodeNumber(value, bytes);
    return m_type == type && m_size == sizeof(T) && m_data != nullptr && std::memcmp(m_data.get(), bytes, sizeof(T)) == 0;
  }

  // The holders that build on the cell (the typed form, the binary blob)
  // read these directly.
  int m_type = kTypeNone;
  uint64_t m_size = 0;
  std::unique_ptr<uint8_t[]> m_data;
  std::unique_ptr<TObject> m_object;
  const void* m_context;
};

} // namespace Korva::Serialization
