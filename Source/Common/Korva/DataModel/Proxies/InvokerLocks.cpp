/*
 * Finds an invoker's own lock by its dynamic type; a null invoker casts to null and so gives null.
 */
#include "Korva/DataModel/Proxies/InvokerLocks.h"

#include "Korva/System/Invokers/CMutexThreadInvoker.h"

namespace Korva::DataModel {

Core::ILock* GetInvokerOwnLock(System::IThreadInvoker* invoker)
{
  auto* mutexInvoker = dynamic_cast<System::CMutexThreadInvoker*>(invoker);
  return mutexInvoker != nullptr ? &mutexInvoker->GetLock() : nullptr;
}

} // namespace Korva::DataModel
