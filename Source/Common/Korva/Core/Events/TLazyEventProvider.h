#pragma once

#include "Korva/Core/Events/CEventProvider.h"

#include <atomic>

namespace Korva::Core {

// An event provider made when it is first asked for. Most model objects are
// never listened to (the members of a collection's items, the infos of
// values), and a provider made up front is a cache line of every such
// object; one asked for never is a null pointer, and notifying it a load.
//
// Threads: Get may be called from several threads at once, which agree on
// one provider (the loser of the race deletes its own). Notify makes
// nothing: a provider nobody asked for has no listener to run, so the
// audio thread may notify without allocating. The provider goes with this
// holder.
template <class EventProvider = CEventProvider>
class TLazyEventProvider
{
public:
  TLazyEventProvider() = default;
  TLazyEventProvider(const TLazyEventProvider&) = delete;
  TLazyEventProvider& operator=(const TLazyEventProvider&) = delete;
  ~TLazyEventProvider() { delete m_provider.load(std::memory_order_acquire); }

  EventProvider& Get() const
  {
    EventProvider* provider = m_provider.load(std::memory_order_acquire);
    if (provider != nullptr)
      return *provider;
    auto* made = new EventProvider();
    if (m_provider.compare_exchange_strong(provider, made, std::memory_order_acq_rel, std::memory_order_acquire))
      return *made;
    delete made;
    return *provider;
  }

  void Notify() const
  {
    if (EventProvider* provider = m_provider.load(std::memory_order_acquire))
      provider->Notify();
  }

private:
  mutable std::atomic<EventProvider*> m_provider{nullptr};
};

} // namespace Korva::Core
