#pragma once

#include "Korva/Core/Locks/ILock.h"

namespace Korva::Audio::Plugin {

// One factory per core input or output of the kind, its info copied, each
// taking lock as its own (SetLock).
template <class Factories, class Infos>
void SetUpFactories(Factories& factories, const Infos& infos, Core::ILock& lock)
{
  factories.SetSize(infos.GetCount());
  for (int i = 0; i < infos.GetCount(); ++i)
  {
    factories.GetItem(i).SetLock(&lock);
    factories.GetItem(i).InitInfo(*infos.GetAt(i));
  }
}

} // namespace Korva::Audio::Plugin
