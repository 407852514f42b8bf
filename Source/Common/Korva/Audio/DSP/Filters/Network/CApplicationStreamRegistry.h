#pragma once

#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include <map>
#include <memory>

namespace Korva::Audio::IO::TCPIO {
class CNetworkStreamBuffer;
} // namespace Korva::Audio::IO::TCPIO

namespace Korva::Audio::DSP::Filters {

// The stream buffers of the "Application" scope, one per port, each held by
// exactly one send filter at a time. One per process; any thread.
class CApplicationStreamRegistry
{
public:
  static CApplicationStreamRegistry& Get();

  // A new buffer for the port, or null when another filter holds it.
  IO::TCPIO::CNetworkStreamBuffer* Acquire(int port);
  // Destroys the buffer and frees its port; null is ignored.
  void Release(IO::TCPIO::CNetworkStreamBuffer* buffer);
  bool IsHeld(int port);

private:
  System::CCriticalSection m_lock;
  std::map<int, std::unique_ptr<IO::TCPIO::CNetworkStreamBuffer>> m_buffers KORVA_GUARDED_BY(m_lock);
};

} // namespace Korva::Audio::DSP::Filters
