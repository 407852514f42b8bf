#include "Korva/Serialization/CIncrementalDataBuffer.h"

#include "Korva/Serialization/CIncrementalMemDataObject.h"
#include "Korva/Serialization/IDeSerialize.h"
#include "Korva/Serialization/ISerialize.h"

#include <climits>
#include <cstring>

namespace Korva::Serialization
{
CIncrementalDataBuffer::CIncrementalDataBuffer(uint64_t size, const void* context) : m_context(context)
{
    if (size != 0)
    {
        m_data = std::make_unique<uint8_t[]>(size);
        m_size = size;
    }
}

CIncrementalDataBuffer::~CIncrementalDataBuffer() = default;

void CIncrementalDataBuffer::Free()
{
    m_data.reset();
    m_object.reset();
    m_size = 0;
    m_tag = kNone;
}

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

void CIncrementalDataBuffer::SetObject(CIncrementalMemDataObject* object)
{
    Free();
    m_object.reset(object);
    m_tag = kObject;
    m_size = object != nullptr ? sizeof(object) : 0;
}

template <class V>
bool CIncrementalDataBuffer::ReadPlain(int tag, V& value) const
{
    if (m_tag != tag || m_size != sizeof(V) || !m_data)
        return false;
    std::memcpy(&value, m_data.get(), sizeof(V));
    return true;
}

template <class V>
bool CIncrementalDataBuffer::IsEqualPlain(int tag, const V& value) const
{
    V stored{};
    return ReadPlain(tag, stored) && stored == value;
}

bool CIncrementalDataBuffer::ReadBool(bool& value) const
{
    uint8_t byte = 0;
    if (!ReadPlain(kBool, byte))
        return false;
    value = byte != 0;
    return true;
}

bool CIncrementalDataBuffer::ReadInt(int& value) const { return ReadPlain(kInt32, value); }
bool CIncrementalDataBuffer::ReadInt64(int64_t& value) const { return ReadPlain(kInt64, value); }
bool CIncrementalDataBuffer::ReadFloat(float& value) const { return ReadPlain(kFloat32, value); }
bool CIncrementalDataBuffer::ReadDouble(double& value) const { return ReadPlain(kFloat64, value); }

bool CIncrementalDataBuffer::ReadString(char*& value) const
{
    if (m_tag != kString)
        return false;
    if (m_size == 0 || !m_data)
    {
        value = nullptr;
        return true;
    }
    char* copy = new char[m_size];
    std::memcpy(copy, m_data.get(), m_size);
    copy[m_size - 1] = '\0';
    value = copy;
    return true;
}

bool CIncrementalDataBuffer::ReadData(void*& data, int& size) const
{
    if (m_tag != kBytes || m_size > static_cast<uint64_t>(INT_MAX))
        return false;
    uint64_t wide = 0;
    if (!ReadData(data, wide))
        return false;
    size = static_cast<int>(wide);
    return true;
}

bool CIncrementalDataBuffer::ReadData(void*& data, uint64_t& size) const
{
    if (m_tag != kBytes)
        return false;
    if (m_size == 0 || !m_data)
    {
        data = nullptr;
        size = 0;
        return true;
    }
    auto* copy = new uint8_t[m_size];
    std::memcpy(copy, m_data.get(), m_size);
    data = copy;
    size = m_size;
    return true;
}

bool CIncrementalDataBuffer::ReadData(void* const& buffer, uint64_t& size) const
{
    if (m_tag != kBytes)
        return false;
    if (buffer == nullptr)
    {
        size = m_size;
        return true;
    }
    if (size < m_size)
    {
        size = m_size;
        return false;
    }
    if (m_size != 0)
        std::memcpy(buffer, m_data.get(), m_size);
    size = m_size;
    return true;
}

bool CIncrementalDataBuffer::ReadObject(IDeSerialize& object) const
{
    if (m_tag != kObject || !m_object)
        return false;
    return object.DeSerializeFrom(*m_object);
}

bool CIncrementalDataBuffer::WriteBool(const bool& value)
{
    const uint8_t byte = value ? 1 : 0;
    SetData(&byte, 1, kBool);
    return true;
}

bool CIncrementalDataBuffer::WriteInt(const int& value)
{
    SetData(&value, sizeof(value), kInt32);
    return true;
}

bool CIncrementalDataBuffer::WriteInt64(const int64_t& value)
{
    SetData(&value, sizeof(value), kInt64);
    return true;
}

bool CIncrementalDataBuffer::WriteFloat(const float& value)
{
    SetData(&value, sizeof(value), kFloat32);
    return true;
}

bool CIncrementalDataBuffer::WriteDouble(const double& value)
{
    SetData(&value, sizeof(value), kFloat64);
    return true;
}

bool CIncrementalDataBuffer::WriteString(const char* value)
{
    if (value == nullptr)
        SetData(nullptr, 0, kString);
    else
        SetData(value, std::strlen(value) + 1, kString);
    return true;
}

bool CIncrementalDataBuffer::WriteData(const void* data, uint64_t size)
{
    if (data == nullptr && size != 0)
        return false;
    SetData(data, size, kBytes);
    return true;
}

bool CIncrementalDataBuffer::WriteObject(const ISerialize& serializer, const CIncrementalDataBuffer* previous,
                                         bool& unchanged)
{
    Free();
    const CIncrementalMemDataObject* reference =
        previous != nullptr && previous->m_tag == kObject ? previous->m_object.get() : nullptr;
    auto* nested = new CIncrementalMemDataObject(reference, false, m_context);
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

bool CIncrementalDataBuffer::IsEqual(const int& value) const { return IsEqualPlain(kInt32, value); }
bool CIncrementalDataBuffer::IsEqual(const int64_t& value) const { return IsEqualPlain(kInt64, value); }
bool CIncrementalDataBuffer::IsEqual(const float& value) const { return IsEqualPlain(kFloat32, value); }
bool CIncrementalDataBuffer::IsEqual(const double& value) const { return IsEqualPlain(kFloat64, value); }

bool CIncrementalDataBuffer::IsEqual(const char* value) const
{
    if (m_tag != kString)
        return false;
    if (value == nullptr || m_size == 0)
        return value == nullptr && m_size == 0;
    const uint64_t length = std::strlen(value) + 1;
    return length == m_size && std::memcmp(m_data.get(), value, length) == 0;
}

bool CIncrementalDataBuffer::IsEqual(const void* data, uint64_t size) const
{
    if (m_tag != kBytes || size != m_size)
        return false;
    if (size == 0)
        return true;
    return data != nullptr && std::memcmp(m_data.get(), data, size) == 0;
}

bool CIncrementalDataBuffer::IsEqual(const CIncrementalDataBuffer& other) const
{
    if (m_tag != other.m_tag || m_size != other.m_size)
        return false;
    if (m_tag == kObject)
        return m_object == nullptr && other.m_object == nullptr;
    if (!m_data || !other.m_data)
        return !m_data && !other.m_data;
    return std::memcmp(m_data.get(), other.m_data.get(), m_size) == 0;
}
} // namespace Korva::Serialization
