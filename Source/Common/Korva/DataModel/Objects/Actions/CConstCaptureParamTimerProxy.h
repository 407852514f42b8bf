#pragma once

#include <atomic>
#include <cstdint>

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Objects/Params/CPublishedValues.h"
#include "Korva/DataModel/Proxies/TIConstCaptureObjectTimerProxy.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Invokers/ITimerProvider.h"

namespace Korva::DataModel::Objects {
// Mirrors a parameter that may change on another thread and delivers its
// changes on the timer provider's thread, at each tick: begin-capture, then
// value-changed, then end-capture. Any number of source changes between two
// ticks give one value-changed. The source's listeners only set flags; the
// proxy's events fire on the timer's thread, under the proxy's lock. The
// source must outlive the proxy.
//
// A source with an IPublishedValue face (a DSP value in a published block)
// fires no change event per value: the proxy does not listen for one, and
// its tick compares the block's generation with the last one it saw, taking
// no lock when nothing moved; when it moved, it reads its value and fires
// only when the value differs bit for bit from its copy.
class CConstCaptureParamTimerProxy : public virtual TIConstCaptureObjectTimerProxy<IConstCaptureParam>
{
public:
  static constexpr int kDefaultRefreshMs = 50;
  // A shorter period would keep the timer thread spinning.
  static constexpr int kMinRefreshMs = 1;

  CConstCaptureParamTimerProxy(IConstCaptureParam& source, System::ITimerProvider* timers);
  ~CConstCaptureParamTimerProxy() override;
  CConstCaptureParamTimerProxy(const CConstCaptureParamTimerProxy&) = delete;
  CConstCaptureParamTimerProxy& operator=(const CConstCaptureParamTimerProxy&) = delete;

  Core::IEventProvider& GetValueChangedEvent() override { return m_valueChanged; }
  double GetValue() const override { return m_value.load(std::memory_order_acquire); }
  const IConstParamInfo& GetInfo() const override { return m_source.GetInfo(); }
  const IConstParamInfo& GetObjectInfo() const override { return m_source.GetObjectInfo(); }
  char* GetValueAsText() const override { return m_source.GetValueAsText(); }
  Core::IEventProvider& GetBeginCaptureEvent() override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_endCapture; }
  bool IsCapturing() const override { return m_capturing.load(); }

  // Periods below kMinRefreshMs are raised to it.
  void SetRefreshTime(int ms) override;
  int GetRefreshTime() override { return m_refreshTime; }
  void UpdateValue() override;
  void EnableValueUpdate(bool enable) override;
  // Polling reads the source at every tick, also without a notification,
  // and announces only real differences.
  void SetPolling(bool polling) { m_polling.store(polling); }
  void SetTimerPaused(bool paused) override { m_timerRefresh.store(!paused); }
  bool IsTimerPaused() const override { return !m_timerRefresh.load(); }

protected:
  virtual void OnTimer();
  IConstCaptureParam& GetSourceParam() const { return m_source; }
  void SetCachedValue(double value) { m_value.store(value, std::memory_order_release); }
  bool TakeSourceChanged() { return m_sourceChanged.exchange(false); }
  bool ExchangeCapturing(bool capturing) { return m_capturing.exchange(capturing); }
  void FireValueChanged() { m_valueChanged.Notify(); }
  void FireBeginCapture() { m_beginCapture.Notify(); }
  void FireEndCapture() { m_endCapture.Notify(); }

private:
  void AddTimer();
  void RemoveTimer();
  void OnSourceValueChanged() { m_sourceChanged.store(true); }
  // The tick's test before it takes the lock, only for a published source:
  // false when there is nothing to publish (it then notes the generation).
  bool TakePublishedNews();
  void UpdatePublishedValue(bool polling) KORVA_REQUIRES(m_lock);
  void OnSourceBeginCapture() { m_sourceCapturing.store(true); }
  void OnSourceEndCapture() { m_sourceCapturing.store(false); }

  IConstCaptureParam& m_source;
  System::ITimerProvider* m_timers;
  // Written on the model thread only (no exchange needed), read anywhere.
  std::atomic<double> m_value;
  std::atomic<bool> m_capturing;
  std::atomic<bool> m_sourceCapturing;
  std::atomic<bool> m_sourceChanged{false};
  // Null unless the source's value lives in a published block.
  const CPublishedValues* m_published = nullptr;
  int m_publishedIndex = 0;
  // The block's generation the last update saw; the model thread's (the
  // tick reads it before taking the lock, the update writes it under it).
  std::uint64_t m_seenGeneration = 0;
  using CCommand = Core::TCommand<CConstCaptureParamTimerProxy>;
  CCommand m_valueListener{this, &CConstCaptureParamTimerProxy::OnSourceValueChanged};
  CCommand m_beginListener{this, &CConstCaptureParamTimerProxy::OnSourceBeginCapture};
  CCommand m_endListener{this, &CConstCaptureParamTimerProxy::OnSourceEndCapture};
  // Owned through the timer registration: removed with deletion.
  Core::ICommand* m_timerCommand = nullptr;
  std::atomic<bool> m_timerRefresh{true};
  bool m_updateEnabled KORVA_GUARDED_BY(m_lock) = true;
  std::atomic<bool> m_polling{false};
  int m_refreshTime = kDefaultRefreshMs;
  System::CCriticalSection m_lock;
  Core::CEventProvider m_valueChanged;
  Core::CEventProvider m_beginCapture;
  Core::CEventProvider m_endCapture;
};

// The writable timer proxy; writes run in the caller's thread.
class CCaptureParamTimerProxy : public virtual TICaptureObjectTimerProxy<IConstCaptureParam, ICaptureParam>,
                                public CConstCaptureParamTimerProxy
{
public:
  CCaptureParamTimerProxy(ICaptureParam& source, System::ITimerProvider* timers);

  void BeginCapture() override;
  void EndCapture() override;
  // Notifies at once; the next tick adds nothing for this change, but does
  // publish a change the source's thread made after it.
  void SetValue(double value) override;
  void SetValueFromText(const char* text) override;

private:
  ICaptureParam& m_writableSource;
};
} // namespace Korva::DataModel::Objects
