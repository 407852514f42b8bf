#pragma once

#include <string>
#include <vector>

namespace Korva::AppEngine {
// Where a sub-skin's file source leads. A source comes back from presets and
// host states, and skins carry scripts, so it must lie inside one of
// allowedFolders (absolute, '/'-terminated: the enclosing skin's folder and
// the product's data folders), whole path elements compared resolved (links
// followed, System::CFolderConfinement). A relative source resolves against rootPath, else against
// the first allowed folder. False, leaving path alone, when the source leads
// elsewhere or cannot be resolved.
bool ResolveSubSkinFileSource(const std::string& source, const std::string& rootPath,
                              const std::vector<std::string>& allowedFolders, std::string& path);
} // namespace Korva::AppEngine
