#pragma once

#include <Korva/Serialization/Streams/StreamElementAccess.h>

#include <algorithm>
#include <string>

namespace Korva::Serialization {

// Writes a framework vector (TDynamicVector or Array) as prefix + "Count" and
// one value per element under prefix + index, then the optional extra
// serializer into the same level. The result is the AND of all writes.
template <class Vector>
class TVectorSerializer : public virtual ISerialize
{
public:
  TVectorSerializer(const Vector* items, const char* itemName, const ISerialize* extra = nullptr)
      : m_items(items), m_prefix(StreamElementAccess::MakePrefix(itemName)), m_extra(extra)
  {}

  bool SerializeTo(IWriteDataStream& stream) const override
  {
    const int count = m_items != nullptr ? StreamElementAccess::CountOf(*m_items) : 0;
    bool result = stream.WriteInt(StreamElementAccess::MakeKey(m_prefix, -1).c_str(), count);
    for (int index = 0; index < count; ++index)
      result = StreamElementAccess::Write(stream, StreamElementAccess::MakeKey(m_prefix, index).c_str(),
                                          (*m_items)[index]) &&
               result;
    if (m_extra != nullptr)
      result = m_extra->SerializeTo(stream) && result;
    return result;
  }

private:
  const Vector* m_items;
  std::string m_prefix;
  const ISerialize* m_extra;
};

// Reads the elements of a vector in place, without changing its size, then
// runs the optional extra deserializer on the same level.
template <class Vector>
class TVectorDeSerializer : public virtual IDeSerialize
{
public:
  TVectorDeSerializer(Vector* items, const char* itemName, IDeSerialize* extra = nullptr)
      : m_items(items), m_prefix(StreamElementAccess::MakePrefix(itemName)), m_extra(extra)
  {}

  bool DeSerializeFrom(const IReadDataStream& stream) override
  {
    return ReadElements(stream) || stream.IsIncremental();
  }

protected:
  // The AND of every element read and of the extra deserializer.
  bool ReadElements(const IReadDataStream& stream, int first = 0)
  {
    bool ok = true;
    if (m_items != nullptr)
    {
      const int count = StreamElementAccess::CountOf(*m_items);
      for (int index = first; index < count; ++index)
        ok = ReadElement(stream, index) && ok;
    }
    if (m_extra != nullptr)
      ok = m_extra->DeSerializeFrom(stream) && ok;
    return ok;
  }

  bool ReadElement(const IReadDataStream& stream, int index)
  {
    return StreamElementAccess::Read(stream, StreamElementAccess::MakeKey(m_prefix, index).c_str(), (*m_items)[index]);
  }

  Vector* m_items;
  std::string m_prefix;
  IDeSerialize* m_extra;
};

// Reads a vector whose size follows the stored count.
//
// The vector grows one element at a time as elements are read, and stops
// growing at the first new element that cannot be read (it keeps that one):
// a stored count alone never sizes the vector, so a corrupt or hostile count
// cannot make it allocate beyond what the stream holds.
template <class Vector>
class TDynamicVectorDeSerializer : public TVectorDeSerializer<Vector>
{
  using Base = TVectorDeSerializer<Vector>;

public:
  using Base::Base;

  bool DeSerializeFrom(const IReadDataStream& stream) override
  {
    if (this->m_items == nullptr)
      return false;
    const bool incremental = stream.IsIncremental();
    int count = 0;
    if (!stream.ReadInt(StreamElementAccess::MakeKey(this->m_prefix, -1).c_str(), count) || count < 0)
    {
      if (incremental)
        this->ReadElements(stream);
      return false;
    }

    Vector& items = *this->m_items;
    const int kept = std::min(count, StreamElementAccess::CountOf(items));
    items.SetSize(kept);
    bool ok = true;
    for (int index = 0; index < kept; ++index)
      ok = this->ReadElement(stream, index) && ok;
    for (int index = kept; index < count; ++index)
    {
      items.SetSize(index + 1);
      const bool read = this->ReadElement(stream, index);
      ok = read && ok;
      if (!read)
        break;
    }
    if (this->m_extra != nullptr)
      ok = this->m_extra->DeSerializeFrom(stream) && ok;
    return ok || incremental;
  }
};

} // namespace Korva::Serialization
