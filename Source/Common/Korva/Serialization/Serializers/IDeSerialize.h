#pragma once

namespace Korva::Serialization {

class IReadDataStream;

// An object that restores its state from the named values of a read stream.
class IDeSerialize
{
public:
  // True when the object was read. In an incremental stream an absent value
  // keeps the current one; in a complete stream it is a failure.
  virtual bool DeSerializeFrom(const IReadDataStream& stream) = 0;
  virtual ~IDeSerialize() = default;
};

} // namespace Korva::Serialization
