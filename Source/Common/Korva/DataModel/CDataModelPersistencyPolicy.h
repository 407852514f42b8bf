#pragma once

#include "Korva/DataModel/IDataModelPersistencyPolicy.h"

#include <optional>
#include <string>

namespace Korva::DataModel {
// The stream context's attribute names and the applicative contexts the
// system uses.
inline constexpr const char kApplicativeContextAttribute[] = "ApplicativeContext";
inline constexpr const char kIncrementalAttribute[] = "Incremental";
inline constexpr const char kPresetContext[] = "Preset";

// A context list is a ";"-separated list of context names: after a
// leading "-" it lists the contexts excluded, after a leading "+" (or with
// neither) the contexts included. Names match whole and case-sensitively; a
// null or empty name is in no list.
bool MatchesContextList(const char* contextName, const char* contexts);
// Whether the metadata's "locked" item applies in the stream context: its
// "ApplicativeContext" must match "lock_context" ("Preset" when absent).
bool LockApplies(const Containers::IConstNamedAttributes* context,
                 const Runtime::IClonableNamedObjectsFactory* metadata);
// The text of a read-only string item, or nothing when there is no such
// item; a stored null text reads as the empty text.
std::optional<std::string> ReadMetadataString(const Runtime::IClonableNamedObjectsFactory* metadata, const char* name);
// The stream context says "Incremental" = "true" or "1".
bool IsIncrementalContext(const Containers::IConstNamedAttributes* context);

// The one policy of the system. Stateless; the items it reads are created
// through the metadata and released at once, on the calling thread.
//
// "persistent" has one reading everywhere: an object persists when the item
// is absent or its value is above 0 (as IsPersistentObject reads it), so a
// stored -1 means "not persistent" for the policy too.
class CDataModelPersistencyPolicy : public virtual IDataModelPersistencyPolicy
{
public:
  static const CDataModelPersistencyPolicy& GetInstance();

  bool IsPersistent(const IConstObjectInfo* info, const char* applicativeContext) const override;
  bool CanSaveMetadataItem(const Containers::IConstNamedAttributes* context,
                           const Runtime::IClonableNamedObjectsFactory* metadata, const char* itemName) const override;
  bool CanLoadMetadataItem(const Containers::IConstNamedAttributes* context,
                           const Runtime::IClonableNamedObjectsFactory* metadata, const char* itemName) const override;
  bool CanSaveObject(const Containers::IConstNamedAttributes* context, const IConstObjectInfo* info,
                     bool* skipWhenDefault) const override;
  bool CanLoadObject(const Containers::IConstNamedAttributes* context, const IConstObjectInfo* info) const override;
};
} // namespace Korva::DataModel
