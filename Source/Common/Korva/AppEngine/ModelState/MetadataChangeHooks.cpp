/*
 * Walks a metadata factory by name and turns each serializable item that needs one into a record
 * holding its change relay and the commands registered on it. Connect and ConnectItem call each
 * other: Connect links the records of one metadata level into a list, and ConnectItem starts the
 * next level from the metadata of the value's info. The head leaves as a bare IDestroy pointer, so
 * the caller owns the whole structure through it. Within a record the relay must be set before a
 * command is registered, and the commands must go before the relay is released.
 */
#include "Korva/AppEngine/ModelState/MetadataChangeHooks.h"

#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/CoreUtilities/CCallbackHelper.h"
#include "Korva/DataModel/CDataModelPersistencyPolicy.h"
#include "Korva/DataModel/IConstObjectInfo.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/Serialization/Serializers/IValueSerialize.h"

#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
using Runtime::IClonableNamedObjectsFactory;

constexpr const char kUndoContext[] = "Undo";
// Metadata nests through the infos of its values; deeper than this is no
// metadata a model builds.
constexpr int kMaxNesting = 32;

// Copies the names, so the iterator is already gone when Connect starts creating items from the
// same metadata. A metadata that gives no iterator counts as one without items, and null names are
// passed over.
std::vector<std::string> ItemNames(const IClonableNamedObjectsFactory* metadata)
{
  std::vector<std::string> names;
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> iterator(
      const_cast<IClonableNamedObjectsFactory*>(metadata)->CreateNamesIterator());
  if (iterator == nullptr)
    return names;
  for (iterator->Start(); !iterator->IsDone(); iterator->Next())
    if (const char* name = iterator->GetCurrent(); name != nullptr)
      names.emplace_back(name);
  return names;
}

// Creates the item under its serializer interface just to see whether one comes back, then hands
// it back at once; the pointer is only compared with null afterwards, not followed.
bool IsValue(const IClonableNamedObjectsFactory* metadata, const char* name)
{
  using Serialization::IValueSerializable;
  void* value = DataModel::CreateMetadataItem(metadata, name, IValueSerializable::GetInterfaceId());
  DataModel::ReleaseMetadataItem<IValueSerializable>(metadata, value, IValueSerializable::GetInterfaceId());
  return value != nullptr;
}

Core::IDestroy* Connect(System::IThreadInvoker* invoker, const IClonableNamedObjectsFactory* metadata,
                        Core::ICommand* changeCommand, Core::ICommand* undoCommand, int depth);

// The hooks of one value, or null when it needs none.
std::unique_ptr<MetadataHelperCallback> ConnectItem(System::IThreadInvoker* invoker,
                                                    const IClonableNamedObjectsFactory* metadata, const char* name,
                                                    Core::ICommand* changeCommand, Core::ICommand* undoCommand,
                                                    int depth)
{
  using DataModel::IConstObjectInfo;
  auto record = std::make_unique<MetadataHelperCallback>(metadata);
  auto* info = static_cast<IConstObjectInfo*>(DataModel::CreateMetadataItem(metadata, name, DataModel::Ids::kIConstObjectInfo));
  auto* relay = static_cast<Core::IValueChangedEventProvider*>(
      const_cast<IClonableNamedObjectsFactory*>(metadata)->CreateObject(
          name, DataModel::Ids::kIValueChangedEventProvider, invoker));
  if (relay != nullptr)
  {
    record->SetRelay(relay);
    const auto& policy = DataModel::CDataModelPersistencyPolicy::GetInstance();
    // The policy is asked separately for each command, without a context for changes and with
    // "Undo" for undo, so one relay can carry either command, both or neither.
    if (changeCommand != nullptr && policy.IsPersistent(info, nullptr))
      record->RegisterChange(changeCommand);
    if (undoCommand != nullptr && policy.IsPersistent(info, kUndoContext))
      record->RegisterUndo(undoCommand);
  }
  if (info != nullptr)
  {
    record->SetNested(Connect(invoker, info->GetMetadata(), changeCommand, undoCommand, depth + 1));
    // The info is released only here because the policy checks and the walk of the nested metadata
    // both use it.
    DataModel::ReleaseMetadataItem<IConstObjectInfo>(metadata, info, DataModel::Ids::kIConstObjectInfo);
  }
  return record->IsEmpty() ? nullptr : std::move(record);
}

Core::IDestroy* Connect(System::IThreadInvoker* invoker, const IClonableNamedObjectsFactory* metadata,
                        Core::ICommand* changeCommand, Core::ICommand* undoCommand, int depth)
{
  // The outermost call has depth 0, so depths 0 to 32 are walked and a call with depth 33 returns
  // null. The bound also ends the recursion when metadata leads back to itself.
  if (metadata == nullptr || (changeCommand == nullptr && undoCommand == nullptr) || depth > kMaxNesting)
    return nullptr;
  std::unique_ptr<MetadataHelperCallback> head;
  MetadataHelperCallback* last = nullptr;
  for (const std::string& name : ItemNames(metadata))
  {
    if (!IsValue(metadata, name.c_str()))
      continue;
    auto record = ConnectItem(invoker, metadata, name.c_str(), changeCommand, undoCommand, depth);
    if (record == nullptr)
      continue;
    MetadataHelperCallback* added = record.get();
    if (last == nullptr)
      head = std::move(record);
    else
      last->SetNext(std::move(record));
    last = added;
  }
  return head.release();
}
} // namespace

Core::IDestroy* ConnectMetadataChangeHooks(System::IThreadInvoker* invoker,
                                           const IClonableNamedObjectsFactory* metadata,
                                           Core::ICommand* changeCommand, Core::ICommand* undoCommand)
{
  return Connect(invoker, metadata, changeCommand, undoCommand, 0);
}

MetadataHelperCallback::MetadataHelperCallback(const IClonableNamedObjectsFactory* metadata) : m_metadata(metadata) {}

MetadataHelperCallback::~MetadataHelperCallback()
{
  // Both helpers were built on the relay's event, so they are destroyed while the relay still
  // exists.
  m_undo.reset();
  m_change.reset();
  if (m_relay != nullptr)
    DataModel::ReleaseMetadataItem<Core::IValueChangedEventProvider>(m_metadata, m_relay,
                                                                     DataModel::Ids::kIValueChangedEventProvider);
  m_nested.reset();
  // Each link is let go with its successor already taken out, so a long
  // chain is freed in a loop rather than by recursion.
  std::unique_ptr<MetadataHelperCallback> next = std::move(m_next);
  while (next != nullptr)
    next = std::move(next->m_next);
}

void MetadataHelperCallback::SetRelay(Core::IValueChangedEventProvider* relay)
{
  m_relay = relay;
}

void MetadataHelperCallback::RegisterChange(Core::ICommand* command)
{
  m_change = std::make_unique<CoreUtilities::CCallbackHelper>(m_relay->GetValueChangedEvent(), command);
}

void MetadataHelperCallback::RegisterUndo(Core::ICommand* command)
{
  m_undo = std::make_unique<CoreUtilities::CCallbackHelper>(m_relay->GetValueChangedEvent(), command);
}
} // namespace Korva::AppEngine
