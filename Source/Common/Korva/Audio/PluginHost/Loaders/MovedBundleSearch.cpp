/*
 * Finds a bundle that is no longer at its old path by running a search program as a child process.
 * RunMovedBundleSearchChild creates an empty answer file, passes its name with the lost path and
 * folders, and waits; in the child, AnswerMovedBundleSearch searches the folders and writes the
 * path it finds into that file. The two sides share only the argument order, the exit code and the
 * file's first line.
 */
#include "Korva/Audio/PluginHost/Loaders/MovedBundleSearch.h"

#include "Korva/Audio/PluginHost/Scanning/CPluginScanLauncher.h"
#include "Korva/System/Processes/CProcess.h"
#include "Korva/System/Processes/IProcessOwner.h"
#include "Korva/System/Files/FileSystem.h"
#include "Korva/System/Files/PathUtilities.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace Korva::Audio::PluginHost {

namespace {

// A fresh empty answer file in the temporary folder; "" when none can be made.
std::string MakeAnswerFile()
{
  const char* temp = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp. mkstemp overwrites the six X's in place, so path
  // holds the real name afterwards.
  std::string path = std::string(temp != nullptr && temp[0] != '\0' ? temp : "/tmp") + "/korva-bundle-search-XXXXXX";
  const int descriptor = mkstemp(path.data());
  if (descriptor < 0)
    return {};
  close(descriptor);
  return path;
}

} // namespace

void CMovedBundleSearchProgram::Set(const std::string& path)
{
  const std::lock_guard<std::mutex> guard(m_lock);
  m_program = path;
}

std::string CMovedBundleSearchProgram::Get() const
{
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    if (!m_program.empty())
      return m_program;
  }
  // Runs after the lock is released, and again on each call while no program is set.
  return FindPluginScanProgram(nullptr).path;
}

std::string SearchFoldersForBundle(const std::string& lostPath, const std::vector<std::string>& folders,
                                   System::IFindFileCheck* check)
{
  std::unique_ptr<char[]> name(System::GetFileName(Core::CCharString(lostPath.c_str())));
  if (name == nullptr || name[0] == '\0')
    return {};
  for (const std::string& folder : folders)
  {
    char* found = nullptr;
    const bool ok = System::FindFile(folder.c_str(), name.get(), found, false, check);
    // Copied before the array is freed; the first folder with a match ends the search.
    const std::string path = ok && found != nullptr ? found : "";
    delete[] found;
    if (!path.empty())
      return path;
  }
  return {};
}

std::string RunMovedBundleSearchChild(const std::string& program, const char* entryName, const std::string& lostPath,
                                      const std::string& key, const std::vector<std::string>& folders, int timeoutMs)
{
  // A plug-in inside a host starts no programs: the bundle stays lost.
  if (program.empty() || !System::OwnsTheProcess())
    return {};
  std::string answer = MakeAnswerFile();
  if (answer.empty())
    return {};
  // Positions matter: AnswerMovedBundleSearch reads the lost path at 2, the answer file at 4 and
  // the folders from 5 on.
  std::vector<std::string> arguments = {"--RunLib", entryName, lostPath, key, answer};
  arguments.insert(arguments.end(), folders.begin(), folders.end());
  // These pointers lead into the strings of arguments, so that list must be complete before they
  // are taken and must not change afterwards.
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  std::unique_ptr<System::CProcess> child(
      System::StartProcess(program.c_str(), static_cast<int>(argv.size()), argv.data()));
  std::string found;
  int code = -1;
  if (child != nullptr)
  {
    if (!child->Wait(timeoutMs))
    {
      (void)child->Kill();
      (void)child->Wait(-1);
    }
    if (child->GetExitCode(code) && code == 0)
      std::getline(std::ifstream(answer), found);
  }
  (void)unlink(answer.c_str());
  return found;
}

int AnswerMovedBundleSearch(int argc, char** argv, System::IFindFileCheck& check)
{
  // Needs argc of at least 5; exactly 5 means no folders and the answer 1.
  const std::vector<std::string> folders(argv + 5, argv + argc);
  const std::string found = SearchFoldersForBundle(argv[2], folders, &check);
  if (found.empty())
    return 1;
  // The temporary stream closes at the end of this statement, before the exit code can report
  // success.
  std::ofstream(argv[4]) << found << "\n";
  return 0;
}

} // namespace Korva::Audio::PluginHost
