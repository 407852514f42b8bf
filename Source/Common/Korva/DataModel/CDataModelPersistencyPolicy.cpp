/*
 * Decides which objects and metadata items a stream may save or load, from the stream's named
 * attributes and the object's own metadata. CanSaveObject and CanLoadObject share two tests,
 * IsPersistentObject and the "persistence_context" list; loading adds the lock, and saving can
 * report that default values may be skipped. Context lists are judged by MatchesContextList, both
 * for persistence and for locks. Missing information mostly permits: an object without metadata is
 * saved and loaded.
 */
#include "Korva/DataModel/CDataModelPersistencyPolicy.h"

#include "Korva/CoreUtilities/TextFunctions.h"
#include "Korva/DataModel/MetadataItems.h"

#include <cstring>

namespace Korva::DataModel {
namespace {
// A null result means no applicative context, and the callers read it in opposite ways:
// PersistenceContextAdmits then admits the object, while LockApplies finds no lock.
const char* GetApplicativeContext(const Containers::IConstNamedAttributes* context)
{
  return context != nullptr ? context->GetValue(kApplicativeContextAttribute) : nullptr;
}

// True when the object takes part in the stream's applicative context as far
// as "persistence_context" says; a stream without a context takes everything.
bool PersistenceContextAdmits(const Containers::IConstNamedAttributes* context,
                              const Runtime::IClonableNamedObjectsFactory* metadata)
{
  const char* applicativeContext = GetApplicativeContext(context);
  if (applicativeContext == nullptr)
    return true;
  const auto contexts = ReadMetadataString(metadata, "persistence_context");
  // A missing item and an empty one differ: without the item the object is admitted, while a
  // stored empty text is an inclusion list with no names and admits no context.
  return !contexts || MatchesContextList(applicativeContext, contexts->c_str());
}
} // namespace

// "Preset" is refused by "-Preset;Copy" and accepted by "+Preset;Copy". A lone "-" excludes
// nothing and so accepts, while null or empty contexts accept nothing. An empty contextName is in
// no list, so only an exclusion list accepts it.
bool MatchesContextList(const char* contextName, const char* contexts)
{
  if (contexts == nullptr)
    contexts = "";
  if (contexts[0] == '-')
    return !CoreUtilities::IsInList(contextName, contexts + 1, ';');
  if (contexts[0] == '+')
    ++contexts;
  return CoreUtilities::IsInList(contextName, contexts, ';');
}

bool LockApplies(const Containers::IConstNamedAttributes* context,
                 const Runtime::IClonableNamedObjectsFactory* metadata)
{
  const char* applicativeContext = GetApplicativeContext(context);
  if (applicativeContext == nullptr)
    return false;
  // The default stands in only for an absent item; a stored empty "lock_context" makes the lock
  // apply nowhere.
  const std::string contexts = ReadMetadataString(metadata, "lock_context").value_or(kPresetContext);
  return MatchesContextList(applicativeContext, contexts.c_str());
}

std::optional<std::string> ReadMetadataString(const Runtime::IClonableNamedObjectsFactory* metadata, const char* name)
{
  void* item = CreateMetadataItem(metadata, name, Ids::kIConstCaptureString);
  if (item == nullptr)
    return std::nullopt;
  const char* text = static_cast<const IConstCaptureString*>(item)->GetValue();
  // The text is copied before the item is released, because the pointer comes from the item and
  // need not outlive it.
  std::string result = text != nullptr ? text : "";
  ReleaseMetadataItem<IConstCaptureString>(metadata, item, Ids::kIConstCaptureString);
  return result;
}

bool IsIncrementalContext(const Containers::IConstNamedAttributes* context)
{
  const char* incremental = context != nullptr ? context->GetValue(kIncrementalAttribute) : nullptr;
  // The comparison is exact, so "True" or "yes" counts as not incremental.
  return incremental != nullptr && (std::strcmp(incremental, "true") == 0 || std::strcmp(incremental, "1") == 0);
}

const CDataModelPersistencyPolicy& CDataModelPersistencyPolicy::GetInstance()
{
  static const CDataModelPersistencyPolicy instance;
  return instance;
}

// Takes the context name directly instead of a stream, and ignores locks: a locked object is still
// persistent.
bool CDataModelPersistencyPolicy::IsPersistent(const IConstObjectInfo* info, const char* applicativeContext) const
{
  if (info == nullptr || info->GetMetadata() == nullptr)
    return true;
  if (!IsPersistentObject(*info))
    return false;
  if (applicativeContext == nullptr)
    return true;
  const auto contexts = ReadMetadataString(info->GetMetadata(), "persistence_context");
  return !contexts || MatchesContextList(applicativeContext, contexts->c_str());
}

// "locked" is the only name that can be refused, and metadata is read only for it. With the
// context "Preset" and no "lock_context" item, "locked" is refused.
bool CDataModelPersistencyPolicy::CanSaveMetadataItem(const Containers::IConstNamedAttributes* context,
                                                      const Runtime::IClonableNamedObjectsFactory* metadata,
                                                      const char* itemName) const
{
  // The lock flag is neither written nor read back where it applies, so a
  // preset never carries (or clears) the user's lock.
  return itemName == nullptr || std::strcmp(itemName, "locked") != 0 || !LockApplies(context, metadata);
}

bool CDataModelPersistencyPolicy::CanLoadMetadataItem(const Containers::IConstNamedAttributes* context,
                                                      const Runtime::IClonableNamedObjectsFactory* metadata,
                                                      const char* itemName) const
{
  return CanSaveMetadataItem(context, metadata, itemName);
}

bool CDataModelPersistencyPolicy::CanSaveObject(const Containers::IConstNamedAttributes* context,
                                                const IConstObjectInfo* info, bool* skipWhenDefault) const
{
  // Reset before the early return, so the caller's flag is defined on each path.
  if (skipWhenDefault != nullptr)
    *skipWhenDefault = false;
  if (info == nullptr || info->GetMetadata() == nullptr)
    return true;
  const Runtime::IClonableNamedObjectsFactory* metadata = info->GetMetadata();
  const bool result = IsPersistentObject(*info) && PersistenceContextAdmits(context, metadata);
  double whenDefault = 1.0;
  // A stored 0 sets the flag; a missing item or another value leaves it false, and so does an
  // incremental stream. The flag is independent of the result, so it can be true for an object
  // that is not saved at all.
  if (skipWhenDefault != nullptr && !IsIncrementalContext(context) &&
      ReadMetadataParam(metadata, "persistent_when_default", whenDefault))
    *skipWhenDefault = whenDefault == 0.0;
  return result;
}

bool CDataModelPersistencyPolicy::CanLoadObject(const Containers::IConstNamedAttributes* context,
                                                const IConstObjectInfo* info) const
{
  if (info == nullptr || info->GetMetadata() == nullptr)
    return true;
  const Runtime::IClonableNamedObjectsFactory* metadata = info->GetMetadata();
  // These are the tests CanSaveObject applies, so an object kept out of a context on saving is
  // also ignored when a stream of that context holds it.
  if (!IsPersistentObject(*info) || !PersistenceContextAdmits(context, metadata))
    return false;
  double locked = 0.0;
  // Only the exact value 1 locks: a half-way value is no lock.
  return !(ReadMetadataParam(metadata, "locked", locked) && locked == 1.0 && LockApplies(context, metadata));
}
} // namespace Korva::DataModel
