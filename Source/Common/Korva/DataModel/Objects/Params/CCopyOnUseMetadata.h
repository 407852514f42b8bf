#pragma once

#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/Runtime/INamedObjectsFactory.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace Korva::DataModel::Objects {
// The metadata of one info that starts out as a prototype shared with other
// infos (those of every instance of a module, say) and gets an entries copy
// of its own only when it must. An instance has hundreds of infos, each with
// a few entries and their own infos and text converters; most are only ever
// read, so until one of its entries may change, an info costs a handle.
//
// The prototype is filled before it is shared and never changed after. While
// there is no own copy, what cannot change is taken from the prototype: its
// read-only entries (their proxies register with the prototype's entries,
// under the prototype's lock) and the objects of its extra factories (which
// must make independent objects, as the loaders do). The first request for
// an entry that can change (a writable or event entry) makes the own copy (a
// CMTSharedMetadata copy: the same kinds, exposures, infos and values), and
// from then on every request goes to it. Each object goes back to the one it
// came from. A clone before the copy shares the prototype too; a clone after
// copies the own copy with its current values. Any thread.
//
// A watcher (one per handle) is told of the own copy by the thread that
// makes it, before the copy is reachable through the handle: whoever follows
// the copy's entries then misses no change, yet a handle that is never
// written costs no copy for being followed.
class CCopyOnUseMetadata : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
  class ICopyWatcher
  {
  public:
    // Under the handle's lock: the copy may be used, the handle not.
    virtual void OnOwnCopy(CCopyOnUseMetadata& handle, CMTSharedMetadata& copy) = 0;
    virtual ~ICopyWatcher() = default;
  };

  explicit CCopyOnUseMetadata(std::shared_ptr<CMTSharedMetadata> prototype);
  CCopyOnUseMetadata(const CCopyOnUseMetadata&) = delete;
  CCopyOnUseMetadata& operator=(const CCopyOnUseMetadata&) = delete;
  // The objects handed out are released before (the usual contract).
  ~CCopyOnUseMetadata() override;

  void* CreateObject(const char* name, const char* interfaceId, void* consumerInvoker) override;
  bool ReleaseObject(void* object, const char* interfaceId) override;
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() override;
  IClonableNamedObjectsFactory* Clone() const override;

  // Whether the own copy was made.
  bool HasOwnCopy() const { return Copy() != nullptr; }
  // Sets the watcher of the copy to come; false (and none set) when the
  // copy was made already. Null takes the watcher away: once that returns,
  // the watcher is not called and is not being called. Any thread.
  bool WatchCopy(ICopyWatcher* watcher);

private:
  CMTSharedMetadata* Copy() const { return m_copy.load(std::memory_order_acquire); }
  CMTSharedMetadata& OwnCopy();
  bool TakeBorrowed(void* object);

  // Set at construction, never changed; shared with the other handles.
  const std::shared_ptr<CMTSharedMetadata> m_prototype;
  // Serialises making the own copy with cloning, and guards m_borrowed.
  mutable std::mutex m_lock;
  // Written once under m_lock, then read without it; owned.
  std::atomic<CMTSharedMetadata*> m_copy{nullptr};
  // The objects handed out from the prototype, not yet released.
  std::vector<void*> m_borrowed;
  // Guarded by m_lock; not owned.
  ICopyWatcher* m_watcher = nullptr;
};
} // namespace Korva::DataModel::Objects
