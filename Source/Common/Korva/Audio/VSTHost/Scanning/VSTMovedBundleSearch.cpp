#include "Korva/Audio/VSTHost/Scanning/VSTMovedBundleSearch.h"

#include "Korva/Audio/PluginHost/Loaders/MovedBundleSearch.h"
#include "Korva/Audio/PluginHost/Scanning/NamedEntryPoints.h"
#include "Korva/Audio/VSTHost/Scanning/CVSTPluginFileChecker.h"
#include "Korva/System/Files/FileSystem.h"

#include <cstdlib>

namespace Korva::Audio::VSTHost {

namespace {

constexpr const char* kEntryName = "VSTFindMovedBundle";

// The product's own program, or the RunLib helper for a plug-in, which must
// never start its host.
PluginHost::CMovedBundleSearchProgram g_searchProgram;

} // namespace

} // namespace Korva::Audio::VSTHost

// Named so that a program linking the VST2 host keeps the registration of its
// child entries (the RunLib helper links it with --undefined).
extern "C" const bool korva_vst_host_entry_points_registered = Korva::Audio::PluginHost::RegisterNamedEntryPoint(
    "VSTFindMovedBundle", &Korva::Audio::VSTHost::RunMovedVSTBundleSearch);

namespace Korva::Audio::VSTHost {

void SetVSTSearchProgram(const std::string& path)
{
  g_searchProgram.Set(path);
}

std::string FindMovedVSTBundle(const std::string& lostPath, int32_t uniqueID, const std::vector<std::string>& folders)
{
  (void)korva_vst_host_entry_points_registered;
  const std::string byName = PluginHost::SearchFoldersForBundle(lostPath, folders, nullptr);
  if (!byName.empty())
    return byName;
  const std::string found = PluginHost::RunMovedBundleSearchChild(
      g_searchProgram.Get(), kEntryName, lostPath, std::to_string(uniqueID), folders, kMovedBundleSearchTimeoutMs);
  // The child's answer is used only when it names a module that is there.
  return !found.empty() && System::FileExists(found.c_str()) && System::IsPackage(found.c_str()) ? found
                                                                                                 : std::string();
}

// argv[1] is the entry's name, as for every named entry point; then the lost
// path, the unique id, the answer file and the folders.
int RunMovedVSTBundleSearch(int argc, char** argv)
{
  if (argc < 5 || argv == nullptr)
    return 2;
  const auto uniqueID = static_cast<int32_t>(std::strtol(argv[3], nullptr, 10));
  CVSTPluginFileChecker check(argv[2], uniqueID);
  return PluginHost::AnswerMovedBundleSearch(argc, argv, check);
}

} // namespace Korva::Audio::VSTHost
