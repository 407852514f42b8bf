/*
 * Turns a plug-in path into a property value for one VST3 class. Load lists the classes found
 * behind the path, takes a sole one directly or lets m_chooser pick among several, and has the
 * chosen entry create the value. A file-scope factory, registered under the loader's class and
 * interface ids, creates loaders for callers that know just those ids.
 */
#include "Korva/Audio/VST3Host/CVST3PluginPropertyLoader.h"

#include "Korva/Audio/VST3Host/CVST3PluginIterator.h"
#include "Korva/Audio/VST3Host/CVST3PluginPropertyValue.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/System/PathUtilities.h"

#include <cstring>
#include <memory>

namespace Korva::Audio::VST3Host {
namespace {
class CLoaderFactory : public Runtime::IObjectFactory
{
public:
  void* CreateObject(const char* classId, const char* interfaceId) override
  {
    if (classId == nullptr || interfaceId == nullptr ||
        std::strcmp(classId, CVST3PluginPropertyLoader::GetClassId()) != 0 ||
        std::strcmp(interfaceId, DataModel::Objects::IDynamicPropertyValueLoader::GetInterfaceId()) != 0)
      return nullptr;
    // Cast to the interface before it becomes void*: the receiver can only cast back to the type
    // interfaceId names, and its address may differ from that of the whole object.
    return static_cast<DataModel::Objects::IDynamicPropertyValueLoader*>(new CVST3PluginPropertyLoader());
  }
};

CLoaderFactory g_loaderFactory;
const bool g_loaderRegistered =
    Runtime::RegisterObjectFactory(CVST3PluginPropertyLoader::GetClassId(),
                                   DataModel::Objects::IDynamicPropertyValueLoader::GetInterfaceId(), &g_loaderFactory);

std::string LoadError(const char* path)
{
  std::unique_ptr<char[]> name(System::GetFileNameWithoutExtension(Core::CCharString(path)));
  return std::string("Could not load \"") + (name != nullptr ? name.get() : "") +
         "\"\n\nPlease check that this is a compatible 64-bit VST3 plug-in.";
}
} // namespace

CVST3PluginPropertyLoader::CVST3PluginPropertyLoader()
{
  (void)g_loaderRegistered;
}

DataModel::Objects::IDynamicPropertyValue* CVST3PluginPropertyLoader::Load(const char* path)
{
  m_lastError.clear();
  std::vector<CVST3PluginPropertyValueFactory> found;
  CVST3PluginIterator classes(path);
  for (classes.Start(); !classes.IsDone(); classes.Next())
    found.push_back(classes.GetCurrent());
  classes.Close();
  // -1 stands for no class: an empty list skips CreateValue and ends in LoadError.
  int chosen = found.size() == 1 ? 0 : -1;
  if (found.size() > 1)
  {
    if (!m_chooser)
    {
      m_lastError = "\"" + std::string(path != nullptr ? path : "") + "\" holds several plug-ins; none was chosen";
      return nullptr;
    }
    chosen = m_chooser(found);
    // With three classes 0 to 2 are valid. m_lastError stays empty here, which tells a cancelled
    // choice from a failure.
    if (chosen < 0 || chosen >= static_cast<int>(found.size()))
      return nullptr; // cancelled
  }
  CVST3PluginPropertyValue* value = chosen >= 0 ? found[static_cast<size_t>(chosen)].CreateValue(true) : nullptr;
  if (value == nullptr)
    m_lastError = LoadError(path);
  return value;
}
} // namespace Korva::Audio::VST3Host
