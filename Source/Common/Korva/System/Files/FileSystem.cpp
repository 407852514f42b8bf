/*
 * Tests, creates and removes files and folders through POSIX calls, searches folder trees for
 * plug-in packages and restores the on-disk spelling of paths. ListFolder feeds both the search
 * and the recursive removal, so neither meets "." or ".." and climbs back up. FindFile runs a
 * CPackageSearch that lives for one call, with IsPackage deciding what counts as a candidate.
 * Tests and searches use stat and follow links, while removal decides with lstat what to descend
 * into.
 */
#include "Korva/System/Files/FileSystem.h"

#include "Korva/CoreUtilities/TextFunctions.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/System/Files/CDirectoryWalker.h"
#include "Korva/System/Files/PathUtilities.h"
#include "Platform/Locale/LowerCase.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Korva::System {
namespace {
struct SEntry
{
  std::string name;
  bool listedAsFolder;
};

// The entries of a folder in listing order, "." and ".." left out.
std::vector<SEntry> ListFolder(const std::string& folder)
{
  std::vector<SEntry> entries;
  CDirectoryWalker walker(folder.c_str());
  for (walker.Start(); !walker.IsDone(); walker.Next())
  {
    const char* name = walker.GetCurrent();
    if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
      entries.push_back({name, walker.IsFolder()});
  }
  return entries;
}

std::string Join(const std::string& folder, const std::string& name)
{
  // An empty folder yields the bare name, because a slash in front would turn a relative path into
  // an absolute one. "/" and "usr" give "/usr", not "//usr".
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool HasExtension(const std::string& name, std::initializer_list<const char*> extensions)
{
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos)
    return false;
  // The dot stays in the extension and case is folded, so "Synth.VST3" is compared as ".vst3"; the
  // known extensions must be written in lower case with their dot.
  std::string extension = name.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find_if(extensions.begin(), extensions.end(), [&](const char* known) { return extension == known; }) !=
         extensions.end();
}

std::string LastElement(std::string path)
{
  // Trailing slashes go first, so "/p/A.vst3/" gives "A.vst3" instead of an empty text.
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

using CFolderIdentity = std::pair<dev_t, ino_t>;

// Depth-first search for one package. m_visited is never cleared, so an object serves a single
// top-level Search; a second one would skip folders already entered.
class CPackageSearch
{
public:
  CPackageSearch(const char* name, bool recursive, IFindFileCheck* check)
      : m_name(name ? name : ""), m_recursive(recursive), m_check(check)
  {}

  // The full path of the first match, empty when none.
  std::string Search(const std::string& folder)
  {
    if (!EnterOnce(folder))
      return {};
    for (const SEntry& entry : ListFolder(folder))
    {
      const std::string full = Join(folder, entry.name);
      const bool folderEntry = IsFolderEntry(entry, full);
      // Only packages are offered to Matches, and a match is returned before its contents are
      // looked at. Plain folders are entered even without m_recursive, which governs only packages
      // that did not match. A non-matching ".so" file is a package but no folder, so it is skipped
      // either way.
      if (IsPackage(full.c_str()))
      {
        if (Matches(folder, entry.name))
          return full;
        if (!m_recursive || !folderEntry)
          continue;
      }
      else if (!folderEntry)
        continue;
      std::string found = Search(full);
      if (!found.empty())
        return found;
    }
    return {};
  }

private:
  // Symbolic links to folders are followed, so a folder may be reached
  // again through a link cycle: each one is searched once.
  bool EnterOnce(const std::string& folder)
  {
    struct stat info = {};
    if (::stat(folder.c_str(), &info) != 0)
      return false;
    // Inode numbers are unique only within one device, so the pair identifies the folder. For a
    // known pair insert gives false in second, which ends a link cycle.
    return m_visited.insert({info.st_dev, info.st_ino}).second;
  }

  // Links to folders count as folders: a bundle is often linked into a
  // plug-in folder from elsewhere.
  static bool IsFolderEntry(const SEntry& entry, const std::string& full)
  {
    return entry.listedAsFolder || System::IsFolder(full.c_str());
  }

  bool Matches(const std::string& folder, const std::string& entry) const
  {
    // A check replaces the name comparison altogether; without one the entry must equal m_name
    // exactly, extension and case included.
    return m_check ? m_check->Check(folder.c_str(), entry.c_str()) : entry == m_name;
  }

  std::string m_name;
  bool m_recursive;
  IFindFileCheck* m_check;
  std::set<CFolderIdentity> m_visited;
};

std::string LowerCase(const std::string& text)
{
  std::unique_ptr<char[]> lower(Platform::ToLowerCaseCopy(text.c_str()));
  return lower.get();
}

// The entry of folder spelled as name, or else one equal to it ignoring case.
bool FindEntrySpelling(const std::string& folder, const std::string& name, std::string& spelling)
{
  const std::string lowerName = LowerCase(name);
  std::string caseless;
  bool foundCaseless = false;
  bool foundExact = false;
  CDirectoryWalker walker(folder.empty() ? "." : folder.c_str());
  for (walker.Start(); !walker.IsDone() && !foundExact; walker.Next())
  {
    const char* entry = walker.GetCurrent();
    // An exact match ends the scan, while a caseless one is only remembered, because the exact
    // spelling may still follow: with "Foo" listed before "foo", the name "foo" yields "foo".
    foundExact = name == entry;
    if (!foundExact && !foundCaseless && LowerCase(entry) == lowerName)
    {
      caseless = entry;
      foundCaseless = true;
    }
  }
  spelling = foundExact ? name : caseless;
  return foundExact || foundCaseless;
}

} // namespace

bool FileExists(const char* path)
{
  return path && *path && ::access(path, F_OK) == 0;
}

bool IsFolder(const char* path)
{
  struct stat info = {};
  return path && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<std::string> SplitFolderList(std::string_view list, char separator)
{
  std::vector<std::string_view> items;
  for (size_t begin = 0; begin <= list.size();)
  {
    const size_t end = std::min(list.find(separator, begin), list.size());
    items.push_back(list.substr(begin, end - begin));
    begin = end + 1;
  }
  // The text from the start of item first to the end of item last, the
  // separators between them included.
  const auto run = [&](size_t first, size_t last) {
    const size_t begin = static_cast<size_t>(items[first].data() - list.data());
    const size_t end = static_cast<size_t>(items[last].data() - list.data()) + items[last].size();
    return list.substr(begin, end - begin);
  };
  std::vector<std::string> folders;
  for (size_t first = 0; first < items.size();)
  {
    // The longest run is tried first and shortened until it names a folder or one item is left.
    // For "/a;b;/c" with a folder "/a;b", three items fail, two succeed, and the next round starts
    // at "/c".
    size_t count = items.size() - first;
    while (count > 1 && !IsFolder(std::string(run(first, first + count - 1)).c_str()))
      --count;
    if (const std::string_view folder = run(first, first + count - 1); !folder.empty())
      folders.emplace_back(folder);
    first += count;
  }
  return folders;
}

bool IsPackage(const char* path)
{
  struct stat info = {};
  if (!path || ::stat(path, &info) != 0)
    return false;
  const std::string name = LastElement(path);
  // The extension alone does not decide: a regular file called "X.vst3" or a folder called "X.so"
  // is no package.
  if (S_ISDIR(info.st_mode))
    return HasExtension(name,
                        {".app", ".bundle", ".component", ".framework", ".plugin", ".vst", ".vst3", ".aaxplugin"});
  return S_ISREG(info.st_mode) && HasExtension(name, {".so"});
}

bool CreateFolder(const char* path)
{
  if (!path || !*path)
    return false;
  if (::mkdir(path, 0700) == 0)
    return true;
  // mkdir also reports EEXIST when a plain file holds the name, so the type is checked.
  return errno == EEXIST && IsFolder(path);
}

bool CreateFolderRecursive(const char* path)
{
  if (!path)
    return false;
  if (FileExists(path))
    return IsFolder(path);
  Core::CCharString folder(path);
  NormalizePath(folder);
  AddTrailingSlash(folder);
  if (folder.IsEmpty() || folder == "./" || folder == "../" || folder == "/")
    return false;
  // The folder itself is tried first, and parents are visited only when that fails. For "/a/b/c"
  // with only "/a" present, the recursion creates "/a/b", and the second CreateFolder then makes
  // "c".
  if (CreateFolder(folder.GetString()))
    return true;
  Core::CCharString parent(folder);
  GoToParentFolder(parent);
  if (!CreateFolderRecursive(parent.GetString()))
    return false;
  return CreateFolder(folder.GetString());
}

bool RemoveFile(const char* path)
{
  return path && std::remove(path) == 0;
}

bool RemoveFolderRecursive(const char* path)
{
  struct stat info = {};
  if (!path || ::lstat(path, &info) != 0)
    return false;
  if (S_ISLNK(info.st_mode))
    return IsFolder(path) && ::unlink(path) == 0;
  if (!S_ISDIR(info.st_mode))
    return false;
  bool removedAll = true;
  // The listing is complete before the first removal, so deleting entries cannot disturb the walk.
  for (const SEntry& entry : ListFolder(path))
  {
    const std::string full = Join(path, entry.name);
    struct stat entryInfo = {};
    const bool realFolder = ::lstat(full.c_str(), &entryInfo) == 0 && S_ISDIR(entryInfo.st_mode);
    // The removal stands left of && so that it still runs after an earlier failure; the other way
    // round, one failure would keep the remaining entries.
    removedAll = (realFolder ? RemoveFolderRecursive(full.c_str()) : RemoveFile(full.c_str())) && removedAll;
  }
  return ::rmdir(path) == 0 && removedAll;
}

bool FindFile(const char* folder, const char* name, char*& foundPath, bool recursive, IFindFileCheck* check)
{
  foundPath = nullptr;
  if (!folder)
    return false;
  CPackageSearch search(name, recursive, check);
  const std::string found = search.Search(folder);
  if (found.empty())
    return false;
  foundPath = CoreUtilities::DuplicateString(found.c_str());
  return true;
}

char* FindActualPathCase(const char* path)
{
  Core::CCharString normalized(path);
  NormalizePath(normalized);
  const std::string text = normalized.GetString();
  const bool absolute = !text.empty() && text.front() == '/';
  // Two prefixes grow in step, given as the caller spelled it and onDisk as listed. given measures
  // how much of text was matched, since spellings that differ in case may differ in byte length.
  // For "/Users/X/new" with "/users/x" on disk, given has 8 characters and "/new" is appended to
  // "/users/x".
  std::string given = absolute ? "/" : "";
  std::string onDisk = given;

  size_t start = absolute ? 1 : 0;
  while (start < text.size())
  {
    const size_t slash = text.find('/', start);
    const std::string element = text.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    std::string spelling;
    // The folder is listed by its spelling on disk: where names compare
    // with case, the given spelling may not exist at all.
    if (!FindEntrySpelling(onDisk, element, spelling))
      break;
    given = Join(given, element);
    onDisk = Join(onDisk, spelling);
    if (slash == std::string::npos)
      break;
    start = slash + 1;
  }
  // Only the matched leading part is respelled, never text further on that
  // happens to look the same.
  return CoreUtilities::DuplicateString((onDisk + text.substr(given.size())).c_str());
}
} // namespace Korva::System
