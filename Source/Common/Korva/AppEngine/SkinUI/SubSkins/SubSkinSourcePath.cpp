/*
 * Makes a sub-skin's file source absolute and normalised, then leaves it to a folder confinement
 * to decide whether it lies within the allowed folders.
 */
#include "Korva/AppEngine/SkinUI/SubSkins/SubSkinSourcePath.h"

#include "Korva/Core/Text/CCharString.h"
#include "Korva/System/Files/CFolderConfinement.h"
#include "Korva/System/Files/PathUtilities.h"

namespace Korva::AppEngine {

bool ResolveSubSkinFileSource(const std::string& source, const std::string& rootPath,
                              const std::vector<std::string>& allowedFolders, std::string& path)
{
  Core::CCharString candidate(source.c_str());
  if (!System::IsAbsolutePath(candidate))
  {
    // The base only completes a relative source and does not limit it: with no rootPath and the
    // folders "/x/skin/" and "/y/", it resolves against the first but may be accepted in either.
    const std::string base = !rootPath.empty()          ? rootPath
                             : !allowedFolders.empty() ? allowedFolders.front()
                                                       : std::string();
    if (base.empty())
      return false;
    System::MakeAbsolutePath(candidate, base.c_str());
  }
  System::NormalizePath(candidate);
  System::CFolderConfinement confinement;
  for (const std::string& folder : allowedFolders)
    confinement.Add(folder.c_str());
  if (!confinement.Contains(candidate.GetString()))
    return false;
  path = candidate.GetString();
  return true;
}
} // namespace Korva::AppEngine
