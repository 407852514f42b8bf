/*
 * Decides on each timer tick whether blocks still arrive, and runs the idle step when they do not.
 * Activity resets the count of silent ticks. Once that count reaches the takeover time the host
 * flag is cleared, and the same tick can go on to run the step.
 */
#include "Korva/Audio/Plugin/Processing/CProcessingIdleWatch.h"

#include "Korva/System/Locks/CBlockGate.h"
#include "Korva/System/Locks/CCriticalSection.h"

namespace Korva::Audio::Plugin {
bool CProcessingIdleWatch::Tick(System::CBlockGate& processingLock, Core::TIArgCommand<int>& idleStep,
                                double sampleRate)
{
  return TickWith(processingLock, idleStep, sampleRate);
}

bool CProcessingIdleWatch::Tick(System::CCriticalSection& processingLock, Core::TIArgCommand<int>& idleStep,
                                double sampleRate)
{
  return TickWith(processingLock, idleStep, sampleRate);
}

template <class TLock>
bool CProcessingIdleWatch::TickWith(TLock& processingLock, Core::TIArgCommand<int>& idleStep, double sampleRate)
{
  if (m_activity.exchange(false, std::memory_order_relaxed))
    m_idleTicks = 0;
  else if (IsHostProcessing())
    CountIdleTick(processingLock);
  else
    m_idleTicks = 0;

  if (IsHostProcessing() || !processingLock.TryLock())
    return false;
  // A block may have begun between the test and the lock.
  const bool idle = !IsHostProcessing();
  // At 48000 Hz this is 2400 samples.
  if (idle)
    idleStep.Execute(static_cast<int>(sampleRate * (kTickMs / 1000.0)));
  processingLock.Unlock();
  return idle;
}

template <class TLock>
void CProcessingIdleWatch::CountIdleTick(TLock& processingLock)
{
  ++m_idleTicks;
  // The 30th silent tick reaches 1500 ms. If the lock is busy, the count stays and the next silent
  // tick tries again.
  if (m_idleTicks * kTickMs < kTakeoverMs || !processingLock.TryLock())
    return;
  m_idleTicks = 0;
  m_hostProcessing.store(false, std::memory_order_relaxed);
  processingLock.Unlock();
}
} // namespace Korva::Audio::Plugin
