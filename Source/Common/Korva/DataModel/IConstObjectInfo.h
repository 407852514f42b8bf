#pragma once

#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/DataModel/DataModelIds.h"
#include "Korva/Runtime/INamedObjectsFactory.h"

namespace Korva::DataModel {
// The read-only face of an object's name, description and metadata.
class IConstObjectInfo
{
public:
  static const char* GetInterfaceId() { return Ids::kIConstObjectInfo; }
  static const char* GetInterfaceName() { return "IConstObjectInfo"; }

  // Never null: an empty text when unset.
  virtual const char* GetName() const = 0;
  virtual const char* GetDescription() const = 0;
  // The named metadata items, null when the object has none.
  virtual const Runtime::IClonableNamedObjectsFactory* GetMetadata() const = 0;
  // Fired after any change of the info. Listening does not change the info,
  // so the event is reachable from its read-only face.
  virtual Core::IEventProvider& GetChangeEvent() const = 0;
  virtual ~IConstObjectInfo() = default;
};

class IObjectInfo : public virtual IConstObjectInfo
{
public:
  virtual void SetName(const char* name) = 0;
  virtual void SetDescription(const char* description) = 0;
  // Stores an owned clone of metadata (none for null).
  virtual void SetMetadata(const Runtime::IClonableNamedObjectsFactory* metadata) = 0;
  virtual void CopyFrom(const IConstObjectInfo& other) = 0;
};
} // namespace Korva::DataModel
