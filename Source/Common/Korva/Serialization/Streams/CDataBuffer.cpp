#include <Korva/Serialization/Streams/CDataBuffer.h>

#include <Korva/Runtime/CObjectsFactory.h>
#include <Korva/Runtime/TObjectFactory.h>
#include <Korva/Serialization/DataObjects/CMemDataObject.h>
#include <Korva/Serialization/Serializers/IDeSerialize.h>
#include <Korva/Serialization/Streams/IReadDataStream.h>
#include <Korva/Serialization/Streams/ValueBytes.h>

#include <cstring>

namespace Korva::Serialization {
namespace {

using ValueBytes::DecodeNumber;
using ValueBytes::EncodeNumber;
using ValueBytes::LoadLittleEndian64;
using ValueBytes::StoreLittleEndian64;

constexpr const char* kTypeNames[CDataBuffer::kTypeCount] = {
    "None", "Object", "Bool", "Int32", "Float32", "Float64", "String", "Bytes", "Int64",
};

// Byte count of the fixed-size kinds; -1 for the others.
constexpr int FixedSizeOf(int type)
{
  switch (type)
  {
  case CDataBuffer::kTypeNone: return 0;
  case CDataBuffer::kTypeBool: return 1;
  case CDataBuffer::kTypeInt32:
  case CDataBuffer::kTypeFloat32: return 4;
  case CDataBuffer::kTypeFloat64:
  case CDataBuffer::kTypeInt64: return 8;
  default: return -1;
  }
}

constexpr uint64_t kBinaryHeaderSize = 9; // tag and 8-byte length
constexpr uint64_t kEmptyObjectBlobSize = 12;

// A stored text: its characters (no NUL) and one terminating NUL. The bytes
// are not checked for UTF-8: texts are kept as written, whatever they hold.
bool IsStoredText(const uint8_t* data, uint64_t size)
{
  if (size == 0)
    return true; // null string
  return data[size - 1] == 0 && std::memchr(data, 0, size - 1) == nullptr;
}

const bool gRegistered = [] {
  static Runtime::TObjectFactory<CDataBuffer, CDataBuffer> factory;
  return Runtime::RegisterObjectFactory(CDataBuffer::GetClassId(), CDataBuffer::GetInterfaceId(), &factory);
}();

} // namespace

const char* CDataBuffer::GetTypeName(int type)
{
  return type >= 0 && type < kTypeCount ? kTypeNames[type] : nullptr;
}

int CDataBuffer::GetTypeFromName(const char* name)
{
  if (name == nullptr)
    return -1;
  for (int type = 0; type < kTypeCount; ++type)
    if (std::strcmp(name, kTypeNames[type]) == 0)
      return type;
  return -1;
}

const char* CDataBuffer::GetClassId()
{
  return "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}";
}
const char* CDataBuffer::GetInterfaceId()
{
  return GetClassId();
}
const char* CDataBuffer::GetInterfaceName()
{
  return "CDataBuffer";
}
const char* CDataBuffer::GetTypeId() const
{
  return GetClassId();
}

CDataBuffer::CDataBuffer(uint64_t size, const void* context) : Cell(size, context)
{
  (void)gRegistered;
}

CDataBuffer::~CDataBuffer() = default;

bool CDataBuffer::IsIncremental() const
{
  return false;
}
bool CDataBuffer::WriteObject(const ISerialize& object)
{
  if (m_type != kTypeObject || m_object == nullptr)
    SetObject(new CMemDataObject(m_context));
  return object.SerializeTo(*m_object);
}

bool CDataBuffer::WriteTo(IWriteDataStream& stream, const char* name) const
{
  const int fixedSize = FixedSizeOf(m_type);
  if (fixedSize > 0 && (m_size != static_cast<uint64_t>(fixedSize) || m_data == nullptr))
    return false;
  switch (m_type)
  {
  case kTypeBool: return stream.WriteBool(name, m_data[0] != 0);
  case kTypeInt32: return stream.WriteInt(name, DecodeNumber<int32_t>(m_data.get()));
  case kTypeFloat32: return stream.WriteFloat(name, DecodeNumber<float>(m_data.get()));
  case kTypeFloat64: return stream.WriteDouble(name, DecodeNumber<double>(m_data.get()));
  case kTypeInt64: return stream.WriteInt64(name, DecodeNumber<int64_t>(m_data.get()));
  case kTypeString:
    // A null text is a value too: a copy that left it out would lose it.
    return stream.WriteString(name, m_data != nullptr ? reinterpret_cast<const char*>(m_data.get()) : nullptr);
  case kTypeBytes: return stream.WriteData(name, m_data.get(), m_size);
  case kTypeObject: return m_object != nullptr && stream.WriteObject(name, CMemDataObjectWriter(*m_object));
  default: return false;
  }
}

bool CDataBuffer::SerializeTo(IWriteDataStream& stream) const
{
  const bool typeWritten = stream.WriteString("type", GetTypeName(m_type));
  const int fixedSize = FixedSizeOf(m_type);
  if (fixedSize > 0 && (m_size != static_cast<uint64_t>(fixedSize) || m_data == nullptr))
    return false;
  bool valueWritten = true;
  switch (m_type)
  {
  case kTypeObject:
    // The nested object's own typed form: a level it could not write (too
    // deep for the stream, say) is a failed save.
    if (m_object != nullptr)
      valueWritten = stream.WriteObject("value", *m_object);
    break;
  case kTypeBool: valueWritten = stream.WriteBool("value", m_data[0] != 0); break;
  case kTypeInt32: valueWritten = stream.WriteInt("value", DecodeNumber<int32_t>(m_data.get())); break;
  case kTypeFloat32: valueWritten = stream.WriteFloat("value", DecodeNumber<float>(m_data.get())); break;
  case kTypeFloat64: valueWritten = stream.WriteDouble("value", DecodeNumber<double>(m_data.get())); break;
  case kTypeInt64: valueWritten = stream.WriteInt64("value", DecodeNumber<int64_t>(m_data.get())); break;
  case kTypeString:
    // A null text has no "value", so that it reads back null, not empty.
    if (m_data != nullptr)
      valueWritten = stream.WriteString("value", reinterpret_cast<const char*>(m_data.get()));
    break;
  case kTypeBytes: valueWritten = stream.WriteData("value", m_data.get(), m_size); break;
  default: break;
  }
  return typeWritten && valueWritten;
}

bool CDataBuffer::DeSerializeFrom(const IReadDataStream& stream)
{
  const bool incremental = stream.IsIncremental();
  char* typeName = nullptr;
  const bool typeRead = stream.ReadString("type", typeName);
  const int readType = typeRead ? GetTypeFromName(typeName) : -1;
  delete[] typeName;
  if (readType < 0 && !incremental)
    return false;
  const bool typeKnown = readType >= 0;
  return DeSerializeValue(stream, typeKnown ? readType : m_type, m_type, typeKnown);
}

// Reads "value" as the given kind. A failed read keeps the current value only
// in an incremental stream whose value already has that kind.
bool CDataBuffer::DeSerializeValue(const IReadDataStream& stream, int type, int previousType, bool typeKnown)
{
  const bool provisional = typeKnown;
  const bool keepOnFailure = stream.IsIncremental() && previousType == type;
  switch (type)
  {
  case kTypeNone: Clear(); return true;
  case kTypeBool:
  {
    bool value = false;
    const bool read = stream.ReadBool("value", value);
    if (read)
      WriteBool(value);
    else if (!keepOnFailure)
      Clear();
    return read;
  }
  case kTypeInt32:
  case kTypeFloat32:
  case kTypeFloat64:
  case kTypeInt64:
  {
    bool read = false;
    if (type == kTypeInt32)
    {
      int value = 0;
      if ((read = stream.ReadInt("value", value)))
        WriteInt(value);
    }
    else if (type == kTypeFloat32)
    {
      float value = 0;
      if ((read = stream.ReadFloat("value", value)))
        WriteFloat(value);
    }
    else if (type == kTypeFloat64)
    {
      double value = 0;
      if ((read = stream.ReadDouble("value", value)))
        WriteDouble(value);
    }
    else
    {
      int64_t value = 0;
      if ((read = stream.ReadInt64("value", value)))
        WriteInt64(value);
    }
    if (!read && !keepOnFailure)
      Clear();
    return read;
  }
  case kTypeObject:
  {
    if (m_type != kTypeObject || m_object == nullptr)
      SetObject(new CMemDataObject(m_context));
    if (stream.ReadObject("value", *m_object))
      return provisional;
    if (keepOnFailure)
      return provisional;
    Clear();
    return false;
  }
  case kTypeString:
  {
    char* text = nullptr;
    if (stream.ReadString("value", text))
    {
      WriteString(text);
      delete[] text;
      return provisional;
    }
    if (keepOnFailure)
      return provisional;
    // A text without "value" is the null text.
    WriteString(nullptr);
    return provisional;
  }
  case kTypeBytes:
  {
    void* data = nullptr;
    int size = 0;
    if (stream.ReadData("value", data, size))
    {
      if (size < 0 || (data == nullptr && size != 0))
        size = 0;
      AdoptData(static_cast<uint8_t*>(data), static_cast<uint64_t>(size), kTypeBytes);
      return provisional;
    }
    if (keepOnFailure)
      return provisional;
    Clear();
    return false;
  }
  default: Clear(); return false;
  }
}

uint64_t CDataBuffer::GetBinarySize() const
{
  if (m_type == kTypeObject)
    return 1 + (m_object != nullptr ? m_object->GetBinarySize() : kEmptyObjectBlobSize);
  return kBinaryHeaderSize + m_size;
}

bool CDataBuffer::WriteBinary(void* buffer, uint64_t& written) const
{
  return WriteBinary(static_cast<uint8_t*>(buffer), written, 0);
}

bool CDataBuffer::WriteBinary(uint8_t* out, uint64_t& written, int depth) const
{
  out[0] = static_cast<uint8_t>(m_type);
  if (m_type == kTypeObject)
  {
    // The same limit as the reader's, so that no blob is written that
    // cannot be read back.
    if (depth >= CMemDataObject::kMaxNestingDepth)
    {
      written = 1;
      return false;
    }
    // An object cell always carries a blob, an empty one when it holds no
    // object, so that every blob written reads back.
    uint64_t nested = 0;
    bool ok = true;
    if (m_object != nullptr)
      ok = m_object->WriteBinary(out + 1, nested, depth + 1);
    else
      ok = CMemDataObject().WriteBinary(out + 1, nested, depth + 1);
    written = 1 + nested;
    return ok;
  }
  StoreLittleEndian64(out + 1, m_size);
  if (m_size != 0)
    std::memcpy(out + kBinaryHeaderSize, m_data.get(), m_size);
  written = kBinaryHeaderSize + m_size;
  return true;
}

bool CDataBuffer::ReadBinary(const void* bytes, uint64_t& size)
{
  return ReadBinary(static_cast<const uint8_t*>(bytes), size, 0);
}

bool CDataBuffer::ReadBinary(const uint8_t* bytes, uint64_t& size, int depth)
{
  Clear();
  const uint64_t available = size;
  size = 0;
  if (bytes == nullptr || available < 1 || bytes[0] >= kTypeCount)
    return false;
  const int type = bytes[0];
  if (type == kTypeObject)
  {
    if (depth >= CMemDataObject::kMaxNestingDepth)
      return false;
    SetObject(new CMemDataObject(nullptr));
    uint64_t nested = available - 1;
    if (!m_object->ReadBinary(bytes + 1, nested, depth + 1))
      return false;
    size = 1 + nested;
    return true;
  }
  if (available < kBinaryHeaderSize)
    return false;
  const uint64_t length = LoadLittleEndian64(bytes + 1);
  if (length > available - kBinaryHeaderSize)
    return false;
  const uint8_t* data = bytes + kBinaryHeaderSize;
  const int fixedSize = FixedSizeOf(type);
  if (fixedSize >= 0 && length != static_cast<uint64_t>(fixedSize))
    return false;
  if (type == kTypeString && !IsStoredText(data, length))
    return false;
  SetData(data, length, type);
  size = kBinaryHeaderSize + length;
  return true;
}

} // namespace Korva::Serialization
