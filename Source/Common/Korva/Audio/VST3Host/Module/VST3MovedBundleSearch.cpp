#include "Korva/Audio/VST3Host/Module/VST3MovedBundleSearch.h"

#include "Korva/Audio/PluginHost/Loaders/MovedBundleSearch.h"
#include "Korva/Audio/PluginHost/Scanning/NamedEntryPoints.h"
#include "Korva/Audio/VST3Host/Module/CVST3PluginFileChecker.h"
#include "Korva/Audio/VST3Host/Module/VST3BundleClasses.h"
#include "Korva/System/Files/FileSystem.h"

namespace Korva::Audio::VST3Host {
namespace {
constexpr const char* kEntryName = "VST3FindMovedBundle";

PluginHost::CMovedBundleSearchProgram g_searchProgram;
} // namespace
} // namespace Korva::Audio::VST3Host

// Named so that a program linking the VST3 host keeps the registration of
// its child entries (the RunLib helper links it with --undefined).
extern "C" const bool korva_vst3_host_entry_points_registered = Korva::Audio::PluginHost::RegisterNamedEntryPoint(
    "VST3FindMovedBundle", &Korva::Audio::VST3Host::RunMovedVST3BundleSearch);

namespace Korva::Audio::VST3Host {
void SetVST3SearchProgram(const std::string& path)
{
  g_searchProgram.Set(path);
}

std::string FindMovedVST3Bundle(const std::string& lostPath, const std::string& classIdText,
                                const std::vector<std::string>& folders)
{
  (void)korva_vst3_host_entry_points_registered;
  const std::string byName = PluginHost::SearchFoldersForBundle(lostPath, folders, nullptr);
  if (!byName.empty() && System::IsPackage(byName.c_str()))
    return byName;
  const std::string found = PluginHost::RunMovedBundleSearchChild(
      g_searchProgram.Get(), kEntryName, lostPath, classIdText, folders, kMovedVST3BundleSearchTimeoutMs);
  // The child's answer is used only when it names a bundle that is there.
  return !found.empty() && System::IsPackage(found.c_str()) ? found : std::string();
}

int RunMovedVST3BundleSearch(int argc, char** argv)
{
  Steinberg::TUID classId{};
  if (argc < 5 || argv == nullptr || !ClassIdFromText(argv[3], classId))
    return 2;
  CVST3PluginFileChecker check(argv[2], classId);
  return PluginHost::AnswerMovedBundleSearch(argc, argv, check);
}
} // namespace Korva::Audio::VST3Host
