#pragma once

namespace Korva::Serialization {

class IWriteDataStream;

// An object that writes its state as named values of a write stream.
class ISerialize
{
public:
  // True when every value was written; a serializer keeps writing after a
  // failed write and reports the AND of all of them.
  virtual bool SerializeTo(IWriteDataStream& stream) const = 0;
  virtual ~ISerialize() = default;
};

} // namespace Korva::Serialization
