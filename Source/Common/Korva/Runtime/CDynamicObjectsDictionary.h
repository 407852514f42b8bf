#pragma once

#include "Korva/Core/Events/TArgEventProvider.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/Runtime/IConstDynamicObjectsDictionary.h"
#include "Korva/Runtime/IDynamicObject.h"

#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Korva::Runtime {
namespace Detail {
// The names' hash, kept in each node of the dictionary: the hash is not
// noexcept, which is what makes the standard table keep it, so a lookup
// compares the texts of names of its hash only and walking a bucket hashes
// no name again. (Declared outside the dictionary: a class's own members
// cannot tell whether they throw until the class is complete.) Names are
// hashed as the standard library hashes texts, a word at a time, and looked
// up as views: a name asked for is measured once, and compared by length
// first. The table is looked up on every binding of a skin and every saved
// value.
struct CNameHash
{
  using is_transparent = void;
  size_t operator()(std::string_view text) const noexcept(false) { return std::hash<std::string_view>()(text); }
};
struct CNameEquals
{
  using is_transparent = void;
  bool operator()(std::string_view left, std::string_view right) const noexcept { return left == right; }
};
} // namespace Detail

// Named dynamic objects, owned or borrowed. Names are case-sensitive; a null
// name is the empty name. Listeners of the removed event still find the
// entry in the dictionary while they run.
class CDynamicObjectsDictionary : public virtual IDynamicObjectsDictionary
{
public:
  // A large dictionary (a model's) keeps its entries in a pool of its own; a
  // small one (a few metadata entries, of which an instance has hundreds)
  // takes them from the heap, where a pool's first chunks would be mostly
  // empty.
  enum class ESize
  {
    kLarge,
    kSmall,
  };
  explicit CDynamicObjectsDictionary(ESize size = ESize::kLarge);
  CDynamicObjectsDictionary(const CDynamicObjectsDictionary&) = delete;
  CDynamicObjectsDictionary& operator=(const CDynamicObjectsDictionary&) = delete;

  IDynamicObject* GetObject(const char* name) const override;
  Containers::IIterator<IDynamicObject>* CreateIterator() const override;
  Containers::IConstIterator<IDynamicObject>* CreateConstIterator() const override;
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override;
  Core::TIArgEventProvider<Entry&>& GetAddedEvent() override;
  Core::TIArgEventProvider<Entry&>& GetRemovedEvent() override;
  // Clears first, so the removed listeners hear about every entry.
  ~CDynamicObjectsDictionary() override;

  void Clear() override;
  bool AddObject(const char* name, IDynamicObject* object, bool owned) override;
  void RemoveObject(const char* name) override;
  // Takes the entry out without destroying its object; owned receives 1 when
  // the dictionary owned it (the caller now does), 0 when it was borrowed.
  // A null or unknown name returns null and leaves owned alone.
  virtual IDynamicObject* DetachObject(const char* name, int* owned);

  int GetCount() const { return static_cast<int>(m_objects.size()); }

private:
  using CHolder = Core::TOwnership<IDynamicObject>;
  // The object beside its holder, so a lookup reads the node only.
  struct CSlot
  {
    IDynamicObject* object;
    std::unique_ptr<CHolder> holder;
  };
  // The nodes and long names come from a pool of the dictionary's own, so a
  // model's entries lie together instead of between its objects: a lookup
  // among tens of thousands of entries then stays in few pages.
  using CObjects = std::pmr::unordered_map<std::pmr::string, CSlot, Detail::CNameHash, Detail::CNameEquals>;
  struct CObjectOfEntry;
  struct CNameOfEntry;

  // Unlinks the entry of name when it still holds holder; a listener may
  // have removed or replaced it while it was being notified.
  std::unique_ptr<CHolder> Unlink(const char* name, const CHolder* holder);

  // A large dictionary's only; declared before the table that allocates
  // from it.
  std::unique_ptr<std::pmr::unsynchronized_pool_resource> m_pool;
  CObjects m_objects;
  Core::TArgEventProvider<Entry&> m_added;
  Core::TArgEventProvider<Entry&> m_removed;
};
} // namespace Korva::Runtime
