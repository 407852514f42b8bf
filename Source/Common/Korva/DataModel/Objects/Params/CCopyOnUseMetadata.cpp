/*
 * Routes each request either to the shared prototype or to the handle's private copy, which is
 * made at most once. The mutex orders making the copy, watching and cloning, while the finished
 * copy is reached through an atomic pointer without locking.
 */
#include "Korva/DataModel/Objects/Params/CCopyOnUseMetadata.h"

#include <algorithm>
#include <utility>

namespace Korva::DataModel::Objects {

CCopyOnUseMetadata::CCopyOnUseMetadata(std::shared_ptr<CMTSharedMetadata> prototype)
    : m_prototype(prototype != nullptr ? std::move(prototype) : std::make_shared<CMTSharedMetadata>())
{}

CCopyOnUseMetadata::~CCopyOnUseMetadata()
{
  delete Copy();
}

CMTSharedMetadata& CCopyOnUseMetadata::OwnCopy()
{
  if (CMTSharedMetadata* copy = Copy(); copy != nullptr)
    return *copy;
  // Two threads may both have found no copy; looking again under the lock lets only one of them
  // make it.
  const std::scoped_lock guard(m_lock);
  CMTSharedMetadata* copy = m_copy.load(std::memory_order_relaxed);
  if (copy == nullptr)
  {
    copy = new CMTSharedMetadata(*m_prototype);
    // Runs with m_lock held, and std::mutex is not recursive, so a watcher that called WatchCopy
    // or Clone on the handle here would lock up.
    if (m_watcher != nullptr)
      m_watcher->OnOwnCopy(*this, *copy);
    m_watcher = nullptr;
    // Pairs with the acquire load in Copy(): a thread that sees the pointer also sees the fully
    // built copy and the watcher's work on it.
    m_copy.store(copy, std::memory_order_release);
  }
  return *copy;
}

bool CCopyOnUseMetadata::WatchCopy(ICopyWatcher* watcher)
{
  const std::scoped_lock guard(m_lock);
  if (m_copy.load(std::memory_order_relaxed) != nullptr)
  {
    m_watcher = nullptr;
    return watcher == nullptr;
  }
  m_watcher = watcher;
  return true;
}

void* CCopyOnUseMetadata::CreateObject(const char* name, const char* interfaceId, void* consumerInvoker)
{
  if (name == nullptr || interfaceId == nullptr)
    return nullptr;
  // Once the copy exists, read-only entries come from it too, not just the changeable ones.
  if (Copy() != nullptr || m_prototype->IsChangeableEntry(name))
    return OwnCopy().CreateObject(name, interfaceId, consumerInvoker);
  void* object = m_prototype->CreateObject(name, interfaceId, consumerInvoker);
  if (object != nullptr)
  {
    const std::scoped_lock guard(m_lock);
    m_borrowed.push_back(object);
  }
  return object;
}

bool CCopyOnUseMetadata::TakeBorrowed(void* object)
{
  const std::scoped_lock guard(m_lock);
  const auto found = std::find(m_borrowed.begin(), m_borrowed.end(), object);
  if (found == m_borrowed.end())
    return false;
  // Removes one record per release, so an object handed out twice can be given back twice.
  m_borrowed.erase(found);
  return true;
}

bool CCopyOnUseMetadata::ReleaseObject(void* object, const char* interfaceId)
{
  // Asked first, because an object may have been lent before the copy was made and must still
  // return to the prototype.
  if (object != nullptr && TakeBorrowed(object))
    return m_prototype->ReleaseObject(object, interfaceId);
  if (CMTSharedMetadata* copy = Copy(); copy != nullptr)
    return copy->ReleaseObject(object, interfaceId);
  // Nothing of ours: the prototype answers whether it knows the id.
  return m_prototype->ReleaseObject(object, interfaceId);
}

Containers::IConstValueIterator<const char*>* CCopyOnUseMetadata::CreateNamesIterator()
{
  // The copy has the prototype's names; the prototype's are only read.
  CMTSharedMetadata* copy = Copy();
  return copy != nullptr ? copy->CreateNamesIterator() : m_prototype->CreateNamesIterator();
}

Runtime::IClonableNamedObjectsFactory* CCopyOnUseMetadata::Clone() const
{
  const std::scoped_lock guard(m_lock);
  if (const CMTSharedMetadata* copy = m_copy.load(std::memory_order_relaxed); copy != nullptr)
    return copy->Clone();
  return new CCopyOnUseMetadata(m_prototype);
}
} // namespace Korva::DataModel::Objects
