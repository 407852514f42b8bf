#pragma once

#include <string>

namespace Korva::Audio::VSTHost {

// The VST2 modules the scanner has listed this run. A path named by a
// document loads only from the plug-in folders or from these, so a document
// cannot make the host run code from anywhere on the disk.
void AddScannedVSTPath(const std::string& path);
bool IsScannedVSTPath(const std::string& path);
void ClearScannedVSTPaths();

} // namespace Korva::Audio::VSTHost
