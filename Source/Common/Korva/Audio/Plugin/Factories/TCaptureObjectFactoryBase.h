#pragma once

#include <atomic>

#include "Korva/Audio/Plugin/Factories/CaptureObjectFactories.h"
#include "Korva/Core/Locks/ILock.h"
#include "Korva/System/Invokers/CMTEventProvider.h"

namespace Korva::Audio::Plugin {

// What the output and the input factories share: the info, the shared lock,
// the events and the capture flag. Interface is the factory interface the
// derived factory implements.
template <class IConstXInfo, class Interface>
class TCaptureObjectFactoryBase : public virtual Interface, public virtual Core::ILock
{
public:
  using Kind = DataModel::TCaptureFactoryKind<IConstXInfo>;

  Core::IEventProvider& GetValueChangedEvent() override { return m_valueChangedEvent; }
  const IConstXInfo& GetInfo() const override { return m_info; }
  const DataModel::IConstObjectInfo& GetObjectInfo() const override { return m_info; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return m_beginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_endCaptureEvent; }
  bool IsCapturing() const override { return m_capturing.load(std::memory_order_relaxed); }

  // Strings: a copy of the held text; the other kinds: the info's name.
  char* GetValueAsText() const override
  {
    if constexpr (Kind::kIsText)
      return this->CreateValue();
    else
      return CoreUtilities::DuplicateString(m_info.GetName());
  }

  // Strings: SetValue; the other kinds: nothing.
  void SetValueFromText(const char* text) override
  {
    if constexpr (Kind::kIsText)
      this->SetValue(text);
  }

  // The capture state is only reported to listeners, not acted on.
  void BeginCapture() override
  {
    if (!m_capturing.exchange(true))
      m_beginCaptureEvent.Notify();
  }
  void EndCapture() override
  {
    if (m_capturing.exchange(false))
      m_endCaptureEvent.Notify();
  }

  // Without a shared lock every operation runs unguarded. A lock's own
  // implementation, which the thread-safety analysis takes on trust.
  void Lock() override KORVA_ACQUIRE() KORVA_NO_THREAD_SAFETY_ANALYSIS
  {
    if (m_lock != nullptr)
      m_lock->Lock();
  }
  void Unlock() override KORVA_RELEASE() KORVA_NO_THREAD_SAFETY_ANALYSIS
  {
    if (m_lock != nullptr)
      m_lock->Unlock();
  }

  // Owner operations.
  void SetLock(Core::ILock* lock) { m_lock = lock; }
  // A copy of source's fields; source's metadata is attached, not copied.
  void InitInfo(const IConstXInfo& source)
  {
    Kind::InitInfo(m_info, source);
    m_info.AttachMetadata(source.GetMetadata(), /*owned=*/false);
  }

protected:
  TCaptureObjectFactoryBase() = default;
  ~TCaptureObjectFactoryBase() override = default;

  // The same lock, for const readers.
  void LockShared() const KORVA_ACQUIRE() KORVA_NO_THREAD_SAFETY_ANALYSIS
  {
    const_cast<TCaptureObjectFactoryBase*>(this)->Lock();
  }
  void UnlockShared() const KORVA_RELEASE() KORVA_NO_THREAD_SAFETY_ANALYSIS
  {
    const_cast<TCaptureObjectFactoryBase*>(this)->Unlock();
  }

  System::CMTEventProvider m_valueChangedEvent;

private:
  Core::ILock* m_lock = nullptr;
  typename Kind::Info m_info;
  System::CMTEventProvider m_beginCaptureEvent;
  System::CMTEventProvider m_endCaptureEvent;
  std::atomic<bool> m_capturing{false};
};

} // namespace Korva::Audio::Plugin
