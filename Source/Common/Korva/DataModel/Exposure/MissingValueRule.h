#pragma once

#include "Korva/DataModel/IConstObjectInfo.h"
#include "Korva/Serialization/Streams/IReadDataHolder.h"

namespace Korva::DataModel {
// The result of a value read that found no value. In an incremental stream an
// absent value means "unchanged": success. In a complete stream it is a
// failure, unless the object is one that the shared persistency policy leaves
// out of a save while it holds its default ("persistent_when_default" 0 in
// the stream's context): such an object was saved at its default, and reading
// it back as its default is a success. The caller has already reset the
// object to its default in a complete stream.
bool MissingValueReadResult(const Serialization::IReadDataHolder& holder, const IConstObjectInfo& info);
} // namespace Korva::DataModel
