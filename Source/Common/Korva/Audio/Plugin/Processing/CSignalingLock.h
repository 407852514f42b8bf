#pragma once

#include "Korva/Audio/Plugin/Processing/CChangeSignal.h"
#include "Korva/Core/Locks/ILock.h"
#include "Korva/System/Locks/CCriticalSection.h"

namespace Korva::Audio::Plugin {
// A lock that raises a change signal each time it is let go: the producers
// of a plug-in's MIDI queue add under it, so a steady block learns from the
// signal alone that events may wait (the queue sets its own flag inside the
// lock, before the release raises the signal). Those who only read the
// queue take the critical section itself.
class CSignalingLock final : public Core::ILock
{
public:
  CSignalingLock(System::CCriticalSection& lock, CChangeSignal& signal) : m_lock(lock), m_signal(signal) {}
  // They take and let go the section they wrap, which the analysis cannot
  // name as this lock.
  void Lock() override KORVA_ACQUIRE() KORVA_NO_THREAD_SAFETY_ANALYSIS { m_lock.Lock(); }
  void Unlock() override KORVA_RELEASE() KORVA_NO_THREAD_SAFETY_ANALYSIS
  {
    m_lock.Unlock();
    m_signal.Raise();
  }

private:
  System::CCriticalSection& m_lock;
  CChangeSignal& m_signal;
};
} // namespace Korva::Audio::Plugin
