/*
 * Looks for a VST3 bundle that is no longer at its stored path. The folders are first searched in
 * this process for the same bundle name; if that gives no bundle, a child program searches them
 * again with a check that is given the class id. The child runs the registered entry point at the
 * end of the code and answers through a temporary file and its exit code. The argument order is
 * therefore a contract between the launching function and that entry point.
 */
#include "Korva/Audio/VST3Host/VST3MovedBundleSearch.h"

#include "Korva/Audio/PluginHost/CPluginScanLauncher.h"
#include "Korva/Audio/PluginHost/NamedEntryPoints.h"
#include "Korva/Audio/VST3Host/CVST3PluginFileChecker.h"
#include "Korva/Audio/VST3Host/VST3BundleClasses.h"
#include "Korva/System/CProcess.h"
#include "Korva/System/FileSystem.h"
#include "Korva/System/PathUtilities.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>

namespace Korva::Audio::VST3Host {
namespace {
// Must stay equal to the literal given to RegisterNamedEntryPoint below, since the child finds its
// function by this text.
constexpr const char* kEntryName = "VST3FindMovedBundle";

std::mutex g_programLock;
std::string g_program; // under g_programLock; empty: the scanner's child program

std::string SearchProgram()
{
  const std::lock_guard<std::mutex> guard(g_programLock);
  if (!g_program.empty())
    return g_program;
  return PluginHost::FindPluginScanProgram(nullptr).path;
}

// Searches every folder with check (null: by exact bundle name).
std::string SearchFolders(const std::string& lostPath, const std::vector<std::string>& folders,
                          System::IFindFileCheck* check)
{
  // Only the last part of the lost path is searched for; a path without one ends the search before
  // any folder is read.
  std::unique_ptr<char[]> name(System::GetFileName(Core::CCharString(lostPath.c_str())));
  if (name == nullptr || name[0] == '\0')
    return {};
  for (const std::string& folder : folders)
  {
    char* found = nullptr;
    const bool ok = System::FindFile(folder.c_str(), name.get(), found, false, check);
    // Copied before the buffer is freed. The buffer is freed whether or not the search succeeded,
    // and delete[] accepts null.
    const std::string path = ok && found != nullptr ? found : "";
    delete[] found;
    if (!path.empty())
      return path;
  }
  return {};
}

std::string SearchInChild(const std::string& lostPath, const std::string& classIdText,
                          const std::vector<std::string>& folders)
{
  const std::string program = SearchProgram();
  if (program.empty())
    return {};
  const char* temp = std::getenv("TMPDIR");
  std::string result = std::string(temp != nullptr && temp[0] != '\0' ? temp : "/tmp") + "/korva-vst3-search-XXXXXX";
  // mkstemp replaces the six X in place, so the string must be writable and holds the real file
  // name afterwards.
  const int descriptor = mkstemp(result.data());
  if (descriptor < 0)
    return {};
  // The file merely reserves a name; the child opens it by path, so the descriptor is not needed.
  close(descriptor);
  // The entry point reads the lost path at index 2, the class id at 3, the result file at 4 and
  // the folders from 5 on.
  std::vector<std::string> arguments = {"--RunLib", kEntryName, lostPath, classIdText, result};
  arguments.insert(arguments.end(), folders.begin(), folders.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of arguments, so that vector must not change until the
  // launch.
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  std::unique_ptr<System::CProcess> child(
      System::CProcess::Launch(program.c_str(), static_cast<int>(argv.size()), argv.data()));
  std::string found;
  int code = -1;
  if (child != nullptr)
  {
    // A child that overruns its time is killed and then waited for, so that it has ended before
    // its exit code is read and the file is removed.
    if (!child->Wait(kMovedVST3BundleSearchTimeoutMs))
    {
      (void)child->Kill();
      (void)child->Wait(-1);
    }
    // Code 0 is the only one that comes with an answer; 1 means nothing was found and 2 bad
    // arguments.
    if (child->GetExitCode(code) && code == 0)
      std::getline(std::ifstream(result), found);
  }
  (void)unlink(result.c_str());
  // The child's answer is used only when it names a bundle that is there.
  return !found.empty() && System::IsPackage(found.c_str()) ? found : std::string();
}
} // namespace
} // namespace Korva::Audio::VST3Host

// Named so that a program linking the VST3 host keeps the registration of
// its child entries (the RunLib helper links it with --undefined).
extern "C" const bool korva_vst3_host_entry_points_registered =
    Korva::Audio::PluginHost::RegisterNamedEntryPoint("VST3FindMovedBundle",
                                                      &Korva::Audio::VST3Host::RunMovedVST3BundleSearch);

namespace Korva::Audio::VST3Host {
// An empty path brings back the scanner's program for later searches.
void SetVST3SearchProgram(const std::string& path)
{
  const std::lock_guard<std::mutex> guard(g_programLock);
  g_program = path;
}

std::string FindMovedVST3Bundle(const std::string& lostPath, const std::string& classIdText,
                                const std::vector<std::string>& folders)
{
  (void)korva_vst3_host_entry_points_registered;
  // The search by name needs no child process, so it goes first. A hit that is no package counts
  // as a miss.
  const std::string byName = SearchFolders(lostPath, folders, nullptr);
  if (!byName.empty() && System::IsPackage(byName.c_str()))
    return byName;
  return SearchInChild(lostPath, classIdText, folders);
}

int RunMovedVST3BundleSearch(int argc, char** argv)
{
  Steinberg::TUID classId{};
  // The count is tested before argv[3] is read. Exactly five arguments are valid and mean an empty
  // folder list.
  if (argc < 5 || argv == nullptr || !ClassIdFromText(argv[3], classId))
    return 2;
  const std::string lostPath = argv[2];
  const std::vector<std::string> folders(argv + 5, argv + argc);
  CVST3PluginFileChecker check(lostPath.c_str(), classId);
  const std::string found = SearchFolders(lostPath, folders, &check);
  if (found.empty())
    return 1;
  // The temporary stream is closed at the end of this statement, so the line is written out before
  // the process reports success.
  std::ofstream(argv[4]) << found << "\n";
  return 0;
}
} // namespace Korva::Audio::VST3Host
