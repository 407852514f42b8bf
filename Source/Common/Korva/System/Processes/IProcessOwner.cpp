/*
 * Holds the one process-wide owner pointer and forwards starts and output to it; without an owner,
 * a start gives null and output is dropped.
 */
#include "Korva/System/Processes/IProcessOwner.h"

namespace Korva::System {
namespace {
// Constant-initialised: static initialisers of any file may read it.
constinit std::atomic<IProcessOwner*> g_owner{nullptr};
} // namespace

IProcessOwner* GetProcessOwner()
{
  return g_owner.load(std::memory_order_acquire);
}

IProcessOwner* SetProcessOwner(IProcessOwner* owner)
{
  // One atomic step swaps and answers the old owner, which CProcessOwnerScope puts back; its
  // release pairs with the acquire in GetProcessOwner.
  return g_owner.exchange(owner, std::memory_order_acq_rel);
}

CProcess* StartProcess(const char* launchPath, int argc, char** argv)
{
  IProcessOwner* owner = GetProcessOwner();
  return owner != nullptr ? owner->Launch(launchPath, argc, argv) : nullptr;
}

void WriteToStandardOutput(const char* data, std::size_t size)
{
  if (IProcessOwner* owner = GetProcessOwner(); owner != nullptr && size > 0)
    owner->WriteToStandardOutput(data, size);
}
} // namespace Korva::System
