#pragma once

#include <string>
#include <vector>

namespace Korva::Audio::VST3Host {
// Finding a VST3 bundle that is no longer where a document says. First the
// folders are searched for a bundle of the same name (nothing is loaded).
// Then bundles with a similar name are loaded to ask their factories for the
// class id: that runs plug-in code, so it happens in a child process of the
// search program (started with "--RunLib VST3FindMovedBundle ..."), and a
// candidate that crashes or hangs takes only the child down. Without a
// search program, in a plug-in inside a host (which starts no programs), or
// when the child fails, the bundle stays lost.
//
// Found: the path; otherwise "".
std::string FindMovedVST3Bundle(const std::string& lostPath, const std::string& classIdText,
                                const std::vector<std::string>& folders);

// The program started for the class search (one whose main runs the named
// entry points, NamedEntryPoints.h); by default the scanner's child program.
void SetVST3SearchProgram(const std::string& path);
constexpr int kMovedVST3BundleSearchTimeoutMs = 60000;

// The child's side, registered as "VST3FindMovedBundle": argv[1] the entry's
// name, then the lost path, the class id text, the result file and the
// folders; writes the found path into the result file. 0 when found, 1 when
// not, 2 for bad arguments.
int RunMovedVST3BundleSearch(int argc, char** argv);
} // namespace Korva::Audio::VST3Host
