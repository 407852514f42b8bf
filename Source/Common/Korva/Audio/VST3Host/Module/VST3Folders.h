#pragma once

#include <string>
#include <vector>

namespace Korva::Audio::VST3Host {
// The folders VST3 bundles are installed in: "~/.vst3", "/usr/lib/vst3",
// "/usr/local/lib/vst3", unless the program set its own. Documents store a
// bundle inside them relative to them.
std::vector<std::string> GetVST3Folders();
// Replaces the folders for the program's life; empty: the standard ones.
void SetVST3Folders(const std::vector<std::string>& folders);
inline constexpr const char* kVST3FileExtension = "vst3";

// The bundles the scanner listed (its records), which a document may name
// outside the folders. Thread-safe.
void AddScannedVST3Path(const std::string& path);
bool IsScannedVST3Path(const std::string& path);
void ClearScannedVST3Paths();
// Takes the bundles the VST3 scan list of the scan cache in outputFolder
// holds, except those listed as failed, in place of what that cache gave
// before; false when the list cannot be read. Called when a scan of the
// cache ends, before its records are read.
bool AddScannedVST3Paths(const char* outputFolder);
} // namespace Korva::Audio::VST3Host
