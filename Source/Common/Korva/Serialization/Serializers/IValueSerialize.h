#pragma once

#include "Korva/Serialization/Streams/IReadDataHolder.h"
#include "Korva/Serialization/Streams/IWriteDataHolder.h"

namespace Korva::Serialization {
// The writer of one model object's value: it writes the object's current
// value into a holder whose name its caller fixed. Published model objects
// carry one, so savers need not know the object's kind.
class IValueSerialize
{
public:
  static const char* GetInterfaceId() { return "{953AB8FA-6848-432F-8E73-D4F694BF659F}"; }
  static const char* GetInterfaceName() { return "IValueSerialize"; }

  virtual bool SerializeValue(IWriteDataHolder& holder) const = 0;
  virtual ~IValueSerialize() = default;
};

// The reader of one model object's value. A value missing from a complete
// stream resets the object to its default and reports false; missing from an
// incremental stream it leaves the object as it is and reports true.
class IValueDeSerialize
{
public:
  static const char* GetInterfaceId() { return "{D1F0A0F3-3AD5-4A22-8010-78E0372FD076}"; }
  static const char* GetInterfaceName() { return "IValueDeSerialize"; }

  virtual bool DeSerializeValue(const IReadDataHolder& holder) = 0;
  virtual ~IValueDeSerialize() = default;
};

class IValueSerializable : public virtual IValueSerialize, public virtual IValueDeSerialize
{
public:
  static const char* GetInterfaceId() { return "{4D6801CB-A793-4C49-ABD4-A1DC158287FA}"; }
  static const char* GetInterfaceName() { return "IValueSerializable"; }
};
} // namespace Korva::Serialization
