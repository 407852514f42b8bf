#pragma once

#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/IConstObjectInfo.h"

// Reading the well-known items of an info's metadata. An item is a named object
// that the metadata creates on request for an interface id; a missing item
// means the default.
namespace Korva::DataModel {
// The metadata's object for the item, or null (also for null metadata).
void* CreateMetadataItem(const Runtime::IClonableNamedObjectsFactory* metadata, const char* name,
                         const char* interfaceId);

// Hands an item back to the metadata that made it; deletes it through I when
// the metadata does not take it back.
template <class I>
void ReleaseMetadataItem(const Runtime::IClonableNamedObjectsFactory* metadata, void* item, const char* interfaceId)
{
  if (item == nullptr)
    return;
  auto* factory = const_cast<Runtime::IClonableNamedObjectsFactory*>(metadata);
  if (factory == nullptr || !factory->ReleaseObject(item, interfaceId))
    delete static_cast<I*>(item);
}

// The value of a read-only parameter item; false when there is no such item.
bool ReadMetadataParam(const Runtime::IClonableNamedObjectsFactory* metadata, const char* name, double& value);

// "persistent" absent or above 0 (no metadata: true).
bool IsPersistentObject(const IConstObjectInfo& info);
// "read_only" above 0.
bool IsReadOnlyObject(const IConstObjectInfo& info);
// "is_reference" above 0.
bool IsReferenceObject(const IConstObjectInfo& info);
// The writable "locked" parameter, owned by the caller; null without one.
ICaptureParam* GetLockedParam(const Runtime::IClonableNamedObjectsFactory* metadata);
} // namespace Korva::DataModel
