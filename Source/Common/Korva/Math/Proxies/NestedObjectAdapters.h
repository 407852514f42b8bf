#pragma once

#include "Korva/Serialization/Serializers/IDeSerialize.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Serializers/ISerialize.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "Korva/Serialization/Serializers/TRuntimeDeSerializer.h"

namespace Korva::Math {

// Writes a nested level through a callable taking the level's stream, so that
// a function object can write a plain nested object ("functions", "table" ...)
// without a serializer class of its own.
template <class Write>
class TNestedWriter : public virtual Serialization::ISerialize
{
public:
  explicit TNestedWriter(const Write& write) : m_write(write) {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return m_write(stream); }

private:
  const Write& m_write;
};

// Reads a nested level through a callable taking the level's stream.
template <class Read>
class TNestedReader : public virtual Serialization::IDeSerialize
{
public:
  explicit TNestedReader(const Read& read) : m_read(read) {}
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override { return m_read(stream); }

private:
  const Read& m_read;
};

template <class Write>
bool WriteNested(Serialization::IWriteDataStream& stream, const char* name, const Write& write)
{
  return stream.WriteObject(name, TNestedWriter<Write>(write));
}

// False when the level is absent or the callable fails.
template <class Read>
bool ReadNested(const Serialization::IReadDataStream& stream, const char* name, const Read& read)
{
  TNestedReader<Read> reader(read);
  return stream.ReadObject(name, reader);
}

// Reads the typed-object field under name into slot with the pointer reader:
// in place when the saved class matches the slot's object, otherwise into a
// new object (the previous one is left to its owner).
template <class I>
bool ReadPointerField(const Serialization::IReadDataStream& stream, const char* name, I*& slot)
{
  Serialization::TRuntimeDeSerializer<I> reader(slot);
  return stream.ReadObject(name, reader);
}

} // namespace Korva::Math
