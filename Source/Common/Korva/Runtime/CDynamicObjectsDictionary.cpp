/*
 * Keeps named objects in a hash table and tells listeners of additions after the insert and of
 * removals before the entry goes. The three ways of removing share one pattern: remember the
 * holder, notify, then let Unlink erase the entry only if it still has that holder. Nothing found
 * in the table before a notification may be relied on after it, since a listener can change the
 * table.
 */
#include "Korva/Runtime/CDynamicObjectsDictionary.h"

#include "Korva/Containers/TStdConstIterator.h"
#include "Korva/Containers/TStdConstValueIterator.h"
#include "Korva/Containers/TStdIterator.h"

namespace Korva::Runtime {
// What the iterators hand out of an entry of the table.
struct CDynamicObjectsDictionary::CObjectOfEntry
{
  template <class Entry>
  static IDynamicObject* Convert(Entry& entry)
  {
    return entry.second.object;
  }
};

// Hands out the key's own buffer, so a name read through an iterator lasts only as long as its
// entry.
struct CDynamicObjectsDictionary::CNameOfEntry
{
  template <class Entry>
  static const char* Convert(Entry& entry)
  {
    return entry.first.c_str();
  }
};

CDynamicObjectsDictionary::CDynamicObjectsDictionary(ESize size)
    : m_pool(size == ESize::kLarge ? std::make_unique<std::pmr::unsynchronized_pool_resource>() : nullptr),
      m_objects(m_pool != nullptr ? static_cast<std::pmr::memory_resource*>(m_pool.get())
                                  : std::pmr::new_delete_resource())
{
  m_objects.max_load_factor(1.0f);
}

CDynamicObjectsDictionary::~CDynamicObjectsDictionary()
{
  // Runs in the destructor's body, while the table and the event providers still exist.
  Clear();
}

IDynamicObject* CDynamicObjectsDictionary::GetObject(const char* name) const
{
  if (name == nullptr)
    return nullptr;
  // The view lets the table be searched without building a string for the key.
  const auto found = m_objects.find(std::string_view(name));
  return found != m_objects.end() ? found->second.object : nullptr;
}

Containers::IIterator<IDynamicObject>* CDynamicObjectsDictionary::CreateIterator() const
{
  return new Containers::TStdIterator<IDynamicObject, const CObjects, CObjectOfEntry>(&m_objects);
}

Containers::IConstIterator<IDynamicObject>* CDynamicObjectsDictionary::CreateConstIterator() const
{
  return new Containers::TStdConstIterator<IDynamicObject, CObjects, CObjectOfEntry>(&m_objects);
}

Containers::IConstValueIterator<const char*>* CDynamicObjectsDictionary::CreateNamesIterator() const
{
  return new Containers::TStdConstValueIterator<const char*, CObjects, CNameOfEntry>(&m_objects);
}

Core::TIArgEventProvider<IConstDynamicObjectsDictionary::Entry&>& CDynamicObjectsDictionary::GetAddedEvent()
{
  return m_added;
}

Core::TIArgEventProvider<IConstDynamicObjectsDictionary::Entry&>& CDynamicObjectsDictionary::GetRemovedEvent()
{
  return m_removed;
}

bool CDynamicObjectsDictionary::AddObject(const char* name, IDynamicObject* object, bool owned)
{
  auto holder = std::make_unique<CHolder>(object, owned ? CHolder::Owned : CHolder::Borrowed);
  const auto [position, inserted] =
      m_objects.try_emplace(name != nullptr ? name : "", CSlot{object, std::move(holder)});
  if (!inserted)
    return false; // holder, still ours, destroys an owned object
  // Listeners get the table's copy of the name, which is never null, unlike the caller's pointer.
  Entry entry{position->first.c_str(), object};
  m_added.Notify(entry);
  return true;
}

std::unique_ptr<CDynamicObjectsDictionary::CHolder> CDynamicObjectsDictionary::Unlink(const char* name,
                                                                                      const CHolder* holder)
{
  // Searches again because an iterator from before the notification may be invalid. The holder
  // passed in is compared by address only, never dereferenced, as it may be gone already.
  const auto found = m_objects.find(std::string_view(name));
  if (found == m_objects.end() || found->second.holder.get() != holder)
    return nullptr;
  // Moved out before the erase, so the object outlives its entry and the caller decides when the
  // holder dies.
  std::unique_ptr<CHolder> unlinked = std::move(found->second.holder);
  m_objects.erase(found);
  return unlinked;
}

void CDynamicObjectsDictionary::RemoveObject(const char* name)
{
  if (name == nullptr)
    return;
  const auto found = m_objects.find(std::string_view(name));
  if (found == m_objects.end())
    return;
  const CHolder* holder = found->second.holder.get();
  Entry entry{name, holder->Get()};
  m_removed.Notify(entry);
  Unlink(name, holder); // destroyed here, with an owned object
}

IDynamicObject* CDynamicObjectsDictionary::DetachObject(const char* name, int* owned)
{
  if (name == nullptr)
    return nullptr;
  const auto found = m_objects.find(std::string_view(name));
  if (found == m_objects.end())
    return nullptr;
  const CHolder* holder = found->second.holder.get();
  IDynamicObject* object = holder->Get();
  // Written before the listeners run, so it is also set when one of them takes the entry away and
  // null is returned. Callers should test the returned pointer first.
  if (owned != nullptr)
    *owned = holder->IsOwned() ? 1 : 0;
  Entry entry{name, object};
  m_removed.Notify(entry);
  std::unique_ptr<CHolder> unlinked = Unlink(name, holder);
  if (!unlinked)
    return nullptr; // a listener took the entry away (and may have destroyed it)
  // The holder is destroyed on return; as a borrower it leaves the object alive for the caller.
  unlinked->Set(object, CHolder::Borrowed);
  return object;
}

void CDynamicObjectsDictionary::Clear()
{
  // Starts from begin() each round because listeners may add or remove entries. Entries added
  // meanwhile are removed too, so a listener that adds one for every removal would keep the loop
  // running.
  while (!m_objects.empty())
  {
    const auto first = m_objects.begin();
    // Copied because a listener may remove the entry, and its key with it, before Unlink needs the
    // name.
    const std::string name(first->first);
    const CHolder* holder = first->second.holder.get();
    Entry entry{first->first.c_str(), holder->Get()};
    m_removed.Notify(entry);
    Unlink(name.c_str(), holder);
  }
}
} // namespace Korva::Runtime
