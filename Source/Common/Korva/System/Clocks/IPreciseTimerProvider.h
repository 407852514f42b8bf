#pragma once

#include "Korva/Core/Events/ICommand.h"

namespace Korva::System {
// A timer provider that takes fractional periods, for timers that follow an
// audio block rate.
class IPreciseTimerProvider
{
public:
  virtual void AddTimer(double periodMs, Core::ICommand* command) = 0;
  virtual void RemoveTimer(Core::ICommand* command, bool deleteIt) = 0;
  virtual ~IPreciseTimerProvider() = default;
};
} // namespace Korva::System
