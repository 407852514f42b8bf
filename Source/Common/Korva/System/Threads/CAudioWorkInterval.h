#pragma once

#include "Korva/System/Threads/CWorkGroupRef.h"

namespace Korva::System {

// The audio work interval a realtime producer starts, updates and finishes
// once per processing cycle, so that the threads joined to it count as one
// realtime job. Linux has no work intervals: the interval stays empty, every
// operation reports false and no thread is ever joined, so producers simply
// skip their interval bookkeeping.
class CAudioWorkInterval
{
public:
  // A null name gives "Vantrel Audio Realtime Group".
  explicit CAudioWorkInterval(const char* name = nullptr);
  ~CAudioWorkInterval();

  CAudioWorkInterval(const CAudioWorkInterval&) = delete;
  CAudioWorkInterval& operator=(const CAudioWorkInterval&) = delete;

  // The interval as a work group, for worker threads and pools to join.
  const CWorkGroupRef& GetWorkGroup() const { return m_group; }

  bool IsCurrentThreadJoined() const;
  bool StartInterval(double seconds);
  bool UpdateInterval(double seconds);
  bool FinishInterval();

private:
  CWorkGroupRef m_group;
};

} // namespace Korva::System
