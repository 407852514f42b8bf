/*
 * Carries MIDI controller messages from a source to listeners on a timer. The source's two events
 * leave their news in m_received and, under m_lock, in m_pending with m_changed; OnTimer collects
 * both and fires the proxy's own events. Listeners and timer stay registered from constructor to
 * destructor.
 */
#include "Korva/Audio/Plugin/Atomics/CConstMIDICCMessageTimerProxy.h"

#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "Korva/Core/Locks/CScopedLock.h"

namespace Korva::Audio::Plugin {

CConstMIDICCMessageTimerProxy::CConstMIDICCMessageTimerProxy(IConstMIDICCMessage& source,
                                                             System::ITimerProvider& timers)
    : m_source(source), m_timers(timers), m_receivedListener(this, &CConstMIDICCMessageTimerProxy::OnSourceReceived),
      m_changedListener(this, &CConstMIDICCMessageTimerProxy::OnSourceChanged),
      m_timerCommand(this, &CConstMIDICCMessageTimerProxy::OnTimer)
{
  m_source.GetReceivedEvent().AddListener(m_receivedListener);
  m_source.GetChangedEvent().AddListener(m_changedListener);
  m_timers.AddTimer(m_refreshTimeMs, &m_timerCommand);
}

CConstMIDICCMessageTimerProxy::~CConstMIDICCMessageTimerProxy()
{
  m_source.GetReceivedEvent().RemoveListener(&m_receivedListener);
  m_source.GetChangedEvent().RemoveListener(&m_changedListener);
  // False, because the command is a member and must not be deleted by the timer service.
  m_timers.RemoveTimer(&m_timerCommand, false);
}

void CConstMIDICCMessageTimerProxy::SetRefreshTime(int ms)
{
  m_refreshTimeMs = ms;
  m_timers.RemoveTimer(&m_timerCommand, false);
  m_timers.AddTimer(m_refreshTimeMs, &m_timerCommand);
}

void CConstMIDICCMessageTimerProxy::OnSourceReceived()
{
  m_received.store(true, std::memory_order_release);
}

void CConstMIDICCMessageTimerProxy::OnSourceChanged()
{
  Core::CScopedLock lock(&m_lock);
  MIDI::CopyMIDIEvent(m_source.GetEvent(), m_pending);
  m_changed = true;
}

void CConstMIDICCMessageTimerProxy::OnTimer()
{
  // Called before m_lock is taken, since OnSourceChanged may run inside this call and takes it
  // itself.
  m_source.DeliverStored();
  bool changed = false;
  {
    Core::CScopedLock lock(&m_lock);
    changed = m_changed;
    if (changed)
    {
      GetStoredEvent() = m_pending;
      m_changed = false;
    }
  }
  // The flag is cleared before notifying, so a message arriving meanwhile counts for the next
  // tick. Three messages since the last tick give one notification.
  if (m_received.exchange(false, std::memory_order_acq_rel))
    m_proxyReceivedEvent.Notify();
  if (changed)
    m_proxyChangedEvent.Notify();
}

} // namespace Korva::Audio::Plugin
