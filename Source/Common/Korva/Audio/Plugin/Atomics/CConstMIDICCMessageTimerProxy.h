#pragma once

#include <atomic>

#include "Korva/Audio/Plugin/MIDI/CMIDICCMessage.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Values/IRefreshTime.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Invokers/ITimerProvider.h"

namespace Korva::Audio::Plugin {

// A read-only copy of a last-message record for the timer thread. Each tick
// first has the source deliver what the audio thread stored (its listeners,
// this proxy's among them, run there), then publishes the latest message of
// the period and notifies at most once of each kind. A source that fires as
// it stores, on another thread, only has its event copied under a short
// lock and flags set. Destroy the proxy before its source and its timer
// service.
class CConstMIDICCMessageTimerProxy : public CMIDICCMessage, public virtual Core::IRefreshTime
{
public:
  static constexpr int kDefaultRefreshTimeMs = 50;

  CConstMIDICCMessageTimerProxy(IConstMIDICCMessage& source, System::ITimerProvider& timers);
  CConstMIDICCMessageTimerProxy(const CConstMIDICCMessageTimerProxy&) = delete;
  CConstMIDICCMessageTimerProxy& operator=(const CConstMIDICCMessageTimerProxy&) = delete;
  ~CConstMIDICCMessageTimerProxy() override;

  void SetRefreshTime(int ms) override;
  int GetRefreshTime() override { return m_refreshTimeMs; }

  // The proxy's own events, fired on the timer thread.
  Core::IEventProvider& GetChangedEvent() override { return m_proxyChangedEvent; }
  Core::IEventProvider& GetReceivedEvent() override { return m_proxyReceivedEvent; }

  // One timer tick (public so that a caller driving its own clock can run it).
  void OnTimer();

private:
  void OnSourceReceived();
  void OnSourceChanged();

  Core::CEventProvider m_proxyChangedEvent;
  Core::CEventProvider m_proxyReceivedEvent;
  // Set by the source's listener, cleared by the timer thread; an atomic so
  // the hand-over is well defined when the source fires on its own thread.
  std::atomic<bool> m_received{false};
  bool m_changed KORVA_GUARDED_BY(m_lock) = false;
  IConstMIDICCMessage& m_source;
  System::ITimerProvider& m_timers;
  Core::TCommand<CConstMIDICCMessageTimerProxy> m_receivedListener;
  Core::TCommand<CConstMIDICCMessageTimerProxy> m_changedListener;
  Core::TCommand<CConstMIDICCMessageTimerProxy> m_timerCommand;
  int m_refreshTimeMs = kDefaultRefreshTimeMs;
  MIDI::CMIDIEvent m_pending KORVA_GUARDED_BY(m_lock);
  System::CCriticalSection m_lock;
};

} // namespace Korva::Audio::Plugin
