#pragma once

#include "Korva/Core/Events/ICommand.h"

namespace Korva::System {
// Runs commands periodically on the provider's thread. The provider never
// owns its timer commands; RemoveTimer with deleteIt true deletes one.
class ITimerProvider
{
public:
  virtual void AddTimer(int periodMs, Core::ICommand* command) = 0;
  virtual void RemoveTimer(Core::ICommand* command, bool deleteIt) = 0;
  virtual ~ITimerProvider() = default;
};
} // namespace Korva::System
