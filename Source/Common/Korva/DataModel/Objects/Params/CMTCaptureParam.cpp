#include "Korva/DataModel/Objects/Params/CMTCaptureParam.h"

#include <cmath>

namespace Korva::DataModel::Objects {
CMTCaptureParam::CMTCaptureParam(Core::ILock* lock) : Base(lock)
{
  // Found once here, so the audio thread casts nothing. The critical section
  // has its own TryLock outside ITryLock.
  m_tryLock = dynamic_cast<Core::ITryLock*>(lock);
  if (m_tryLock == nullptr)
    m_criticalSection = dynamic_cast<System::CCriticalSection*>(lock);
  m_valueSetNotify = &dynamic_cast<Core::INotify&>(GetValueSetEvent());
}

void CMTCaptureParam::SetValueUnclamped(double value)
{
  if (!std::isnan(value))
    Base::SetValueUnclamped(value);
}

// SetValue and TrySetValue both store through here.
void CMTCaptureParam::DoSetValue(double value)
{
  if (!std::isnan(value))
    Base::DoSetValue(value);
}

bool CMTCaptureParam::TryLock()
{
  if (m_tryLock != nullptr)
    return m_tryLock->TryLock();
  return m_criticalSection != nullptr && m_criticalSection->TryLock();
}

bool CMTCaptureParam::TrySetValue(double value)
{
  Core::ILock* lock = GetLock();
  if (lock == nullptr)
  {
    SetValue(value);
    return true;
  }
  if (!TryLock())
    return false;
  // The body of SetValue under the lock just taken, without taking it again:
  // an ITryLock need not be recursive.
  struct CRelease
  {
    Core::ILock* lock;
    ~CRelease() { lock->Unlock(); }
  } const release{lock};
  DoSetValue(value);
  m_valueSetNotify->Notify();
  return true;
}
} // namespace Korva::DataModel::Objects
