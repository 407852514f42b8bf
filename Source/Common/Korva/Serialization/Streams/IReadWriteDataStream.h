#pragma once

#include <Korva/Serialization/Streams/IReadDataStream.h>
#include <Korva/Serialization/Streams/IWriteDataStream.h>

namespace Korva::Serialization {

class IReadWriteDataStream : public virtual IReadDataStream, public virtual IWriteDataStream
{
public:
  // Both faces answer the same context; this resolves the two declarations.
  const void* GetContext() const override = 0;
};

} // namespace Korva::Serialization
