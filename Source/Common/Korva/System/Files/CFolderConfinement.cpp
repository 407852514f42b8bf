#include "Korva/System/Files/CFolderConfinement.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace Korva::System {

std::string CFolderConfinement::Resolve(const char* path)
{
  if (path == nullptr || path[0] != '/')
    return {};
  std::error_code error;
  // weakly_canonical: realpath over the part that exists, the lexically
  // normal form of the rest.
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error)
    return {};
  std::string text = resolved.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/')
    text.pop_back();
  return text;
}

void CFolderConfinement::Add(const char* folder)
{
  std::string resolved = Resolve(folder);
  if (resolved.empty())
    return;
  if (resolved.back() != '/')
    resolved += '/';
  for (const std::string& known : m_folders)
    if (known == resolved)
      return;
  m_folders.push_back(std::move(resolved));
}

bool CFolderConfinement::Contains(const char* path) const
{
  const std::string resolved = Resolve(path);
  if (resolved.empty())
    return false;
  const std::string_view candidate(resolved);
  for (const std::string& folder : m_folders)
    if (candidate.size() > folder.size() && candidate.starts_with(folder))
      return true;
  return false;
}
} // namespace Korva::System
