#pragma once

#include "Korva/Core/Locks/ILock.h"

namespace Korva::DataModel {

// A lock over an object's state (a hosted plug-in while its state is
// replaced). Lock and Unlock pair on one thread.
class IObjectStateLock : public virtual Core::ILock
{
public:
  static const char* GetInterfaceId() { return "{6F363D38-016B-4C39-9FB4-A18240CE86B9}"; }
  static const char* GetInterfaceName() { return "IObjectStateLock"; }
};

} // namespace Korva::DataModel
