#pragma once

#include "Korva/Core/Locks/ILock.h"
#include "Korva/System/Invokers/IThreadInvoker.h"

namespace Korva::DataModel {
// The lock an invoker runs its commands under when it counts every thread as
// its own (System::CMutexThreadInvoker); null for an invoker that stands for
// one thread, and for null.
Core::ILock* GetInvokerOwnLock(System::IThreadInvoker* invoker);
} // namespace Korva::DataModel
