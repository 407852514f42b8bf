#pragma once

#include <atomic>

#include "Korva/Audio/Plugin/Factories/TCaptureObjectFactoryBase.h"
#include "Korva/CoreUtilities/TDynamicCollection.h"

namespace Korva::Audio::Plugin {

// The face of one output of the DSP core (string, curve, surface or custom
// property) towards the other threads. The factory holds its own copy of
// the last published value: readers copy that copy under the shared output
// lock, never the core's object, which the audio thread goes on changing
// and may free as soon as the publish cycle is over.
template <class IConstXInfo>
class TMTCaptureObjectFactory
    : public TCaptureObjectFactoryBase<IConstXInfo, DataModel::TICaptureObjectFactory<IConstXInfo>>
{
  using Base = TCaptureObjectFactoryBase<IConstXInfo, DataModel::TICaptureObjectFactory<IConstXInfo>>;

public:
  using Kind = typename Base::Kind;
  using Created = typename Kind::Created;
  using Argument = typename Kind::Argument;

  TMTCaptureObjectFactory() = default;
  TMTCaptureObjectFactory(const TMTCaptureObjectFactory&) = delete;
  TMTCaptureObjectFactory& operator=(const TMTCaptureObjectFactory&) = delete;
  ~TMTCaptureObjectFactory() override { Kind::Free(m_held); }

  // A copy of the held value; null when none is held (or for a null text).
  Created CreateValue() const override
  {
    this->LockShared();
    Created copy = m_held != nullptr ? Kind::Copy(Held()) : nullptr;
    this->UnlockShared();
    return copy;
  }

  // Stores a copy when the value differs; the value-changed event fires in
  // every case, after the lock is released.
  void SetValue(Argument value) override
  {
    this->Lock();
    Store(value);
    m_changed.store(true, std::memory_order_release);
    this->Unlock();
    this->m_valueChangedEvent.Notify();
  }

  // Owner operation, called with the lock held by the publish cycle: takes
  // a copy of the core's object when it differs from the held one and
  // marks the factory changed whatever it found. The cycle holds the lock
  // under its own name for it (the one given to SetLock), which the
  // analysis cannot match to this factory.
  void PublishValue(Argument value) KORVA_NO_THREAD_SAFETY_ANALYSIS
  {
    Store(value);
    m_changed.store(true, std::memory_order_release);
  }

  // Called without the lock: fires the value-changed event once when the
  // factory was marked changed.
  void NotifyIfChanged()
  {
    if (m_changed.exchange(false, std::memory_order_acq_rel))
      this->m_valueChangedEvent.Notify();
  }

private:
  Argument Held() const KORVA_REQUIRES(this)
  {
    if constexpr (Kind::kIsText)
      return m_held;
    else
      return *m_held;
  }

  // Curves and surfaces compare by identity, so a republished core object
  // (changed in place since) is always copied again.
  void Store(Argument value) KORVA_REQUIRES(this)
  {
    if constexpr (Kind::kIsText)
    {
      if (Kind::Equal(m_held, value))
        return;
    }
    else if (m_held != nullptr && Kind::Equal(m_held, value))
      return;
    const typename Kind::Object* previous = m_held;
    m_held = Kind::Copy(value);
    Kind::Free(previous);
  }

  // Owned; under the factory lock (this object, as the lock its base
  // forwards to).
  const typename Kind::Object* m_held KORVA_GUARDED_BY(this) = nullptr;
  std::atomic<bool> m_changed{true};
};

// The output factories of one kind, owned by the collection, sized once by
// the owner (growing would drop them: factories are never copied) and handed out
// only through their read-only face.
template <class IConstXInfo>
class TConstMTCaptureObjectFactories
    : public CoreUtilities::TDynamicCollection<
          TMTCaptureObjectFactory<IConstXInfo>, DataModel::TIConstCaptureObjectFactory<IConstXInfo>,
          Containers::IVector<DataModel::TIConstCaptureObjectFactory<IConstXInfo>>,
          Core::TNCDynamicVector<TMTCaptureObjectFactory<IConstXInfo>, Core::CStepGrowthStrategy>>
{};

} // namespace Korva::Audio::Plugin
