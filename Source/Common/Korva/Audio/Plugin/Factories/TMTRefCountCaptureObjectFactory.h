#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <thread>

#include "Korva/Audio/Plugin/Factories/TCaptureObjectFactoryBase.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Lifetime/RefCountItem.h"
#include "Korva/CoreUtilities/TDynamicCollection.h"
#include "Korva/System/Locks/CCriticalSection.h"

namespace Korva::Audio::Plugin {

// The holder of a text item: its own copy of the text.
class CTextItemHolder
{
public:
  explicit CTextItemHolder(const char* text) : m_text(text) {}
  const char* Get() const { return m_text.GetString(); }

private:
  Core::CCharString m_text;
};

// The face of one input of the DSP core (string, curve, surface or custom
// property) towards its writers. The current value lives in a
// reference-counted item: a writer never changes a value the audio thread
// may use, it builds a new item and swaps it in, retiring the old one. The
// audio thread takes a reference to the current item (TakeChangedValue) and
// drops the one it held before, which the retired list still references, so
// it never frees a value. A retired item is released once only the list
// holds it, and only on the owner thread when one is set.
template <class IConstXInfo>
class TMTRefCountCaptureObjectFactory
    : public TCaptureObjectFactoryBase<IConstXInfo, DataModel::TICaptureObjectFactory<IConstXInfo>>
{
  using Base = TCaptureObjectFactoryBase<IConstXInfo, DataModel::TICaptureObjectFactory<IConstXInfo>>;

public:
  using Kind = typename Base::Kind;
  using Created = typename Kind::Created;
  using Argument = typename Kind::Argument;
  using Object = typename Kind::Object;
  using Item = typename Kind::Item;
  using PostCreateCommand = Core::TIArgCommand<Object*>;

  TMTRefCountCaptureObjectFactory() = default;
  TMTRefCountCaptureObjectFactory(const TMTRefCountCaptureObjectFactory&) = delete;
  TMTRefCountCaptureObjectFactory& operator=(const TMTRefCountCaptureObjectFactory&) = delete;

  ~TMTRefCountCaptureObjectFactory() override
  {
    if (m_current != nullptr)
      m_current->Release();
    std::list<Item*> retired;
    {
      Core::CScopedLock lock(m_retiredLock);
      retired.swap(m_retired);
    }
    for (Item* item : retired)
      item->Release();
  }

  // A copy of the current value; null before the first value.
  Created CreateValue() const override
  {
    this->LockShared();
    Created copy = m_current != nullptr ? Kind::Copy(ValueOf(*m_current)) : nullptr;
    this->UnlockShared();
    return copy;
  }

  // Installs a copy of value unless it equals the current one.
  void SetValue(Argument value) override
  {
    if (IsUnchanged(value))
    {
      Collect();
      return;
    }
    Install(MakeItem(value));
  }

  // Installs object itself, taking ownership (strings: as SetValue). An
  // object equal to the current value is kept in the retired list and freed
  // by a later collection (maybe this one): the answer is false then.
  bool SetValueAdopt(Object* object)
  {
    if constexpr (Kind::kIsText)
    {
      SetValue(object);
      return true;
    }
    else
    {
      Item* item = new Core::MTRefCountItem<Object*>(object);
      if (IsUnchanged(*object))
      {
        RetireAndCollect(item);
        return false;
      }
      Install(item);
      return true;
    }
  }

  // Owner operations.
  void SetPostCreateCommand(PostCreateCommand* command) { m_postCreate.reset(command); }
  // Runs change on the current value itself (nothing before the first
  // value), which every holder of it sees: a preparation hands the values
  // the core holds a new audio set-up. The value is held by a reference of
  // our own meanwhile, not under the lock: the change may call into a
  // hosted plug-in, which may call back.
  template <class Change>
  void ChangeCurrentValue(Change&& change)
  {
    static_assert(!Kind::kIsText, "texts are not changed in place");
    Item* current = HoldCurrent();
    if (current == nullptr)
      return;
    if (current->Get() != nullptr)
      change(*current->Get());
    current->Release();
  }
  void CollectRetiredValues() { Collect(); }
  // Called with the factory lock held (the apply step, on the audio thread):
  // a new reference to the current item when it changed since the last
  // call, else null. Allocates nothing. The caller holds the lock under
  // its own name for it (the one given to SetLock), which the analysis
  // cannot match to this factory.
  Item* TakeChangedValue() KORVA_NO_THREAD_SAFETY_ANALYSIS
  {
    if (!m_changed.load(std::memory_order_relaxed) || m_current == nullptr)
      return nullptr;
    m_changed.store(false, std::memory_order_relaxed);
    m_current->AddRef();
    return m_current;
  }
  // May be asked without the lock (a hint); exact under it.
  bool IsChanged() const { return m_changed.load(std::memory_order_relaxed); }
  // For checks: the number of retired items not yet released.
  int GetRetiredCount() const
  {
    Core::CScopedLock lock(m_retiredLock);
    return static_cast<int>(m_retired.size());
  }

private:
  static Argument ValueOf(const Item& item)
  {
    if constexpr (Kind::kIsText)
      return item.Get();
    else
      return *item.Get();
  }

  Item* MakeItem(Argument value)
  {
    if constexpr (Kind::kIsText)
      return new Core::MTRefCountItem<const char*, CTextItemHolder>(value);
    else
    {
      Object* copy = Kind::Copy(value);
      if (m_postCreate)
        m_postCreate->Execute(copy);
      return new Core::MTRefCountItem<Object*>(copy);
    }
  }

  // A reference of the caller's own to the current item (null before the
  // first value), so another writer that retires and collects it meanwhile
  // cannot free it under the caller.
  Item* HoldCurrent()
  {
    this->Lock();
    Item* current = m_current;
    if (current != nullptr)
      current->AddRef();
    this->Unlock();
    return current;
  }

  bool IsUnchanged(Argument value)
  {
    Item* current = HoldCurrent();
    if (current == nullptr)
      return false;
    bool unchanged = false;
    if constexpr (Kind::kIsText)
      unchanged = Kind::Equal(current->Get(), value);
    else if constexpr (std::is_same_v<Object, DataModel::Objects::IDynamicPropertyValue>)
      unchanged = value.IsEqual(*current->Get());
    else
      unchanged = current->Get() == &value;
    // While we held it the count was at least 2 for a retired item, so it
    // was never collected; dropping our reference leaves it to the list.
    current->Release();
    return unchanged;
  }

  void Install(Item* item)
  {
    this->Lock();
    Item* old = m_current;
    m_current = item;
    m_changed.store(true, std::memory_order_relaxed);
    this->Unlock();
    RetireAndCollect(old);
    this->m_valueChangedEvent.Notify();
  }

  void Collect() { RetireAndCollect(nullptr); }

  // Puts retired (when given) on the retired list and frees what nobody
  // references any more, after letting the list's lock go (see ReleaseAll).
  void RetireAndCollect(Item* retired)
  {
    std::list<Item*> unreferenced;
    {
      Core::CScopedLock lock(m_retiredLock);
      if (retired != nullptr)
        m_retired.push_back(retired);
      TakeUnreferencedLocked(unreferenced);
    }
    ReleaseAll(unreferenced);
  }

  // References are only ever added to the current item, under the factory
  // lock: a retired item whose count fell to 1 (the list's) can be reached
  // by nobody any more, and is moved (spliced, allocating nothing) from the
  // list into unreferenced. Any thread that writes or collects frees them: a
  // host may create the plug-in on one thread and load its states on
  // another that it never calls again, and what only the creating thread
  // freed would pile up there. The audio thread never comes here (every
  // writer waits for the retired list's lock), and the core hands the
  // references it drops to a thread of its own, so a block never frees a
  // value.
  void TakeUnreferencedLocked(std::list<Item*>& unreferenced) KORVA_REQUIRES(m_retiredLock)
  {
    for (auto it = m_retired.begin(); it != m_retired.end();)
    {
      auto next = std::next(it);
      if ((*it)->GetRefCount() == 1)
        unreferenced.splice(unreferenced.end(), m_retired, it);
      it = next;
    }
  }
  // Frees the items taken from the list, after its lock was let go: a value
  // may hold a plug-in (a grid's cell) whose destruction stops it and takes
  // that plug-in's own locks, and other threads hold such locks while they
  // write this factory's values (a plug-in being built under its own
  // pending changes). Freed under the list's lock, the two orders would
  // close a cycle between a load that frees the old cells and one that
  // builds the new.
  static void ReleaseAll(std::list<Item*>& unreferenced)
  {
    for (Item* item : unreferenced)
      item->Release();
    unreferenced.clear();
  }

  // Under the factory lock (this object, as the lock its base forwards to).
  Item* m_current KORVA_GUARDED_BY(this) = nullptr;
  mutable System::CCriticalSection m_retiredLock;
  // Oldest first.
  std::list<Item*> m_retired KORVA_GUARDED_BY(m_retiredLock);
  std::atomic<bool> m_changed{true}; // written under the factory lock
  std::unique_ptr<PostCreateCommand> m_postCreate;
};

// The input factories of one kind, owned by the collection and sized once by
// the owner (growing would drop them: factories are never copied).
template <class IConstXInfo>
class TMTRefCountCaptureObjectFactories
    : public CoreUtilities::TDynamicCollection<
          TMTRefCountCaptureObjectFactory<IConstXInfo>, DataModel::TICaptureObjectFactory<IConstXInfo>,
          Containers::IVector<DataModel::TICaptureObjectFactory<IConstXInfo>>,
          Core::TNCDynamicVector<TMTRefCountCaptureObjectFactory<IConstXInfo>, Core::CStepGrowthStrategy>>
{};

} // namespace Korva::Audio::Plugin
