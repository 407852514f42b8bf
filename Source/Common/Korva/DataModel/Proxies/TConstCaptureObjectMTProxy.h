#pragma once

#include <atomic>
#include <cassert>
#include <cstdint>
#include <memory>

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Proxies/CGatedInvoker.h"
#include "Korva/DataModel/Proxies/InvokerLocks.h"
#include "Korva/DataModel/Capture/StoredValues.h"
#include "Korva/DataModel/Proxies/TIConstCaptureObjectProxy.h"
#include "Korva/Runtime/TInterfaceTraits.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Invokers/CMTEventProvider.h"
#include "Korva/System/Invokers/IThreadInvoker.h"

namespace Korva::DataModel {
namespace Detail {
// The proxy whose write the calling thread is running, if any.
inline thread_local const void* t_proxyWriting = nullptr;
} // namespace Detail

// A capture object of a model living on another thread (the source thread),
// seen from the target thread through the same interface. The proxy keeps
// copies of the value, the info and the value's text; it listens to the
// source on the source thread, hands notifications to the target thread
// through the target invoker, fetches stale copies on the source thread when
// they are read, and writes on the source thread (waiting each time).
// Without a target invoker the proxy is read from one thread and value and
// capture notifications come from the source thread.
//
// Changes coalesce: any number of source changes before the target thread
// runs the delivery fire value-changed once; at most one update and one
// capture delivery are queued at a time.
//
// Lifetimes and locks:
// - Deliveries are posted through a gate that the destructor shuts first, so
//   a delivery still queued for a destroyed proxy does nothing. Destroy the
//   proxy on the target thread (or any thread but the source's).
// - With a target invoker the reader lock serialises reads, fetches, writes
//   and deliveries on the reading side, and is held while waiting for the
//   source thread (or, without a source invoker, while the source runs on the
//   reader's thread under its own lock). Without one the single reading
//   thread takes no lock at all, so it never waits for the source holding one. Nothing on the source side ever takes it: on the source thread
//   the proxy reads, fetches and notifies without it, and a source listener
//   takes it only on the target thread, the one reading thread there is. A
//   listener that ran on any other thread (a source set from a third thread,
//   or any source without a target invoker) under the source's lock and
//   waited for the reader lock would close a cycle with a reader that holds
//   it and waits for that source lock.
// - The relay of the metadata's "display_changed" is deleted on the source
//   thread when the proxy goes, and deleting it waits for a delivery it is
//   running on the target thread; so that delivery only marks and posts, and
//   never waits for the source thread itself.
// - With a mutex invoker (shared metadata) every thread is the source's: the
//   reader lock is then that invoker's lock, under which its sources notify,
//   so reads, fetches, writes and the sources' notifications take one lock,
//   and the proxy fires its own events only while holding it.
// - The proxy's own writes are told from other changes by the writing thread
//   (an own write's notification arrives on the thread that runs the write),
//   not by a flag of the proxy: with a mutex invoker several threads write at
//   once, and a change made by another thread meanwhile must keep its mark.
// - Flags crossing the two threads are atomics.
template <class IConst, class CXInfo>
class TConstCaptureObjectMTProxy : public virtual TIConstCaptureObjectProxy<IConst>
{
public:
  using Value = typename TCaptureObjectTraits<IConst>::Value;
  using IConstXInfo = typename TCaptureObjectTraits<IConst>::Info;
  using CStored = TStoredValue<IConstXInfo>;

  // Called on the thread that will use the proxy; waits for the source thread.
  TConstCaptureObjectMTProxy(IConst& source, System::IThreadInvoker* targetInvoker,
                             System::IThreadInvoker* sourceInvoker)
      : m_valueChanged(MakeEvent(targetInvoker)), m_beginCapture(MakeEvent(targetInvoker)),
        m_endCapture(MakeEvent(targetInvoker)), m_targetInvoker(targetInvoker), m_sourceInvoker(sourceInvoker),
        m_invokerLock(GetInvokerOwnLock(sourceInvoker)), m_source(source), m_deliveries(targetInvoker)
  {
    RunOnSource(m_connectCommand);
    if (m_shownCapturing.load())
      m_beginCapture->Notify();
  }

  ~TConstCaptureObjectMTProxy() override
  {
    // Shutting the gate waits for a delivery running on the target thread,
    // which may itself wait for the source thread.
    assert((m_targetInvoker == nullptr || m_sourceInvoker == nullptr || !m_sourceInvoker->IsCurrentThread() ||
            m_targetInvoker->IsCurrentThread()) &&
           "destroy the proxy on its target thread, not on the source thread");
    m_deliveries.Close();
    RunOnSource(m_disconnectCommand);
  }

  TConstCaptureObjectMTProxy(const TConstCaptureObjectMTProxy&) = delete;
  TConstCaptureObjectMTProxy& operator=(const TConstCaptureObjectMTProxy&) = delete;

  Core::IEventProvider& GetValueChangedEvent() override { return *m_valueChanged; }

  Value GetValue() const override
  {
    auto* self = const_cast<TConstCaptureObjectMTProxy*>(this);
    if (m_targetInvoker == nullptr)
      self->UpdateValue();
    if (m_invokerLock != nullptr)
    {
      // Any thread may read, fetch or write: the copy is read under the lock
      // too (a pointer value still points into the copy).
      const Core::CScopedLock guard(m_invokerLock);
      if (m_live.load() && m_valueStale.load())
        self->RunOnSource(self->m_fetchValueCommand);
      return m_cache.Get();
    }
    if (m_valueStale.load())
    {
      const Core::CScopedLock guard(ReaderLock());
      if (m_live.load() && m_valueStale.load())
        self->RunOnSource(self->m_fetchValueCommand);
    }
    return m_cache.Get();
  }

  const IConstXInfo& GetInfo() const override
  {
    if (m_targetInvoker == nullptr && m_infoStale.load())
    {
      auto* self = const_cast<TConstCaptureObjectMTProxy*>(this);
      const Core::CScopedLock guard(ReaderLock());
      if (m_live.load() && m_infoStale.load())
        self->RunOnSource(self->m_fetchInfoCommand);
    }
    return m_info;
  }
  const IConstXInfo& GetObjectInfo() const override { return GetInfo(); }

  char* GetValueAsText() const override
  {
    auto* self = const_cast<TConstCaptureObjectMTProxy*>(this);
    if (m_targetInvoker == nullptr)
      self->UpdateValue();
    const Core::CScopedLock guard(ReaderLock());
    if (m_textStale.load() && m_live.load())
      self->RunOnSource(self->m_fetchTextCommand);
    return m_text.Duplicate();
  }

  Core::IEventProvider& GetBeginCaptureEvent() override { return *m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvent() override { return *m_endCapture; }
  bool IsCapturing() const override
  {
    if (m_targetInvoker == nullptr)
    {
      const Core::CScopedLock guard(m_invokerLock);
      const_cast<TConstCaptureObjectMTProxy*>(this)->ApplyCapture();
    }
    return m_shownCapturing.load();
  }

  // Fires what is pending, at most once each: value-changed, then the info's
  // change event (after refetching a stale info).
  void UpdateValue() override
  {
    const Core::CScopedLock guard(ReaderLock());
    if (!m_live.load())
      return;
    if (m_valuePending.exchange(0) != 0)
      m_valueChanged->Notify();
    if (m_infoPending.exchange(0) != 0)
    {
      if (m_infoStale.load())
        RunOnSource(m_fetchInfoCommand);
      InfoChangeNotifier().Notify();
    }
  }

  // While not live nothing is fetched or fired; what arrives stays pending
  // and the next UpdateValue after going live again fires it.
  void EnableValueUpdate(bool live) override
  {
    const Core::CScopedLock guard(ReaderLock());
    m_live.store(live);
  }

protected:
  // Runs command on the source thread and waits for it.
  void RunOnSource(Core::ICommand& command)
  {
    if (m_sourceInvoker == nullptr || m_sourceInvoker->IsCurrentThread())
      command.Execute();
    else
      (void)m_sourceInvoker->InvokeAndWait(command, /*deleteAfter=*/false);
  }

  // The reader lock, or none on the source thread (see the class comment).
  // An invoker that counts every thread as its own runs the source side on
  // every thread: its own lock, the one its sources notify under, is then
  // the reader lock of all of them. Without a target invoker there is one
  // reading thread and nothing of its side to serialise, so it waits for the
  // source thread holding no lock: the source side notifies that thread's
  // listeners directly, and a listener that reached for a lock the waiting
  // reader held would never get it.
  Core::ILock* ReaderLock() const
  {
    if (m_invokerLock != nullptr)
      return m_invokerLock;
    if (m_targetInvoker == nullptr)
      return nullptr;
    if (m_sourceInvoker != nullptr && m_sourceInvoker->IsCurrentThread())
      return nullptr;
    return &m_lock;
  }

  // Stores value when it is a change by the kind's test; true when it was.
  bool StoreIfChanged(Value value)
  {
    if (m_hasValue && m_cache.Equals(value))
      return false;
    m_cache.Store(value);
    m_hasValue = true;
    return true;
  }

  // For the writable proxy.
  // Null unless the source invoker counts every thread as its own; then the
  // proxy notifies only while holding it, as its sources do, so that a
  // listener that reads the proxy takes the two locks in one order.
  Core::ILock* InvokerLock() const { return m_invokerLock; }
  const CStored& GetCache() const { return m_cache; }
  Core::CEventProvider& ValueChangedNotifier() { return *m_valueChanged; }
  Core::CEventProvider& BeginCaptureNotifier() { return *m_beginCapture; }
  Core::CEventProvider& EndCaptureNotifier() { return *m_endCapture; }
  Core::CCharString& GetTextCache() { return m_text; }
  void MarkTextStale() { m_textStale.store(true); }
  void ClearValueStale() { m_valueStale.store(false); }
  bool IsValueStale() const { return m_valueStale.load(); }
  bool IsLive() const { return m_live.load(); }
  bool ExchangeShownCapturing(bool capturing) { return m_shownCapturing.exchange(capturing); }
  Core::ICommand& FetchValueCommand() { return m_fetchValueCommand; }

  // Marks the calling thread as running this proxy's write to the source for
  // its lifetime; nests (a proxy of a proxy) and restores what it found.
  class COwnWriteScope
  {
  public:
    explicit COwnWriteScope(const TConstCaptureObjectMTProxy& proxy) : m_previous(Detail::t_proxyWriting)
    {
      Detail::t_proxyWriting = &proxy;
    }
    ~COwnWriteScope() { Detail::t_proxyWriting = m_previous; }
    COwnWriteScope(const COwnWriteScope&) = delete;
    COwnWriteScope& operator=(const COwnWriteScope&) = delete;

  private:
    const void* m_previous;
  };

private:
  bool IsOwnWriteOnThisThread() const { return Detail::t_proxyWriting == this; }

  static std::unique_ptr<Core::CEventProvider> MakeEvent(System::IThreadInvoker* targetInvoker)
  {
    if (targetInvoker != nullptr)
      return std::make_unique<Core::CEventProvider>();
    return std::make_unique<System::CMTEventProvider>();
  }

  // Infos notify through a plain provider of their own.
  Core::CEventProvider& InfoChangeNotifier() { return dynamic_cast<Core::CEventProvider&>(m_info.GetChangeEvent()); }

  bool OnTargetThread() const { return m_targetInvoker == nullptr || m_targetInvoker->IsCurrentThread(); }

  // Source thread.
  void Connect()
  {
    m_source.GetBeginCaptureEvent().AddListener(m_beginListener);
    m_source.GetEndCaptureEvent().AddListener(m_endListener);
    m_source.GetValueChangedEvent().AddListener(m_valueListener);
    m_source.GetObjectInfo().GetChangeEvent().AddListener(m_infoListener);
    ConnectDisplayRelay();
    FetchValue();
    FetchInfo();
    const bool capturing = m_source.IsCapturing();
    m_sourceCapturing.store(capturing);
    m_shownCapturing.store(capturing);
  }

  void ConnectDisplayRelay()
  {
    const auto* metadata = m_source.GetObjectInfo().GetMetadata();
    if (metadata == nullptr)
      return;
    auto* factory = const_cast<Runtime::INamedObjectsFactory*>(static_cast<const Runtime::INamedObjectsFactory*>(metadata));
    void* relay = factory->CreateObject("display_changed",
                                        Runtime::TInterfaceTraits<Core::IEventProvider>::GetInterfaceId(),
                                        m_targetInvoker);
    if (relay == nullptr)
      return;
    m_displayRelay.reset(static_cast<Core::IEventProvider*>(relay));
    m_displayRelay->AddListener(m_displayListener);
  }

  // Source thread.
  void Disconnect()
  {
    m_source.GetBeginCaptureEvent().RemoveListener(&m_beginListener);
    m_source.GetEndCaptureEvent().RemoveListener(&m_endListener);
    m_source.GetValueChangedEvent().RemoveListener(&m_valueListener);
    m_source.GetObjectInfo().GetChangeEvent().RemoveListener(&m_infoListener);
    if (m_displayRelay != nullptr)
    {
      m_displayRelay->RemoveListener(&m_displayListener);
      m_displayRelay.reset();
    }
  }

  // The fetches run on the source thread while the reader waits. An invoker
  // that counts every thread as its own (a mutex invoker) runs them on the
  // reading thread instead, concurrently with source changes notified on the
  // writing thread; so each fetch clears its stale flag before it reads the
  // source, never after. A change notified after the clear marks the copy
  // stale again and the next read fetches anew. A change notified before it
  // was stored before it, and the exchange reads the notification's store,
  // so the source read that follows sees that change (or a newer one).
  // Clearing after the read would wipe the mark of a change made between
  // the two and leave the old copy in place for good.
  void FetchValue()
  {
    (void)m_valueStale.exchange(false);
    (void)StoreIfChanged(m_source.GetValue());
  }

  void FetchText()
  {
    (void)m_textStale.exchange(false);
    char* text = m_source.GetValueAsText();
    if (text != nullptr)
      m_text.AttachBuffer(text);
    else
      m_text.SetString("");
  }

  void FetchInfo()
  {
    (void)m_infoStale.exchange(false);
    Core::CEventProvider& changeEvent = InfoChangeNotifier();
    changeEvent.EnableNotifications(false);
    const IConstXInfo& info = m_source.GetObjectInfo();
    m_info.CopyFromWithoutMetadata(info);
    m_info.AttachMetadata(info.GetMetadata(), /*owned=*/false);
    changeEvent.EnableNotifications(true);
  }

  // Source listeners.
  // The proxy's own write leaves the copy as written (a clamping source shows
  // its own value in the text, fetched anew on the next read) and notifies
  // nothing: the writer notifies the proxy's listeners itself.
  void OnSourceValueChanged()
  {
    m_textStale.store(true);
    if (IsOwnWriteOnThisThread())
      return;
    m_valueStale.store(true);
    m_valuePending.store(1);
    if (m_targetInvoker == nullptr)
    {
      // Listeners of a proxy without target invoker run on the source side;
      // the provider is thread-safe and the exchange fires each change once.
      if (m_live.load() && m_valuePending.exchange(0) != 0)
        m_valueChanged->Notify();
      return;
    }
    if (!OnTargetThread())
    {
      PostUpdate();
      return;
    }
    const Core::CScopedLock guard(ReaderLock());
    if (m_live.load() && m_valuePending.exchange(0) != 0)
      m_valueChanged->Notify();
  }

  void OnSourceBeginCapture()
  {
    m_sourceCapturing.store(true);
    if (m_shownCapturing.load())
      return;
    DispatchCapture();
  }

  void OnSourceEndCapture()
  {
    m_sourceCapturing.store(false);
    if (!m_shownCapturing.load())
      return;
    DispatchCapture();
  }

  void OnSourceInfoChanged()
  {
    m_infoStale.store(true);
    m_infoPending.store(1);
    if (m_targetInvoker == nullptr)
      return;
    if (!OnTargetThread())
    {
      PostUpdate();
      return;
    }
    const Core::CScopedLock guard(ReaderLock());
    if (m_live.load() && m_infoPending.exchange(0) != 0)
    {
      if (m_infoStale.load())
        FetchInfo();
      InfoChangeNotifier().Notify();
    }
  }

  // Without a target invoker the reader's next read brings the proxy up to
  // date; updating from here would take the reader lock on the source thread.
  // With one, the update is posted also when the relay delivers on the target
  // thread: updating inside the relay's delivery could wait for the source
  // thread (a fetch, or a listener that reads), which may be deleting the
  // relay and waiting for that very delivery.
  void OnDisplayChanged()
  {
    m_textStale.store(true);
    if (m_targetInvoker != nullptr)
      PostUpdate();
  }

  void DispatchCapture()
  {
    if (!OnTargetThread())
    {
      if (!m_capturePosted.exchange(true))
        (void)m_deliveries.Post(m_captureDelivery);
      return;
    }
    ApplyCapture();
  }

  void ApplyCapture()
  {
    const bool capturing = m_sourceCapturing.load();
    if (m_shownCapturing.exchange(capturing) == capturing)
      return;
    if (capturing)
      m_beginCapture->Notify();
    else
      m_endCapture->Notify();
  }

  // One update delivery queued at a time: the posted flag is cleared before
  // the delivery consumes the pending flags, so a change that comes after
  // the consumption posts again.
  void PostUpdate()
  {
    if (!m_updatePosted.exchange(true))
      (void)m_deliveries.Post(m_updateDelivery);
  }

  void DeliverUpdate()
  {
    m_updatePosted.store(false);
    UpdateValue();
  }

  void DeliverCapture()
  {
    m_capturePosted.store(false);
    ApplyCapture();
  }

  std::unique_ptr<Core::CEventProvider> m_valueChanged;
  std::unique_ptr<Core::CEventProvider> m_beginCapture;
  std::unique_ptr<Core::CEventProvider> m_endCapture;
  // Created and deleted on the source thread.
  std::unique_ptr<Core::IEventProvider> m_displayRelay;
  System::IThreadInvoker* m_targetInvoker;
  System::IThreadInvoker* m_sourceInvoker;
  // The source invoker's own lock when it counts every thread as its own.
  Core::ILock* m_invokerLock;
  // Written by the fetches on the source thread while the reader waits, read
  // on the reading side.
  CStored m_cache;
  bool m_hasValue = false;
  CXInfo m_info;
  std::atomic<bool> m_valueStale{true};
  std::atomic<bool> m_infoStale{true};
  std::atomic<bool> m_textStale{true};
  std::atomic<int32_t> m_valuePending{0};
  std::atomic<int32_t> m_infoPending{0};
  std::atomic<bool> m_shownCapturing{false};
  std::atomic<bool> m_sourceCapturing{false};
  Core::CCharString m_text;
  IConst& m_source;

  using CCommand = Core::TCommand<TConstCaptureObjectMTProxy>;
  CCommand m_valueListener{this, &TConstCaptureObjectMTProxy::OnSourceValueChanged};
  CCommand m_beginListener{this, &TConstCaptureObjectMTProxy::OnSourceBeginCapture};
  CCommand m_endListener{this, &TConstCaptureObjectMTProxy::OnSourceEndCapture};
  CCommand m_infoListener{this, &TConstCaptureObjectMTProxy::OnSourceInfoChanged};
  CCommand m_displayListener{this, &TConstCaptureObjectMTProxy::OnDisplayChanged};
  CCommand m_updateDelivery{this, &TConstCaptureObjectMTProxy::DeliverUpdate};
  CCommand m_captureDelivery{this, &TConstCaptureObjectMTProxy::DeliverCapture};
  CCommand m_fetchValueCommand{this, &TConstCaptureObjectMTProxy::FetchValue};
  CCommand m_fetchTextCommand{this, &TConstCaptureObjectMTProxy::FetchText};
  CCommand m_fetchInfoCommand{this, &TConstCaptureObjectMTProxy::FetchInfo};
  CCommand m_connectCommand{this, &TConstCaptureObjectMTProxy::Connect};
  CCommand m_disconnectCommand{this, &TConstCaptureObjectMTProxy::Disconnect};

  std::atomic<bool> m_live{true};
  std::atomic<bool> m_updatePosted{false};
  std::atomic<bool> m_capturePosted{false};
  mutable System::CCriticalSection m_lock;
  // Last: shut first by the destructor, while everything it delivers to lives.
  CGatedInvoker m_deliveries;
};
} // namespace Korva::DataModel
