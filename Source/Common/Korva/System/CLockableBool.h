#pragma once

#include "Korva/System/CCriticalSection.h"

namespace Korva::System {

// A flag guarded by its own lock: owners lock it, then read or write Value
// while they hold it.
class CLockableBool : public CCriticalSection
{
public:
  explicit CLockableBool(bool value = true) : Value(value) {}

  bool Value;
};

} // namespace Korva::System
