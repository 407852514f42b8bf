/*
 * Reads single metadata items: an item is created for an interface id, its value copied out, and
 * the item handed back. The yes/no questions build on ReadMetadataParam and differ in what a
 * missing item means.
 */
#include "Korva/DataModel/MetadataItems.h"

namespace Korva::DataModel {
void* CreateMetadataItem(const Runtime::IClonableNamedObjectsFactory* metadata, const char* name,
                         const char* interfaceId)
{
  // Creating an item does not change the metadata; the factory interface is
  // not const only because factories hand out new objects.
  auto* factory = const_cast<Runtime::IClonableNamedObjectsFactory*>(metadata);
  return factory != nullptr ? factory->CreateObject(name, interfaceId, nullptr) : nullptr;
}

bool ReadMetadataParam(const Runtime::IClonableNamedObjectsFactory* metadata, const char* name, double& value)
{
  void* item = CreateMetadataItem(metadata, name, Ids::kIConstCaptureParam);
  if (item == nullptr)
    return false;
  value = static_cast<const IConstCaptureParam*>(item)->GetValue();
  // The value is copied before this call because releasing may delete the item.
  ReleaseMetadataItem<IConstCaptureParam>(metadata, item, Ids::kIConstCaptureParam);
  return true;
}

bool IsPersistentObject(const IConstObjectInfo& info)
{
  double value = 0.0;
  // A missing item counts as yes: absent gives true, 1 gives true, 0 gives false.
  return !ReadMetadataParam(info.GetMetadata(), "persistent", value) || value > 0.0;
}

bool IsReadOnlyObject(const IConstObjectInfo& info)
{
  double value = 0.0;
  // Here a missing item counts as no, since the read itself must succeed: absent gives false, 1
  // gives true.
  return ReadMetadataParam(info.GetMetadata(), "read_only", value) && value > 0.0;
}

bool IsReferenceObject(const IConstObjectInfo& info)
{
  double value = 0.0;
  return ReadMetadataParam(info.GetMetadata(), "is_reference", value) && value > 0.0;
}

ICaptureParam* GetLockedParam(const Runtime::IClonableNamedObjectsFactory* metadata)
{
  // Not released here, unlike in ReadMetadataParam: the item passes to the caller.
  return static_cast<ICaptureParam*>(CreateMetadataItem(metadata, "locked", Ids::kICaptureParam));
}
} // namespace Korva::DataModel
