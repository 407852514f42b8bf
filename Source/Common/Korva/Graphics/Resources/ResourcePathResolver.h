#pragma once

#include "Korva/System/Files/CFolderConfinement.h"

#include <string>
#include <vector>

namespace Korva::Graphics {
// Resolves image names from skins and scripts inside a set of folders (the
// skin's folder, the data folder): a relative name is looked up in each
// folder in order; an absolute name is accepted only inside one of them. A
// name that leaves every folder ("..", an absolute path elsewhere, a link
// inside one that points out of it) resolves to nothing. Until folders are
// set every name stands unchanged; once set (even none), names resolve
// inside them only.
class CResourcePathResolver
{
public:
  void SetFolders(std::vector<std::string> folders);
  bool IsConfined() const { return m_confined; }
  // The path to load, or "" when the name is refused.
  std::string Resolve(const char* name) const;

private:
  // The path when it lies inside the folders once its links are followed.
  std::string Confined(std::string path) const;

  std::vector<std::string> m_folders; // normalised, absolute
  System::CFolderConfinement m_confinement; // the same folders, resolved
  bool m_confined = false;
};
} // namespace Korva::Graphics
