#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValueLoader.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/System/Files/PathUtilities.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio::PluginHost {

// The registry's factory of a format host's file loader class: a new T for
// its class id and the loader interface. Register() enters it; meant for a
// namespace-scope static.
template <class T>
class TPluginFormatLoaderFactory : public Runtime::IObjectFactory
{
public:
  void* CreateObject(const char* classId, const char* interfaceId) override
  {
    if (classId == nullptr || interfaceId == nullptr || std::strcmp(classId, T::GetClassId()) != 0 ||
        std::strcmp(interfaceId, DataModel::Objects::IDynamicPropertyValueLoader::GetInterfaceId()) != 0)
      return nullptr;
    return static_cast<DataModel::Objects::IDynamicPropertyValueLoader*>(new T());
  }

  bool Register()
  {
    return Runtime::RegisterObjectFactory(T::GetClassId(),
                                          DataModel::Objects::IDynamicPropertyValueLoader::GetInterfaceId(), this);
  }
};

// What a format loader says when a file offers no plug-in it can make; kind
// is "VST" or "VST3".
inline std::string MakeFormatLoadError(const char* path, const char* kind)
{
  std::unique_ptr<char[]> name(System::GetFileNameWithoutExtension(Core::CCharString(path)));
  return std::string("Could not load \"") + (name != nullptr ? name.get() : "") +
         "\"\n\nPlease check that this is a compatible 64-bit " + kind + " plug-in.";
}

// The body a format loader shares: among the plug-ins found in path, the
// only one, or the one chooser picks (-1: cancelled, null without error);
// make turns the factory into a new value. lastError says why nothing was
// made.
template <class TFactory, class TMake>
DataModel::Objects::IDynamicPropertyValue*
LoadChosenPlugin(const char* path, const std::vector<TFactory>& found,
                 const std::function<int(const std::vector<TFactory>&)>& chooser, const char* kind, TMake make,
                 std::string& lastError)
{
  lastError.clear();
  int chosen = found.size() == 1 ? 0 : -1;
  if (found.size() > 1)
  {
    if (!chooser)
    {
      lastError = "\"" + std::string(path != nullptr ? path : "") + "\" holds several plug-ins; none was chosen";
      return nullptr;
    }
    chosen = chooser(found);
    if (chosen < 0 || chosen >= static_cast<int>(found.size()))
      return nullptr; // cancelled
  }
  DataModel::Objects::IDynamicPropertyValue* value =
      chosen >= 0 ? make(found[static_cast<size_t>(chosen)]) : nullptr;
  if (value == nullptr)
    lastError = MakeFormatLoadError(path, kind);
  return value;
}

} // namespace Korva::Audio::PluginHost
