#pragma once

#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/DataModel/IConstObjectInfo.h"

namespace Korva::DataModel {
// Decides, from an object's metadata and the applicative context of a save or
// a load, whether the object and each of its metadata items take part. The
// stream context (may be null) carries "ApplicativeContext" ("Preset",
// "Init", "Undo", ...) and "Incremental" ("true" or "1" for partial streams).
class IDataModelPersistencyPolicy
{
public:
  virtual bool IsPersistent(const IConstObjectInfo* info, const char* applicativeContext) const = 0;
  virtual bool CanSaveMetadataItem(const Containers::IConstNamedAttributes* context,
                                   const Runtime::IClonableNamedObjectsFactory* metadata,
                                   const char* itemName) const = 0;
  virtual bool CanLoadMetadataItem(const Containers::IConstNamedAttributes* context,
                                   const Runtime::IClonableNamedObjectsFactory* metadata,
                                   const char* itemName) const = 0;
  // skipWhenDefault (may be null) receives whether the object is to be left
  // out while it holds its default value.
  virtual bool CanSaveObject(const Containers::IConstNamedAttributes* context, const IConstObjectInfo* info,
                             bool* skipWhenDefault) const = 0;
  virtual bool CanLoadObject(const Containers::IConstNamedAttributes* context, const IConstObjectInfo* info) const = 0;
  virtual ~IDataModelPersistencyPolicy() = default;
};
} // namespace Korva::DataModel
