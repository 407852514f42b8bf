#pragma once

#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/Serialization/Serializers/IDeSerialize.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Serializers/TRuntimeDeSerializer.h"

namespace Korva::Serialization {
// Reads a typed-object field into a TOwnershipWithClone member. An owned object
// is updated in place when the saved class id matches; a shared or borrowed
// object is never read into, never deleted: an incremental change without a
// class id is applied to a private clone of it. On success the holder owns the
// result (null when the saved field is marked null); on failure the holder is
// unchanged and the result is whether the stream is incremental.
template <class I>
class TOwnershipWithCloneTypeDeSerializer : public virtual IDeSerialize
{
public:
  using CHolder = Core::TOwnershipWithClone<const I>;

  explicit TOwnershipWithCloneTypeDeSerializer(CHolder& holder) : m_holder(holder) {}

  bool DeSerializeFrom(const IReadDataStream& stream) override
  {
    // The holder's owned object is ours to change; const is only its face.
    I* const held = const_cast<I*>(m_holder.Get());
    I* const start = StartingObject(stream, held);
    I* result = start;
    TRuntimeDeSerializer<I> reader(&result);
    const bool read = reader.DeSerializeFrom(stream);
    // A private clone that the reader replaced or dropped is ours to free.
    if (start != nullptr && start != held && start != result)
      delete start;
    if (!read)
    {
      if (result != nullptr && result != held)
        delete result;
      return stream.IsIncremental();
    }
    m_holder.Set(result, CHolder::Owned); // deletes an owned held object that was replaced
    return true;
  }

private:
  I* StartingObject(const IReadDataStream& stream, I* held) const
  {
    if (m_holder.IsOwned() || held == nullptr)
      return held;
    if (!stream.IsIncremental() || HasType(stream))
      return nullptr;
    return held->Clone();
  }

  static bool HasType(const IReadDataStream& stream)
  {
    char* type = nullptr;
    const bool present = stream.ReadString("type", type);
    delete[] type;
    return present;
  }

  CHolder& m_holder;
};
} // namespace Korva::Serialization
