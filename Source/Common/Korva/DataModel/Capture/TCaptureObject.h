#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/Core/Events/TLazyEventProvider.h"
#include "Korva/Core/Locks/ILock.h"
#include "Korva/DataModel/Capture/StoredValues.h"

#include <atomic>

namespace Korva::DataModel {
// The stored capture object: it owns its info (by value), stores its value,
// and fires value-changed only on a real change (by the kind's equality) and
// value-set after every SetValue; begin- and end-capture fire once per
// transition. With a lock, every setter runs under it and the events fire
// inside it; the getters take no lock. Without one (the single-threaded
// objects) everything runs on the thread of the model. The four events are
// made when first asked for (TLazyEventProvider): a value nobody listens to
// (a collection item's member) keeps four pointers, not four providers.
//
// Extension point: DoSetValue decides what a SetValue stores (the parameter
// clamps, the custom property runs its initialiser); SetValueUnclamped stores
// without it and without the value-set event.
template <class IConstXInfo, class CXInfo, class EventProvider = Core::CEventProvider>
class TCaptureObject : public virtual TICaptureObject<typename TStoredValue<IConstXInfo>::Value, IConstXInfo>
{
public:
  using CStored = TStoredValue<IConstXInfo>;
  using Value = typename CStored::Value;

  // Stores the info's default value (a clone for function objects and custom
  // property values) and fires value-changed (nobody listens yet).
  explicit TCaptureObject(Core::ILock* lock = nullptr) : m_lock(lock) { StoreDefault(); }
  TCaptureObject(const TCaptureObject&) = delete;
  TCaptureObject& operator=(const TCaptureObject&) = delete;
  ~TCaptureObject() override = default;

  Core::IEventProvider& GetValueChangedEvent() override { return m_valueChanged.Get(); }
  Value GetValue() const override { return m_value.Get(); }
  const IConstXInfo& GetInfo() const override { return m_info; }
  const IConstXInfo& GetObjectInfo() const override { return m_info; }
  char* GetValueAsText() const override { return CStored::Text(m_info, GetValue()); }
  void SetValueFromText(const char* text) override { CStored::SetFromText(*this, text); }

  Core::IEventProvider& GetBeginCaptureEvent() override { return m_beginCapture.Get(); }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_endCapture.Get(); }
  bool IsCapturing() const override { return m_capturing.load(std::memory_order_acquire); }
  void BeginCapture() override { SetCapturing(true, m_beginCapture); }
  void EndCapture() override { SetCapturing(false, m_endCapture); }

  void SetValue(Value value) override
  {
    const Core::CScopedLock guard(m_lock);
    DoSetValue(value);
    m_valueSet.Notify();
  }

  // Stores the value when it differs, without the kind's own rules (no
  // clamping) and without the value-set event.
  virtual void SetValueUnclamped(Value value)
  {
    const Core::CScopedLock guard(m_lock);
    StoreIfChanged(value);
  }

  // Fired after every SetValue, changed or not.
  Core::IEventProvider& GetValueSetEvent() { return m_valueSet.Get(); }
  // The owner's write access to the info.
  CXInfo& GetWritableInfo() { return m_info; }
  Core::ILock* GetLock() const { return m_lock; }

protected:
  virtual void DoSetValue(Value value) { StoreIfChanged(value); }

  // Stores and fires value-changed when there is no value yet or value is
  // not equal to the stored one. The caller holds the lock.
  void StoreIfChanged(Value value)
  {
    if (m_hasValue.load(std::memory_order_relaxed) && m_value.Equals(value))
      return;
    m_value.Store(value);
    m_hasValue.store(true, std::memory_order_relaxed);
    m_valueChanged.Notify();
  }

  CStored& GetStored() { return m_value; }
  bool HasValue() const { return m_hasValue.load(std::memory_order_relaxed); }
  void MarkStored()
  {
    m_hasValue.store(true, std::memory_order_relaxed);
    m_valueChanged.Notify();
  }

private:
  void StoreDefault()
  {
    if (CStored::HasDefault(m_info))
      StoreIfChanged(CStored::Default(m_info));
  }

  void SetCapturing(bool capturing, const Core::TLazyEventProvider<EventProvider>& event)
  {
    const Core::CScopedLock guard(m_lock);
    if (m_capturing.load(std::memory_order_relaxed) == capturing)
      return;
    m_capturing.store(capturing, std::memory_order_release);
    event.Notify();
  }

  // What every set reads comes first, together; the info, read when the
  // value is shown or saved, after it.
  Core::ILock* m_lock;
  // Written under m_lock when there is one; atomic because IsCapturing reads
  // it without the lock from other threads.
  std::atomic<bool> m_capturing{false};
  // Atomic, as the value of a parameter is: an object without a lock that
  // threads share (a plug-in's host-facing parameters, set by the host and
  // by a state load at once) stores from several threads.
  std::atomic<bool> m_hasValue{false};
  Core::TLazyEventProvider<EventProvider> m_valueChanged;
  Core::TLazyEventProvider<EventProvider> m_valueSet;
  Core::TLazyEventProvider<EventProvider> m_beginCapture;
  Core::TLazyEventProvider<EventProvider> m_endCapture;
  CStored m_value;
  CXInfo m_info;
};
} // namespace Korva::DataModel
