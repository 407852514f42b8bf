/*
 * Turns a sub-skin's file source into a normalised absolute path and accepts it only when that
 * text begins with an allowed folder and continues past it.
 */
#include "Korva/AppEngine/SkinUI/SubSkinSourcePath.h"

#include "Korva/Core/CCharString.h"
#include "Korva/System/PathUtilities.h"

namespace Korva::AppEngine {

bool ResolveSubSkinFileSource(const std::string& source, const std::string& rootPath,
                              const std::vector<std::string>& allowedFolders, std::string& path)
{
  Core::CCharString candidate(source.c_str());
  if (!System::IsAbsolutePath(candidate))
  {
    // rootPath wins over the first allowed folder; with neither, a relative source has nothing to
    // resolve against and is refused.
    const std::string base = !rootPath.empty()          ? rootPath
                             : !allowedFolders.empty() ? allowedFolders.front()
                                                       : std::string();
    if (base.empty())
      return false;
    System::MakeAbsolutePath(candidate, base.c_str());
  }
  // The prefix test below compares plain text, so it must be given the normalised form.
  System::NormalizePath(candidate);
  const std::string normalised = candidate.GetString();
  for (const std::string& folder : allowedFolders)
  {
    // The folders end with '/': "/x/skin/" never takes "/x/skinOther/a".
    if (!folder.empty() && normalised.size() > folder.size() && normalised.compare(0, folder.size(), folder) == 0)
    {
      path = normalised;
      return true;
    }
  }
  return false;
}
} // namespace Korva::AppEngine
