#pragma once

#include "Korva/Audio/Plugin/State/IPluginStateOwner.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/System/Locks/CCriticalSection.h"

namespace Korva::Audio::Plugin {

// One state change of the plug-in for the length of a scope: the owner's
// BeginStateChange at construction, its EndStateChange at the end. The
// owner takes its state lock in the first and releases it in the second,
// which clang's analysis cannot see through the calls; naming that lock
// here lets it check what the scope guards.
//
//   {
//     const CStateChangeScope change(owner, transfer.GetLock());
//     ReadBlocksLocked(stream); // KORVA_REQUIRES(transfer.GetLock())
//   }
class KORVA_SCOPED_CAPABILITY CStateChangeScope
{
public:
  // stateLock must be the lock the owner's BeginStateChange takes.
  CStateChangeScope(IPluginStateOwner& owner, [[maybe_unused]] System::CCriticalSection& stateLock)
      KORVA_ACQUIRE(stateLock)
      : m_owner(owner)
  {
    m_owner.BeginStateChange();
  }
  ~CStateChangeScope() KORVA_RELEASE() { m_owner.EndStateChange(); }
  CStateChangeScope(const CStateChangeScope&) = delete;
  CStateChangeScope& operator=(const CStateChangeScope&) = delete;

private:
  IPluginStateOwner& m_owner;
};

} // namespace Korva::Audio::Plugin
