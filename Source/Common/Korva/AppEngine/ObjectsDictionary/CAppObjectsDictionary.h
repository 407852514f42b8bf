#pragma once

#include "Korva/AppEngine/ObjectsDictionary/IAppObjectsDictionary.h"
#include "Korva/Runtime/CDynamicObjectsDictionary.h"

namespace Korva::AppEngine {
// A model's objects by identifier (case-sensitive, one entry per
// identifier), owned or borrowed, with added and removed events. A second
// object under an identifier already held is refused, never swapped in: the
// refusal goes to the message log and an owned newcomer is destroyed at once.
// Listeners of the removed event still reach the object while they run.
//
// No lock: a dictionary lives on the thread of the model that owns it;
// objects of other threads are reached through multi-thread proxies.
class CAppObjectsDictionary : public virtual IAppObjectsDictionary
{
public:
  // log is not owned and may be null.
  explicit CAppObjectsDictionary(Core::IMessageLog* log = nullptr) : m_log(log) {}
  CAppObjectsDictionary(const CAppObjectsDictionary&) = delete;
  CAppObjectsDictionary& operator=(const CAppObjectsDictionary&) = delete;
  // The store clears itself first, so the removed listeners hear about every
  // entry.
  ~CAppObjectsDictionary() override = default;

  Runtime::IDynamicObject* GetObject(const char* id) const override { return m_store.GetObject(id); }
  Containers::IIterator<Runtime::IDynamicObject>* CreateIterator() const override { return m_store.CreateIterator(); }
  Containers::IConstIterator<Runtime::IDynamicObject>* CreateConstIterator() const override
  {
    return m_store.CreateConstIterator();
  }
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override
  {
    return m_store.CreateNamesIterator();
  }
  Core::TIArgEventProvider<Entry&>& GetAddedEvent() override { return m_store.GetAddedEvent(); }
  Core::TIArgEventProvider<Entry&>& GetRemovedEvent() override { return m_store.GetRemovedEvent(); }

  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;
  Core::IMessageLog* GetMessageLog() const override { return m_log; }
  void Clear() override { m_store.Clear(); }
  // False for an identifier already held, reported to the log when one is
  // set. The caller must not touch an owned object after a refusal.
  bool AddObject(const char* id, Runtime::IDynamicObject* object, bool owned) override;
  Runtime::IDynamicObject* DetachObject(const char* id, int* owned) override
  {
    return m_store.DetachObject(id, owned);
  }
  void RemoveObject(const char* id) override { m_store.RemoveObject(id); }

  int GetCount() const { return m_store.GetCount(); }

private:
  Runtime::CDynamicObjectsDictionary m_store;
  Core::IMessageLog* m_log; // not owned
};
} // namespace Korva::AppEngine
