#include "Korva/System/Files/CPathList.h"

#include "Korva/System/Files/FileSystem.h"
#include "Korva/System/Files/PathUtilities.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

namespace Korva::System {
void CPathList::AddPaths(const char* text, char separator)
{
  if (!text)
    return;
  const std::string all(text);
  size_t start = 0;
  for (;;)
  {
    const size_t end = all.find(separator, start);
    Core::CCharString item(all.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str());
    NormalizePath(item);
    if (!item.IsEmpty())
      m_paths.emplace_back(item.GetString());
    if (end == std::string::npos)
      return;
    start = end + 1;
  }
}

const char* CPathList::GetPath(int index) const
{
  if (m_paths.empty())
    return nullptr;
  return m_paths[static_cast<size_t>(IsValidIndex(index) ? index : 0)].c_str();
}

std::vector<int> CPathList::SearchOrder(int hintIndex) const
{
  std::vector<int> order;
  if (IsValidIndex(hintIndex))
    order.push_back(hintIndex);
  for (int index = 0; index < GetCount(); ++index)
    if (index != hintIndex)
      order.push_back(index);
  return order;
}

int CPathList::FindFile(Core::CCharString& path, bool mustExist, int hintIndex) const
{
  if (IsAbsolutePath(path))
    return -1;
  for (int index : SearchOrder(hintIndex))
  {
    Core::CCharString candidate(path);
    MakeAbsolutePath(candidate, GetPath(index));
    if (!mustExist || FileExists(candidate.GetString()))
    {
      path = candidate;
      return index;
    }
  }
  return -1;
}

int CPathList::IndexOf(Core::CCharString& path) const
{
  for (int index = 0; index < GetCount(); ++index)
    if (MakeRelativePath(path, GetPath(index)))
      return index;
  return -1;
}

namespace {
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}
} // namespace

int CPathList::MakeRelative(Core::CCharString& path) const
{
  NormalizePath(path);
  const std::string_view text(path.GetString());
  for (int index = 0; index < GetCount(); ++index)
  {
    std::string folder = m_paths[static_cast<size_t>(index)];
    if (text.size() == folder.size() && StartsWithIgnoringCase(text, folder))
    {
      path.SetString("");
      return index;
    }
    if (folder.back() != '/')
      folder += '/';
    if (StartsWithIgnoringCase(text, folder) && !LeavesItsFolder(text.substr(folder.size())))
    {
      const std::string rest(text.substr(folder.size()));
      path.SetString(rest.c_str());
      return index;
    }
  }
  return -1;
}

int CPathList::FindPackage(Core::CCharString& name, int hintIndex, bool recursive, IFindFileCheck* check) const
{
  std::unique_ptr<char[]> fileName(GetFileName(name));
  if (fileName[0] == '\0')
    return -1;
  for (int index : SearchOrder(hintIndex))
  {
    char* found = nullptr;
    if (System::FindFile(GetPath(index), fileName.get(), found, recursive, check))
    {
      name.AttachBuffer(found);
      return index;
    }
  }
  return -1;
}
} // namespace Korva::System
