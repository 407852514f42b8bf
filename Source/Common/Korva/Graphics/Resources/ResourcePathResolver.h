#pragma once

#include <string>
#include <vector>

namespace Korva::Graphics {
// Resolves image names from skins and scripts inside a set of folders (the
// skin's folder, the data folder): a relative name is looked up in each
// folder in order; an absolute name is accepted only inside one of them. A
// name that leaves every folder ("..", an absolute path elsewhere) resolves
// to nothing. Without folders every name stands unchanged.
class CResourcePathResolver
{
public:
  void SetFolders(std::vector<std::string> folders);
  bool IsConfined() const { return !m_folders.empty(); }
  // The path to load, or "" when the name is refused.
  std::string Resolve(const char* name) const;

private:
  std::vector<std::string> m_folders; // normalised, absolute
};
} // namespace Korva::Graphics
