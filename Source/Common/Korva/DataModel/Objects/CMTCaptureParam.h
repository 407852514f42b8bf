#pragma once

#include "Korva/Core/ITryLock.h"
#include "Korva/DataModel/Objects/CCaptureParam.h"
#include "Korva/System/CMTEventProvider.h"

namespace Korva::DataModel::Objects {
// The stored parameter that several threads share: the host, the audio thread
// and the editor of a plug-in, or the items of shared metadata. Its events
// are thread-safe, SetValue always clamps into the info's range, and every
// setter runs under the owner's lock (borrowed, may be null) for its whole
// duration, listeners included, so listeners must not wait for a thread that
// needs that lock.
//
// The stored double is atomic: GetValue takes no lock and a reader on another
// thread sees the old or the new value. The audio thread writes only through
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

private:
  // Clamping is always on: the switch of the single-threaded twin is hidden.
  using Base::SetClip;

  bool TryLock();

  Core::ITryLock* m_tryLock = nullptr;
  System::CCriticalSection* m_criticalSection = nullptr;
  Core::INotify* m_valueSetNotify = nullptr; // the value-set event's notify face
};
} // namespace Korva::DataModel::Objects
