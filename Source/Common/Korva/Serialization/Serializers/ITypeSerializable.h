#pragma once

#include <Korva/Serialization/Serializers/ISerializable.h>

namespace Korva::Serialization {

// A serializable object whose class can be created again from saved data: the
// saved form names the class by its id in the object factory registry.
class ITypeSerializable : public virtual ISerializable
{
public:
  // The class id text (a GUID in braces), a static text; null for an object
  // that has no registered class.
  virtual const char* GetTypeId() const = 0;
};

} // namespace Korva::Serialization
