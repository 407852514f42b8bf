/*
 * Turns a module path into a plug-in value: the module is walked to its end, one factory is
 * collected per plug-in, and the single find or the chooser's pick creates the value. The loader
 * itself is made by an object factory registered during static initialisation. A failed load
 * leaves its reason in m_lastError, while a cancelled choice leaves that text empty.
 */
#include "Korva/Audio/VSTHost/CVSTPluginPropertyLoader.h"

#include "Korva/Audio/VSTHost/CVSTPluginIterator.h"
#include "Korva/Audio/VSTHost/CVSTPluginPropertyValue.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/System/PathUtilities.h"

#include <cstring>
#include <memory>

namespace Korva::Audio::VSTHost {

namespace {

class CLoaderFactory : public Runtime::IObjectFactory
{
public:
  void* CreateObject(const char* classId, const char* interfaceId) override
  {
    if (classId == nullptr || interfaceId == nullptr ||
        std::strcmp(classId, CVSTPluginPropertyLoader::GetClassId()) != 0 ||
        std::strcmp(interfaceId, DataModel::Objects::IDynamicPropertyValueLoader::GetInterfaceId()) != 0)
      return nullptr;
    // The cast comes before the conversion to void*, so that the caller can cast back to the
    // interface it asked for.
    return static_cast<DataModel::Objects::IDynamicPropertyValueLoader*>(new CVSTPluginPropertyLoader());
  }
};

CLoaderFactory g_loaderFactory;
const bool g_loaderRegistered =
    Runtime::RegisterObjectFactory(CVSTPluginPropertyLoader::GetClassId(),
                                   DataModel::Objects::IDynamicPropertyValueLoader::GetInterfaceId(), &g_loaderFactory);

std::string LoadError(const char* path)
{
  std::unique_ptr<char[]> name(System::GetFileNameWithoutExtension(Core::CCharString(path)));
  return std::string("Could not load \"") + (name != nullptr ? name.get() : "") +
         "\"\n\nPlease check that this is a compatible 64-bit VST plug-in.";
}

} // namespace

CVSTPluginPropertyLoader::CVSTPluginPropertyLoader()
{
  (void)g_loaderRegistered;
}

DataModel::Objects::IDynamicPropertyValue* CVSTPluginPropertyLoader::Load(const char* path)
{
  m_lastError.clear();
  std::vector<CVSTPluginPropertyValueFactory> found;
  CVSTPluginIterator plugins(path);
  for (plugins.Start(); !plugins.IsDone(); plugins.Next())
    found.push_back(*plugins.GetCurrent());
  plugins.Close();
  // With nothing found this stays -1, which skips creation and ends in LoadError. With three
  // found, the chooser may answer 0 to 2; any other number counts as cancelled.
  int chosen = found.size() == 1 ? 0 : -1;
  if (found.size() > 1)
  {
    if (!m_chooser)
    {
      m_lastError = "\"" + std::string(path != nullptr ? path : "") + "\" holds several plug-ins; none was chosen";
      return nullptr;
    }
    chosen = m_chooser(found);
    if (chosen < 0 || chosen >= static_cast<int>(found.size()))
      return nullptr; // cancelled
  }
  PluginHost::IAudioPluginPropertyValue* value =
      chosen >= 0 ? found[static_cast<size_t>(chosen)].CreatePropertyValue(true) : nullptr;
  if (value == nullptr)
    m_lastError = LoadError(path);
  return value;
}

} // namespace Korva::Audio::VSTHost
