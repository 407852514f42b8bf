#pragma once

#include <string>

namespace Korva::Audio::VSTHost {

// The VST2 modules the scanner has listed this run. A path named by a
// document loads only from the plug-in folders or from these, so a document
// cannot make the host run code from anywhere on the disk.
void AddScannedVSTPath(const std::string& path);
bool IsScannedVSTPath(const std::string& path);
void ClearScannedVSTPaths();
// Takes every module the VST2 scan list of the scan cache in outputFolder
// holds, except those listed as failed, in place of what that cache gave
// before; false when the list cannot be read. Called when a scan of the cache
// ends (the VST2 scan format's hook) before its records are read, so their
// values keep the modules they name instead of looking for them in the
// folders.
bool AddScannedVSTPaths(const char* outputFolder);

} // namespace Korva::Audio::VSTHost
