/*
 * Lends out at most one stream buffer per port and owns it until Release. A port counts as free
 * when its map entry is absent or null, and the map is only touched under m_lock.
 */
#include "Korva/Audio/DSP/Filters/Network/CApplicationStreamRegistry.h"

#include "Korva/Audio/IO/TCPIO/CNetworkStreamBuffer.h"
#include "Korva/Core/Locks/CScopedLock.h"

namespace Korva::Audio::DSP::Filters {

CApplicationStreamRegistry& CApplicationStreamRegistry::Get()
{
  static CApplicationStreamRegistry registry;
  return registry;
}

IO::TCPIO::CNetworkStreamBuffer* CApplicationStreamRegistry::Acquire(int port)
{
  Core::CScopedLock lock(m_lock);
  auto& entry = m_buffers[port];
  if (entry != nullptr)
    return nullptr;
  entry = std::make_unique<IO::TCPIO::CNetworkStreamBuffer>(port);
  return entry.get();
}

void CApplicationStreamRegistry::Release(IO::TCPIO::CNetworkStreamBuffer* buffer)
{
  if (buffer == nullptr)
    return;
  Core::CScopedLock lock(m_lock);
  const auto found = m_buffers.find(buffer->GetId());
  // The pointer has to match as well as the port. Erasing under the lock destroys the buffer
  // before the port can be acquired again.
  if (found != m_buffers.end() && found->second.get() == buffer)
    m_buffers.erase(found);
}

bool CApplicationStreamRegistry::IsHeld(int port)
{
  Core::CScopedLock lock(m_lock);
  const auto found = m_buffers.find(port);
  return found != m_buffers.end() && found->second != nullptr;
}

} // namespace Korva::Audio::DSP::Filters
