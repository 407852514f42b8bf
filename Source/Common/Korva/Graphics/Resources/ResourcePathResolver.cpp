/*
 * Turns an image name into a path in two steps: the normalised text must lie under a folder given
 * to SetFolders, and m_confinement must then contain it. SetFolders fills both from the same
 * normalised folders, so the two checks describe one set. Resolve does not change them, and
 * answers a refusal with an empty string.
 */
#include "Korva/Graphics/Resources/ResourcePathResolver.h"

#include "Korva/Core/Text/CCharString.h"
#include "Korva/System/Files/FileSystem.h"
#include "Korva/System/Files/PathUtilities.h"

namespace Korva::Graphics {
namespace {
std::string Normalized(const std::string& path)
{
  Core::CCharString text(path.c_str());
  System::NormalizePath(text);
  return text.GetString();
}

bool IsInside(const std::string& path, const std::string& folder)
{
  // "/" already ends in the separator that the general test looks for after the folder.
  if (folder == "/")
    return path.size() > 1 && path[0] == '/';
  // The separator check keeps siblings out: "/skin2/a.png" begins with "/skin", but has '2' where
  // '/' must stand.
  return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}
} // namespace

void CResourcePathResolver::SetFolders(std::vector<std::string> folders)
{
  m_folders.clear();
  m_confinement.Clear();
  m_confined = true;
  for (const std::string& folder : folders)
    if (!folder.empty() && folder[0] == '/')
    {
      m_folders.push_back(Normalized(folder));
      m_confinement.Add(m_folders.back().c_str());
    }
}

std::string CResourcePathResolver::Confined(std::string path) const
{
  return m_confinement.Contains(path.c_str()) ? path : std::string();
}

std::string CResourcePathResolver::Resolve(const char* name) const
{
  if (name == nullptr || *name == '\0')
    return {};
  if (!m_confined)
    return name;
  const std::string text(name);
  if (text.find('\0') != std::string::npos)
    return {};
  if (text[0] == '/' || text[0] == '\\')
  {
    const std::string path = Normalized(text);
    for (const std::string& folder : m_folders)
      if (IsInside(path, folder))
        return Confined(path);
    return {};
  }
  // A name found in no folder still yields its first permitted path, not an empty string.
  std::string firstInside;
  for (const std::string& folder : m_folders)
  {
    const std::string path = Normalized(folder + "/" + text);
    if (!IsInside(path, folder))
      continue;
    if (m_confinement.Contains(path.c_str()))
    {
      if (System::FileExists(path.c_str()))
        return path;
      if (firstInside.empty())
        firstInside = path;
    }
  }
  return firstInside;
}
} // namespace Korva::Graphics
