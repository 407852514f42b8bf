/*
 * Works out where VST2 modules are looked for, from the environment and fixed system folders or
 * from a preferences object. The default list and the default folder are function statics, so
 * environment changes or folders created after the first call are not noticed.
 */
#include "Korva/Audio/VSTHost/Scanning/VSTFolders.h"

#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/Runtime/INamedObjectsFactory.h"
#include "Korva/System/Files/FileSystem.h"

#include <cstdlib>

namespace Korva::Audio::VSTHost {

namespace {

void AppendColonList(std::string& list, const char* text)
{
  if (text == nullptr)
    return;
  std::string item;
  for (const char* c = text;; ++c)
  {
    // The closing zero counts as a separator too, so the last item is stored before the return.
    // Empty items are dropped: "/a::/b" appends "/a;/b;".
    if (*c == ':' || *c == '\0')
    {
      if (!item.empty())
        list += item + ";";
      item.clear();
      if (*c == '\0')
        return;
    }
    else
      item += *c;
  }
}

std::string BuildDefaultFolders()
{
  std::string list;
  AppendColonList(list, std::getenv("VST_PATH"));
  AppendColonList(list, std::getenv("LXVST_PATH"));
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
    list += std::string(home) + "/.vst;" + home + "/.lxvst;";
  // Each part added above ends in ";", so this one can follow directly, whichever of them were
  // left out.
  list += "/usr/lib/vst;/usr/lib/lxvst;/usr/local/lib/vst;/usr/local/lib/lxvst";
  return list;
}

} // namespace

const std::string& GetDefaultVSTFolders()
{
  static const std::string folders = BuildDefaultFolders();
  return folders;
}

const std::string& GetDefaultVSTFolder()
{
  static const std::string folder = [] {
    const std::string& list = GetDefaultVSTFolders();
    size_t start = 0;
    while (start <= list.size())
    {
      const size_t end = std::min(list.find(';', start), list.size());
      const std::string item = list.substr(start, end - start);
      if (!item.empty() && System::IsFolder(item.c_str()))
        return item;
      // For the last item end is list.size(), so start passes the size and the loop ends.
      start = end + 1;
    }
    return std::string("/usr/lib/vst");
  }();
  return folder;
}

const char* GetVSTFileExtension()
{
  return "so";
}

std::shared_ptr<CVSTFoldersPreference> GetVSTFoldersPreference(Runtime::INamedObjectsFactory* preferences)
{
  if (preferences == nullptr)
    return nullptr;
  for (const char* name : {"vst_plugins_paths_x64", "vst_plugins_path"})
  {
    void* object = preferences->CreateObject(name, DataModel::Ids::kIConstCaptureString, nullptr);
    // The deleter hands the object back through the captured preferences pointer, so the factory
    // must outlive the last holder.
    if (object != nullptr)
      return std::shared_ptr<CVSTFoldersPreference>(
          static_cast<CVSTFoldersPreference*>(object), [preferences](CVSTFoldersPreference* item) {
            (void)preferences->ReleaseObject(item, DataModel::Ids::kIConstCaptureString);
          });
  }
  return nullptr;
}

} // namespace Korva::Audio::VSTHost
