#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Korva::Audio::VSTHost {

// Finding a VST2 module that is no longer where a document says. First the
// folders are searched for an entry of the same name (nothing is opened).
// Then candidates with a similar name are opened to compare their unique
// id: that runs plug-in code, so it happens in a child process of the
// search program (started with "--RunLib VSTFindMovedBundle ..."), and a
// candidate that crashes or hangs takes only the child down. Without a
// search program, in a plug-in inside a host (which starts no programs), or
// when the child fails, the bundle stays lost.
//
// Found: the path; otherwise "".
std::string FindMovedVSTBundle(const std::string& lostPath, int32_t uniqueID, const std::vector<std::string>& folders);

// The program started for the id search: one whose main runs the named entry
// points of the registry (NamedEntryPoints.h) on "--RunLib NAME ...". The
// running program by default.
void SetVSTSearchProgram(const std::string& path);
// How long the child may search (milliseconds).
constexpr int kMovedBundleSearchTimeoutMs = 60000;

// The child's side, registered as "VSTFindMovedBundle": argv[1] the entry's
// name, then the lost path, the unique id, the result file and the folders;
// writes the found path into the result file. 0 when found, 1 when not, 2 for
// bad arguments.
int RunMovedVSTBundleSearch(int argc, char** argv);

} // namespace Korva::Audio::VSTHost
