#pragma once

#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Serializers/ITypeSerializable.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

namespace Korva::Math {
class IConstant;
class IFunction;
class IBinaryFunction;

// The saved fields shared by the function objects.
namespace FunctionObjectFields {
// Reads the double under name. A missing value is reset to 0 in a complete
// load (false) and kept in an incremental one (true).
bool ReadValue(const Serialization::IReadDataStream& stream, const char* name, double& value);

// A typed-object field ("isNull", "type", content) under name.
bool WriteField(Serialization::IWriteDataStream& stream, const char* name,
                const Serialization::ITypeSerializable* object);

// Reads a typed-object field under name into an owned-or-shared holder (see
// TOwnershipWithCloneTypeDeSerializer): false when the field could not be
// read, except in an incremental load.
bool ReadField(const Serialization::IReadDataStream& stream, const char* name,
               Core::TOwnershipWithClone<const IFunction>& holder);
bool ReadField(const Serialization::IReadDataStream& stream, const char* name,
               Core::TOwnershipWithClone<const IBinaryFunction>& holder);
bool ReadField(const Serialization::IReadDataStream& stream, const char* name,
               Core::TOwnershipWithClone<const IConstant>& holder);
} // namespace FunctionObjectFields
} // namespace Korva::Math
