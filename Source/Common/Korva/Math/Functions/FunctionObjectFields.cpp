/*
 * Holds the field reading and writing that the function objects share, above all the rule for data
 * that cannot be read. A complete load reports it as a failure, while an incremental load counts
 * it as success. The ReadField overloads forward to one template, which stays in this file so that
 * the header needs only forward declarations of the interfaces.
 */
#include "Korva/Math/Functions/FunctionObjectFields.h"

#include "Korva/Math/Functions/IBinaryFunction.h"
#include "Korva/Math/Functions/IConstant.h"
#include "Korva/Math/Functions/IFunction.h"
#include "Korva/Math/Functions/TOwnershipWithCloneTypeDeSerializer.h"
#include "Korva/Serialization/Serializers/CTypeSerializer.h"

namespace Korva::Math::FunctionObjectFields {
namespace {
template <class I>
bool ReadOwnedField(const Serialization::IReadDataStream& stream, const char* name,
                    Core::TOwnershipWithClone<const I>& holder)
{
  Serialization::TOwnershipWithCloneTypeDeSerializer<I> reader(holder);
  // The read is attempted first in both modes; the incremental test only changes how a failure is
  // reported.
  return stream.ReadObject(name, reader) || stream.IsIncremental();
}
} // namespace

bool ReadValue(const Serialization::IReadDataStream& stream, const char* name, double& value)
{
  if (stream.ReadDouble(name, value))
    return true;
  // With 5 held and the field missing, a complete load leaves 0 and an incremental one leaves 5.
  if (!stream.IsIncremental())
    value = 0.0;
  return stream.IsIncremental();
}

bool WriteField(Serialization::IWriteDataStream& stream, const char* name,
                const Serialization::ITypeSerializable* object)
{
  // A null object is still handed to the serializer rather than skipped.
  return stream.WriteObject(name, Serialization::CTypeSerializer(object));
}

bool ReadField(const Serialization::IReadDataStream& stream, const char* name,
               Core::TOwnershipWithClone<const IFunction>& holder)
{
  return ReadOwnedField(stream, name, holder);
}
bool ReadField(const Serialization::IReadDataStream& stream, const char* name,
               Core::TOwnershipWithClone<const IBinaryFunction>& holder)
{
  return ReadOwnedField(stream, name, holder);
}
bool ReadField(const Serialization::IReadDataStream& stream, const char* name,
               Core::TOwnershipWithClone<const IConstant>& holder)
{
  return ReadOwnedField(stream, name, holder);
}
} // namespace Korva::Math::FunctionObjectFields
