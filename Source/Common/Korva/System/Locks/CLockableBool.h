#pragma once

#include "Korva/System/Locks/CCriticalSection.h"

namespace Korva::System {

// A flag under its own lock: owners lock it, then read or write Value while
// they hold it (the analysis checks it).
class CLockableBool : public CCriticalSection
{
public:
  explicit CLockableBool(bool value = true) : Value(value) {}

  bool Value KORVA_GUARDED_BY(this);
};

} // namespace Korva::System
