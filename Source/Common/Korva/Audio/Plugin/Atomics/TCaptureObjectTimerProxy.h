#pragma once

#include <algorithm>
#include <atomic>
#include <memory>

#include "Korva/Audio/Plugin/Factories/CaptureObjectFactories.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Capture/StoredValues.h"
#include "Korva/DataModel/Proxies/TIConstCaptureObjectTimerProxy.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Invokers/ITimerProvider.h"

namespace Korva::DataModel {
// A string, curve, surface or custom property of the DSP core as a capture
// object of the skin model's thread. The core's factory fires its events on
// the audio thread; the proxy's listeners only store flags there. Each tick
// of the timer provider publishes a begun capture, drops the copy when the
// source changed and fires value-changed (any number of changes between two
// ticks give one), then publishes an ended capture. The copy is made again
// only when someone reads the value, so an object nobody shows costs no
// copies.
//
// Threads: the listeners run on any thread and store atomics only; every
// other operation runs on the timer provider's thread, but for
// EnableValueUpdate, which a state change calls on its own thread. The lock
// serialises UpdateValue's check and drop of the copy with EnableValueUpdate;
// value-changed fires outside it, so a change published as a pause begins
// may still be told once (its listener reads the value under the source's
// lock, after the state change). The source must outlive the proxy.
template <class IConstXInfo>
class TConstCaptureObjectTimerProxy
    : public virtual TIConstCaptureObjectTimerProxy<
          TIConstCaptureObject<typename TCaptureFactoryKind<IConstXInfo>::Argument, IConstXInfo>>
{
public:
  using Kind = TCaptureFactoryKind<IConstXInfo>;
  using Value = typename Kind::Argument;
  using Source = TIConstCaptureObjectFactory<IConstXInfo>;
  static constexpr int kDefaultRefreshMs = 50;
  // A shorter period would keep the timer thread spinning.
  static constexpr int kMinRefreshMs = 1;

  TConstCaptureObjectTimerProxy(Source& source, System::ITimerProvider* timers)
      : m_capturing(source.IsCapturing()), m_sourceCapturing(source.IsCapturing()), m_source(source),
        m_timers(timers)
  {
    m_source.GetBeginCaptureEvent().AddListener(m_beginListener);
    m_source.GetEndCaptureEvent().AddListener(m_endListener);
    m_source.GetValueChangedEvent().AddListener(m_valueListener);
    AddTimer();
  }

  ~TConstCaptureObjectTimerProxy() override
  {
    m_source.GetBeginCaptureEvent().RemoveListener(&m_beginListener);
    m_source.GetEndCaptureEvent().RemoveListener(&m_endListener);
    m_source.GetValueChangedEvent().RemoveListener(&m_valueListener);
    RemoveTimer();
  }

  TConstCaptureObjectTimerProxy(const TConstCaptureObjectTimerProxy&) = delete;
  TConstCaptureObjectTimerProxy& operator=(const TConstCaptureObjectTimerProxy&) = delete;

  Core::IEventProvider& GetValueChangedEvent() override { return m_valueChanged; }

  // The copy, made from the source when there is none. Without a source
  // value a text reads null and the other kinds the info's default.
  Value GetValue() const override
  {
    if (m_cache == nullptr)
      m_cache.reset(m_source.CreateValue());
    if constexpr (Kind::kIsText)
      return m_cache.get();
    else
      return m_cache != nullptr ? *m_cache : TStoredValue<IConstXInfo>::Default(GetInfo());
  }

  const IConstXInfo& GetInfo() const override { return m_source.GetInfo(); }
  const IConstXInfo& GetObjectInfo() const override { return m_source.GetInfo(); }

  // Live: the source's text. Not live: the copy's, or null without one.
  char* GetValueAsText() const override
  {
    if (m_live.load())
      return m_source.GetValueAsText();
    if (m_cache == nullptr)
      return nullptr;
    if constexpr (Kind::kIsText)
      return TStoredValue<IConstXInfo>::Text(GetInfo(), m_cache.get());
    else
      return TStoredValue<IConstXInfo>::Text(GetInfo(), *m_cache);
  }

  Core::IEventProvider& GetBeginCaptureEvent() override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_endCapture; }
  bool IsCapturing() const override { return m_capturing.load(); }

  void SetRefreshTime(int ms) override
  {
    RemoveTimer();
    m_refreshMs = std::max(ms, kMinRefreshMs);
    AddTimer();
  }
  int GetRefreshTime() override { return m_refreshMs; }

  // Publishes a pending change: the copy goes and value-changed fires.
  // Fired after the lock is let go: a listener reads the value again, which
  // takes the source's lock, while a state change holds that lock when it
  // pauses this proxy (EnableValueUpdate), the two locks in opposite orders.
  void UpdateValue() override
  {
    {
      const Core::CScopedLock guard(m_lock);
      if (!m_live.load() || !m_pending.exchange(false))
        return;
      m_cache.reset();
    }
    m_valueChanged.Notify();
  }

  // While not live changes stay pending, texts come from the copy and
  // writes are dropped.
  void EnableValueUpdate(bool live) override
  {
    const Core::CScopedLock guard(m_lock);
    m_live.store(live);
  }

  // The pause switch: a paused proxy's ticks do nothing.
  void SetTimerPaused(bool paused) override { m_running.store(!paused); }
  bool IsTimerPaused() const override { return !m_running.load(); }

  // One tick (public so that a caller driving its own clock can run it).
  void OnTimer()
  {
    if (!m_running.load())
      return;
    const bool capturing = m_sourceCapturing.load();
    const bool was = m_capturing.exchange(capturing);
    if (capturing && !was)
      m_beginCapture.Notify();
    UpdateValue();
    if (was && !capturing)
      m_endCapture.Notify();
  }

protected:
  bool IsLive() const { return m_live.load(); }
  bool ExchangeCapturing(bool capturing) { return m_capturing.exchange(capturing); }
  // After a write: the write's own notification is no news, so the flag is
  // taken first; the copy is read after that, so a change the other thread
  // makes until then is in it and a later one is pending for the next tick.
  void TakeWrite()
  {
    (void)m_pending.exchange(false);
    m_cache.reset(m_source.CreateValue());
    m_valueChanged.Notify();
  }
  void FireBeginCapture() { m_beginCapture.Notify(); }
  void FireEndCapture() { m_endCapture.Notify(); }

private:
  struct CFree
  {
    void operator()(const typename Kind::Object* value) const { Kind::Free(value); }
  };

  void AddTimer()
  {
    if (m_timers == nullptr)
      return;
    m_timerCommand = new CCommand(this, &TConstCaptureObjectTimerProxy::OnTimer);
    m_timers->AddTimer(m_refreshMs, m_timerCommand);
  }

  void RemoveTimer()
  {
    if (m_timers == nullptr || m_timerCommand == nullptr)
      return;
    m_timers->RemoveTimer(m_timerCommand, /*deleteIt=*/true);
    m_timerCommand = nullptr;
  }

  // Any thread (the audio thread for the DSP core's objects): stores only.
  void OnSourceValueChanged() { m_pending.store(true); }
  void OnSourceBeginCapture() { m_sourceCapturing.store(true); }
  void OnSourceEndCapture() { m_sourceCapturing.store(false); }

  using CCommand = Core::TCommand<TConstCaptureObjectTimerProxy>;
  Core::CEventProvider m_valueChanged;
  Core::CEventProvider m_beginCapture;
  Core::CEventProvider m_endCapture;
  std::atomic<bool> m_pending{false};
  std::atomic<bool> m_capturing;
  std::atomic<bool> m_sourceCapturing;
  // Timer thread only.
  mutable std::unique_ptr<const typename Kind::Object, CFree> m_cache;
  Source& m_source;
  System::ITimerProvider* m_timers;
  // Owned through the timer registration: removed with deletion.
  Core::ICommand* m_timerCommand = nullptr;
  CCommand m_valueListener{this, &TConstCaptureObjectTimerProxy::OnSourceValueChanged};
  CCommand m_beginListener{this, &TConstCaptureObjectTimerProxy::OnSourceBeginCapture};
  CCommand m_endListener{this, &TConstCaptureObjectTimerProxy::OnSourceEndCapture};
  std::atomic<bool> m_running{true};
  int m_refreshMs = kDefaultRefreshMs;
  System::CCriticalSection m_lock;
  std::atomic<bool> m_live{true};
};

// The writable form, for the DSP core's input objects; writes run on the
// timer provider's thread and are published at once.
template <class IConstXInfo>
class TCaptureObjectTimerProxy
    : public virtual TICaptureObjectTimerProxy<
          TIConstCaptureObject<typename TCaptureFactoryKind<IConstXInfo>::Argument, IConstXInfo>,
          TICaptureObject<typename TCaptureFactoryKind<IConstXInfo>::Argument, IConstXInfo>>,
      public TConstCaptureObjectTimerProxy<IConstXInfo>
{
  using Base = TConstCaptureObjectTimerProxy<IConstXInfo>;

public:
  using Value = typename Base::Value;
  using Source = TICaptureObjectFactory<IConstXInfo>;

  TCaptureObjectTimerProxy(Source& source, System::ITimerProvider* timers)
      : Base(source, timers), m_writableSource(source)
  {}

  void BeginCapture() override
  {
    const bool was = this->ExchangeCapturing(true);
    m_writableSource.BeginCapture();
    if (!was)
      this->FireBeginCapture();
  }

  void EndCapture() override
  {
    const bool was = this->ExchangeCapturing(false);
    m_writableSource.EndCapture();
    if (was)
      this->FireEndCapture();
  }

  // Dropped while not live; otherwise the copy becomes what the source holds
  // after the write, and value-changed fires at once.
  void SetValue(Value value) override
  {
    if (!this->IsLive())
      return;
    m_writableSource.SetValue(value);
    this->TakeWrite();
  }

  void SetValueFromText(const char* text) override
  {
    if (!this->IsLive())
      return;
    m_writableSource.SetValueFromText(text);
    this->TakeWrite();
  }

private:
  Source& m_writableSource;
};

using CConstCaptureStringTimerProxy = TConstCaptureObjectTimerProxy<Objects::IConstStringInfo>;
using CCaptureStringTimerProxy = TCaptureObjectTimerProxy<Objects::IConstStringInfo>;
using CConstCaptureCurveTimerProxy = TConstCaptureObjectTimerProxy<Objects::IConstCurveInfo>;
using CCaptureCurveTimerProxy = TCaptureObjectTimerProxy<Objects::IConstCurveInfo>;
using CConstCaptureSurfaceTimerProxy = TConstCaptureObjectTimerProxy<Objects::IConstSurfaceInfo>;
using CCaptureSurfaceTimerProxy = TCaptureObjectTimerProxy<Objects::IConstSurfaceInfo>;
using CConstCaptureCustomPropertyTimerProxy = TConstCaptureObjectTimerProxy<Objects::IConstCustomPropertyInfo>;
using CCaptureCustomPropertyTimerProxy = TCaptureObjectTimerProxy<Objects::IConstCustomPropertyInfo>;
} // namespace Korva::DataModel
