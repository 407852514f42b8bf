#pragma once

#include <atomic>
#include <cstdint>

namespace Korva::Audio::VST3Host {
// Requests to read a hosted plug-in's parameter values again, because the
// plug-in changed them under the host (a state load, its "values changed"
// restart notice). Requests come from any thread; only the update thread,
// where the controller may be asked, serves them. From a request until the
// pass that serves it has run, the host's copies of the values may be stale,
// so a value set off the update thread must not be dropped for equalling
// one. Lock-free: two counters, the second advanced by the serving thread.
class CParamRefreshRequests
{
public:
  void Request() { m_requested.fetch_add(1); }
  // A request is waiting for its pass.
  bool IsPending() const { return m_requested.load() != m_served.load(); }

  // On the update thread: runs refresh when a request waits. The requests
  // made before it started are served once it returns; one made meanwhile
  // stays pending, for the pass its requester asked for. A pass nested in
  // refresh (the plug-in's notice answering our own call) may serve more;
  // the outer one then leaves its count alone.
  template <class Refresh>
  void Serve(Refresh&& refresh)
  {
    uint32_t served = m_served.load();
    const uint32_t taken = m_requested.load();
    if (taken == served)
      return;
    refresh();
    m_served.compare_exchange_strong(served, taken);
  }

private:
  std::atomic<uint32_t> m_requested{0};
  std::atomic<uint32_t> m_served{0};
};
} // namespace Korva::Audio::VST3Host
