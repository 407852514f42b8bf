#pragma once

#include "Korva/Audio/Plugin/Atomics/TRelaxedAtomic.h"
#include "Korva/Core/Events/IEventProvider.h"

namespace Korva::Audio::Plugin {

// Stores value into field and notifies changed when they differ. "!(a == b)"
// so that a NaN is always taken as a change.
template <typename T>
void StoreSettingField(TRelaxedAtomic<T>& field, T value, Core::INotify& changed)
{
  if (!(field.Load() == value))
  {
    field.Store(value);
    changed.Notify();
  }
}

} // namespace Korva::Audio::Plugin
