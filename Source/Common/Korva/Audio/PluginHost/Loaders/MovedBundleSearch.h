#pragma once

#include "Korva/System/Files/IFindFileCheck.h"

#include <mutex>
#include <string>
#include <vector>

namespace Korva::Audio::PluginHost {

// The parts every format's moved-bundle search shares. Opening candidates
// runs plug-in code, so that part happens in a child process of the search
// program ("--RunLib ENTRY LOSTPATH KEY RESULTFILE FOLDER..."), and a
// candidate that crashes or hangs takes only the child down.

// The program a format starts for its search: one whose main runs the named
// entry points (NamedEntryPoints.h). The scanner's child program unless set.
class CMovedBundleSearchProgram
{
public:
  void Set(const std::string& path);
  std::string Get() const;

private:
  mutable std::mutex m_lock;
  std::string m_program; // under m_lock; empty: the scanner's child program
};

// Searches every folder with check (null: by exact file name of lostPath).
// Found: the path; otherwise "".
std::string SearchFoldersForBundle(const std::string& lostPath, const std::vector<std::string>& folders,
                                   System::IFindFileCheck* check);

// Runs entryName in program with the lost path, the format's key (unique id,
// class id text...), a fresh answer file and the folders, waiting at most
// timeoutMs. The path the child wrote when it exited with 0; otherwise "",
// at once in a plug-in inside a host, which starts no programs.
// The caller checks the answer names a bundle that is there.
std::string RunMovedBundleSearchChild(const std::string& program, const char* entryName, const std::string& lostPath,
                                      const std::string& key, const std::vector<std::string>& folders, int timeoutMs);

// The child's side, after the format has made its check: argv as given to
// the named entry (argv[1] the entry's name, then the lost path, the key, the
// answer file and the folders). 0 when found (the path written to the answer
// file), 1 when not.
int AnswerMovedBundleSearch(int argc, char** argv, System::IFindFileCheck& check);

} // namespace Korva::Audio::PluginHost
