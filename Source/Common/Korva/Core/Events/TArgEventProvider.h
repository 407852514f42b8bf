#pragma once

#include <cstdint>

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/Core/Events/TListenerList.h"

namespace Korva::Core {

// An event provider whose listeners take an argument. It has no lock and no
// enable switch; it is used on the thread of its owner. Each notification
// walks every listener that is not already running, also when notifications
// nest (each carries its own argument), and listeners may be added or removed
// while it runs.
template <typename A>
class TArgEventProvider : public virtual TIArgEventProvider<A>, public virtual TIArgNotify<A>
{
public:
  using Listener = TIArgCommand<A>;

  TArgEventProvider() = default;
  TArgEventProvider(const TArgEventProvider&) = delete;
  TArgEventProvider& operator=(const TArgEventProvider&) = delete;

  void AddListener(Listener* listener) override
  {
    if (listener != nullptr)
      m_listeners.Append(listener);
  }
  void AddListener(Listener& listener) override { AddListener(&listener); }

  // Removes the first entry, or with deleteIt every entry, then deletes the
  // listener and clears the pointer (also when it was not registered).
  void RemoveListener(Listener*& listener, bool deleteIt) override { m_listeners.Remove(listener, deleteIt); }

  // Removes every entry holding listener.
  void RemoveListener(Listener* listener) override
  {
    if (listener != nullptr)
      m_listeners.RemoveAll(listener);
  }

  ~TArgEventProvider() override = default;

  void Notify(A argument) override
  {
    // Most redraw requests of a frame have nobody listening: no walk then,
    // and no store to the owner's memory.
    if (m_listeners.IsEmpty())
      return;
    m_listeners.Walk(false, [&argument](Listener* listener) { listener->Execute(static_cast<A>(argument)); });
  }

  int32_t GetListenersCount() const { return m_listeners.GetCount(); }

private:
  Detail::TListenerList<Listener> m_listeners;
};

} // namespace Korva::Core
