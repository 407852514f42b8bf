/*
 * Holds one snapshot value as a tag with either a byte array or a nested object. A successful
 * write frees the old content and stores the encoded value with its tag; reads and comparisons
 * check the tag before the bytes, so a value of another type fails instead of being converted. A
 * nested write fills a child level against the object in an earlier buffer and reports whether it
 * came out unchanged, so that the caller can keep the earlier buffer instead.
 */
#include "Korva/Serialization/CIncrementalDataBuffer.h"

#include "Korva/Serialization/CIncrementalMemDataObject.h"
#include "Korva/Serialization/IDeSerialize.h"
#include "Korva/Serialization/ISerialize.h"
#include "Korva/Serialization/ValueBytes.h"

#include <cstring>

namespace Korva::Serialization {
// A non-zero size gives zeroed bytes but leaves the tag at none, so typed reads fail until a write
// sets one.
CIncrementalDataBuffer::CIncrementalDataBuffer(uint64_t size, const void* context) : m_context(context)
{
  if (size != 0)
  {
    m_data = std::make_unique<uint8_t[]>(size);
    m_size = size;
  }
}

// Defined here because unique_ptr needs the complete nested type to delete it, and the header only
// forward-declares that type.
CIncrementalDataBuffer::~CIncrementalDataBuffer() = default;

void CIncrementalDataBuffer::Free()
{
  m_data.reset();
  m_object.reset();
  m_size = 0;
  m_tag = kTypeNone;
}

// With null data and a non-zero size the new array stays zeroed. data must not point into this
// buffer, because the old bytes are freed before the copy.
void CIncrementalDataBuffer::SetData(const void* data, uint64_t size, int tag)
{
  Free();
  if (size != 0)
  {
    m_data = std::make_unique<uint8_t[]>(size);
    if (data != nullptr)
      std::memcpy(m_data.get(), data, size);
  }
  m_size = size;
  m_tag = tag;
}

template <class V>
void CIncrementalDataBuffer::SetNumber(const V& value, int tag)
{
  uint8_t bytes[sizeof(V)];
  ValueBytes::EncodeNumber(value, bytes);
  SetData(bytes, sizeof(V), tag);
}

void CIncrementalDataBuffer::SetObject(CIncrementalMemDataObject* object)
{
  Free();
  m_object.reset(object);
  m_tag = kTypeObject;
  // This is the size of a pointer, 8 on a 64-bit platform, and not a measure of the nested
  // content.
  m_size = object != nullptr ? sizeof(object) : 0;
}

template <class V>
bool CIncrementalDataBuffer::ReadPlain(int tag, V& value) const
{
  return m_tag == tag && ValueBytes::ReadNumber(m_data.get(), m_size, value);
}

template <class V>
bool CIncrementalDataBuffer::IsEqualPlain(int tag, const V& value) const
{
  // A floating-point NaN never equals itself, so writing NaN again counts as a change.
  V stored{};
  return ReadPlain(tag, stored) && stored == value;
}

bool CIncrementalDataBuffer::ReadBool(bool& value) const
{
  // Read as a number first, so that any non-zero byte gives true.
  uint8_t byte = 0;
  if (!ReadPlain(kTypeBool, byte))
    return false;
  value = byte != 0;
  return true;
}

bool CIncrementalDataBuffer::ReadInt(int& value) const
{
  return ReadPlain(kTypeInt32, value);
}
bool CIncrementalDataBuffer::ReadInt64(int64_t& value) const
{
  return ReadPlain(kTypeInt64, value);
}
bool CIncrementalDataBuffer::ReadFloat(float& value) const
{
  return ReadPlain(kTypeFloat32, value);
}
bool CIncrementalDataBuffer::ReadDouble(double& value) const
{
  return ReadPlain(kTypeFloat64, value);
}

bool CIncrementalDataBuffer::ReadString(char*& value) const
{
  return m_tag == kTypeString && ValueBytes::ReadText(m_data.get(), m_size, value);
}

bool CIncrementalDataBuffer::ReadData(void*& data, int& size) const
{
  return m_tag == kTypeBytes && ValueBytes::ReadBytes(m_data.get(), m_size, data, size);
}

bool CIncrementalDataBuffer::ReadData(void*& data, uint64_t& size) const
{
  return m_tag == kTypeBytes && ValueBytes::ReadBytes(m_data.get(), m_size, data, size);
}

bool CIncrementalDataBuffer::ReadData(void* const& buffer, uint64_t& size) const
{
  return m_tag == kTypeBytes && ValueBytes::ReadBytesInto(m_data.get(), m_size, buffer, size);
}

bool CIncrementalDataBuffer::ReadObject(IDeSerialize& object) const
{
  if (m_tag != kTypeObject || !m_object)
    return false;
  return object.DeSerializeFrom(*m_object);
}

bool CIncrementalDataBuffer::WriteBool(const bool& value)
{
  const uint8_t byte = value ? 1 : 0;
  SetData(&byte, 1, kTypeBool);
  return true;
}

bool CIncrementalDataBuffer::WriteInt(const int& value)
{
  SetNumber(value, kTypeInt32);
  return true;
}

bool CIncrementalDataBuffer::WriteInt64(const int64_t& value)
{
  SetNumber(value, kTypeInt64);
  return true;
}

bool CIncrementalDataBuffer::WriteFloat(const float& value)
{
  SetNumber(value, kTypeFloat32);
  return true;
}

bool CIncrementalDataBuffer::WriteDouble(const double& value)
{
  SetNumber(value, kTypeFloat64);
  return true;
}

bool CIncrementalDataBuffer::WriteString(const char* value)
{
  // Null is stored as zero bytes and an empty text as one, its terminator, so the two stay
  // distinct; "abc" takes 4 bytes.
  if (value == nullptr)
    SetData(nullptr, 0, kTypeString);
  else
    SetData(value, std::strlen(value) + 1, kTypeString);
  return true;
}

bool CIncrementalDataBuffer::WriteData(const void* data, uint64_t size)
{
  // Tested before SetData, so a refused call keeps the old value.
  if (data == nullptr && size != 0)
    return false;
  SetData(data, size, kTypeBytes);
  return true;
}

bool CIncrementalDataBuffer::WriteObject(const ISerialize& serializer, const CIncrementalDataBuffer* previous,
                                         bool& unchanged)
{
  Free();
  // Only an earlier nested object can serve as the reference; without one the child counts as
  // changed from the start.
  const CIncrementalMemDataObject* reference =
      previous != nullptr && previous->m_tag == kTypeObject ? previous->m_object.get() : nullptr;
  auto* nested = new CIncrementalMemDataObject(reference, false, m_context);
  // The buffer owns the child before it is filled, so the child is freed even if the serializer
  // throws.
  SetObject(nested);
  const bool written = serializer.SerializeTo(*nested);
  unchanged = nested->IsUnchanged();
  if (!unchanged) // an unchanged level is dropped for the previous one
    nested->Compact();
  return written;
}

bool CIncrementalDataBuffer::IsEqual(const bool& value) const
{
  bool stored = false;
  return ReadBool(stored) && stored == value;
}

bool CIncrementalDataBuffer::IsEqual(const int& value) const
{
  return IsEqualPlain(kTypeInt32, value);
}
bool CIncrementalDataBuffer::IsEqual(const int64_t& value) const
{
  return IsEqualPlain(kTypeInt64, value);
}
bool CIncrementalDataBuffer::IsEqual(const float& value) const
{
  return IsEqualPlain(kTypeFloat32, value);
}
bool CIncrementalDataBuffer::IsEqual(const double& value) const
{
  return IsEqualPlain(kTypeFloat64, value);
}

bool CIncrementalDataBuffer::IsEqual(const char* value) const
{
  return m_tag == kTypeString && ValueBytes::IsEqualText(m_data.get(), m_size, value);
}

bool CIncrementalDataBuffer::IsEqual(const void* data, uint64_t size) const
{
  return m_tag == kTypeBytes && ValueBytes::IsEqualBytes(m_data.get(), m_size, data, size);
}

bool CIncrementalDataBuffer::IsEqual(const CIncrementalDataBuffer& other) const
{
  if (m_tag != other.m_tag || m_size != other.m_size)
    return false;
  // A buffer that holds an object does not even equal itself here, so ComputeDelta compares the
  // entry pointers first.
  if (m_tag == kTypeObject)
    return m_object == nullptr && other.m_object == nullptr;
  // Zero-size values have no array; this keeps null pointers out of memcmp.
  if (!m_data || !other.m_data)
    return !m_data && !other.m_data;
  return std::memcmp(m_data.get(), other.m_data.get(), m_size) == 0;
}
} // namespace Korva::Serialization
