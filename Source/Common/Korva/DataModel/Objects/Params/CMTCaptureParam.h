#pragma once

#include "Korva/Core/Locks/ITryLock.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/System/Invokers/CMTEventProvider.h"

namespace Korva::DataModel::Objects {
// The stored parameter that several threads share: the host, the audio thread
// and the editor of a plug-in, or the items of shared metadata. Its events
// are thread-safe, SetValue always clamps into the info's range, and every
// setter runs under the owner's lock (borrowed, may be null) for its whole
// duration, listeners included, so listeners must not wait for a thread that
// needs that lock.
//
// A NaN is refused by every setter (SetValue, TrySetValue, SetValueUnclamped)
// and the value stays as it was: it has no place in any range, and every
// value a plug-in's host, automation, preset, MIDI mapping or macro gives a
// plug-in's parameter is stored here before the DSP reads it, where a NaN
// would poison filter states for good. Infinities are clamped as any other
// value beyond the range (by SetValue; SetValueUnclamped stores them).
//
// The stored double is atomic: GetValue takes no lock and a reader on another
// thread sees the old or the new value. Without a lock the setters may run
// on several threads at once (a plug-in's host-facing copies: the host's
// setParameter on any thread, a state load under the plug-in's own lock):
// every store is atomic, the last one stays and each notifies. The audio thread writes only through
// TrySetValue, which gives up instead of waiting when another thread holds
// the owner's lock.
class CMTCaptureParam final : public TCaptureParam<System::CMTEventProvider>
{
  using Base = TCaptureParam<System::CMTEventProvider>;

public:
  explicit CMTCaptureParam(Core::ILock* lock = nullptr);

  // SetValue when the owner's lock can be taken at once; false, with nothing
  // changed or notified, when another thread holds it (or when the lock
  // cannot be tried at all). Never waits for the owner's lock.
  [[nodiscard]] bool TrySetValue(double value);

  void SetValueUnclamped(double value) override;

protected:
  void DoSetValue(double value) override;

private:
  // Clamping is always on: the switch of the single-threaded twin is hidden.
  using Base::SetClip;

  bool TryLock();

  Core::ITryLock* m_tryLock = nullptr;
  System::CCriticalSection* m_criticalSection = nullptr;
  Core::INotify* m_valueSetNotify = nullptr; // the value-set event's notify face
};
} // namespace Korva::DataModel::Objects
