/*
 * Keeps the set of class ids that count as built-in beside the general object registry.
 * Registering enters both, unregistering leaves both, and the look-up reads only the set, which
 * sits in a function-local table with its own lock.
 */
#include "Korva/Audio/PluginHost/Values/BuiltInPlugins.h"

#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include <set>
#include <string>

namespace Korva::Audio::PluginHost {

namespace {

struct SBuiltInTable
{
  System::CCriticalSection guard;
  std::set<std::string> classIds KORVA_GUARDED_BY(guard);
};

SBuiltInTable& Table()
{
  static SBuiltInTable table;
  return table;
}

} // namespace

bool RegisterBuiltInPlugin(const char* classId, Runtime::IObjectFactory* factory)
{
  if (classId == nullptr || *classId == '\0' || factory == nullptr)
    return false;
  if (!Runtime::RegisterObjectFactory(classId, Plugin::IAudioPlugin::GetInterfaceId(), factory))
    return false;
  SBuiltInTable& table = Table();
  const Core::CScopedLock lock(table.guard);
  // Reached only once the registry has taken the factory, so a refused id does not get listed
  // here.
  table.classIds.insert(classId);
  return true;
}

void UnregisterBuiltInPlugin(const char* classId)
{
  if (classId == nullptr)
    return;
  {
    SBuiltInTable& table = Table();
    const Core::CScopedLock lock(table.guard);
    // Taken off the list first, so the id already stops counting as built-in when its factory is
    // withdrawn.
    table.classIds.erase(classId);
  }
  Runtime::UnregisterObjectFactory(classId, Plugin::IAudioPlugin::GetInterfaceId());
}

bool IsBuiltInPlugin(const char* classId)
{
  if (classId == nullptr)
    return false;
  SBuiltInTable& table = Table();
  const Core::CScopedLock lock(table.guard);
  return table.classIds.count(classId) != 0;
}

bool BuiltInPluginsCategoryReady()
{
  return true;
}

} // namespace Korva::Audio::PluginHost
