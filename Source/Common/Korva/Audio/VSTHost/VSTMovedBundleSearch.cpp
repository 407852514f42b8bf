#include "Korva/Audio/VSTHost/VSTMovedBundleSearch.h"

#include "Korva/Audio/PluginHost/CPluginScanLauncher.h"
#include "Korva/Audio/PluginHost/NamedEntryPoints.h"
#include "Korva/Audio/VSTHost/CVSTPluginFileChecker.h"
#include "Korva/System/CProcess.h"
#include "Korva/System/FileSystem.h"
#include "Korva/System/PathUtilities.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>

namespace Korva::Audio::VSTHost {

namespace {

constexpr const char* kEntryName = "VSTFindMovedBundle";

std::mutex g_programLock;
std::string g_program; // under g_programLock; empty: the scanner's child program

// The program that runs named entry points in a process of its own, as the
// scanner's child does: the product's own program, or the RunLib helper for
// a plug-in, which must never start its host.
std::string SearchProgram()
{
  const std::lock_guard<std::mutex> guard(g_programLock);
  if (!g_program.empty())
    return g_program;
  return PluginHost::FindPluginScanProgram(nullptr).path;
}

// Searches every folder with check (null: by exact file name).
std::string SearchFolders(const std::string& lostPath, const std::vector<std::string>& folders,
                          System::IFindFileCheck* check)
{
  std::unique_ptr<char[]> name(System::GetFileName(Core::CCharString(lostPath.c_str())));
  if (name == nullptr || name[0] == '\0')
    return {};
  for (const std::string& folder : folders)
  {
    char* found = nullptr;
    if (System::FindFile(folder.c_str(), name.get(), found, false, check))
    {
      std::string path(found);
      delete[] found;
      return path;
    }
    delete[] found;
  }
  return {};
}

std::string SearchInChild(const std::string& lostPath, int32_t uniqueID, const std::vector<std::string>& folders)
{
  const std::string program = SearchProgram();
  if (program.empty())
    return {};
  const char* temp = std::getenv("TMPDIR");
  std::string result = std::string(temp != nullptr && temp[0] != '\0' ? temp : "/tmp") + "/korva-vst-search-XXXXXX";
  const int descriptor = mkstemp(result.data());
  if (descriptor < 0)
    return {};
  close(descriptor);
  std::vector<std::string> arguments = {"--RunLib", kEntryName, lostPath, std::to_string(uniqueID), result};
  arguments.insert(arguments.end(), folders.begin(), folders.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  std::unique_ptr<System::CProcess> child(
      System::CProcess::Launch(program.c_str(), static_cast<int>(argv.size()), argv.data()));
  std::string found;
  int code = -1;
  if (child != nullptr)
  {
    if (!child->Wait(kMovedBundleSearchTimeoutMs))
    {
      (void)child->Kill();
      (void)child->Wait(-1);
    }
    if (child->GetExitCode(code) && code == 0)
      std::getline(std::ifstream(result), found);
  }
  (void)unlink(result.c_str());
  // The child's answer is used only when it names a module that is there.
  return !found.empty() && System::FileExists(found.c_str()) && System::IsPackage(found.c_str()) ? found
                                                                                                 : std::string();
}

} // namespace

} // namespace Korva::Audio::VSTHost

// Named so that a program linking the VST2 host keeps the registration of its
// child entries (the RunLib helper links it with --undefined).
extern "C" const bool korva_vst_host_entry_points_registered =
    Korva::Audio::PluginHost::RegisterNamedEntryPoint("VSTFindMovedBundle",
                                                      &Korva::Audio::VSTHost::RunMovedVSTBundleSearch);

namespace Korva::Audio::VSTHost {

void SetVSTSearchProgram(const std::string& path)
{
  const std::lock_guard<std::mutex> guard(g_programLock);
  g_program = path;
}

std::string FindMovedVSTBundle(const std::string& lostPath, int32_t uniqueID, const std::vector<std::string>& folders)
{
  (void)korva_vst_host_entry_points_registered;
  const std::string byName = SearchFolders(lostPath, folders, nullptr);
  if (!byName.empty())
    return byName;
  return SearchInChild(lostPath, uniqueID, folders);
}

// argv[1] is the entry's name, as for every named entry point; then the lost
// path, the unique id, the answer file and the folders.
int RunMovedVSTBundleSearch(int argc, char** argv)
{
  if (argc < 5 || argv == nullptr)
    return 2;
  const std::string lostPath = argv[2];
  const auto uniqueID = static_cast<int32_t>(std::strtol(argv[3], nullptr, 10));
  const std::vector<std::string> folders(argv + 5, argv + argc);
  CVSTPluginFileChecker check(lostPath.c_str(), uniqueID);
  const std::string found = SearchFolders(lostPath, folders, &check);
  if (found.empty())
    return 1;
  std::ofstream(argv[4]) << found << "\n";
  return 0;
}

} // namespace Korva::Audio::VSTHost
