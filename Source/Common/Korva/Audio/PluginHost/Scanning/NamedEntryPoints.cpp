#include "Korva/Audio/PluginHost/Scanning/NamedEntryPoints.h"

#include <map>
#include <string>

namespace Korva::Audio::PluginHost {
namespace {
// Made on first use, so registrations from static initialisers of any
// translation unit find it; its names are freed at exit.
std::map<std::string, NamedEntryPoint>& GetRegistry()
{
  static std::map<std::string, NamedEntryPoint> registry;
  return registry;
}
} // namespace

bool RegisterNamedEntryPoint(const char* name, NamedEntryPoint entry)
{
  if (name != nullptr && entry != nullptr)
    GetRegistry().emplace(name, entry);
  return true;
}

NamedEntryPoint FindNamedEntryPoint(const char* name)
{
  if (name == nullptr)
    return nullptr;
  const auto& registry = GetRegistry();
  const auto found = registry.find(name);
  return found != registry.end() ? found->second : nullptr;
}
} // namespace Korva::Audio::PluginHost
