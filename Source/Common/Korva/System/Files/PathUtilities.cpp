/*
 * Takes paths apart, joins them and normalises them as text alone; the disk is not consulted, so
 * links and existence play no part. The functions that extract a part work on views into the
 * caller's path and return array-new'ed copies made by CopyText, to be freed with delete[]. Most
 * functions that rewrite a path go through Normalized and store the result with Assign. The
 * conversions between absolute and relative paths normalise first, so path can change even when
 * they return false.
 */
#include "Korva/System/Files/PathUtilities.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace Korva::System {
namespace {
char* CopyText(std::string_view text)
{
  char* copy = new char[text.size() + 1];
  if (!text.empty())
    std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

std::string_view View(const Core::CCharString& path)
{
  return std::string_view(path.GetString(), static_cast<size_t>(path.GetLength()));
}

// Index of the start of the last path element.
size_t LastElementStart(std::string_view path)
{
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// Index of the dot that starts the extension of the last element, npos when
// that element has none.
size_t ExtensionDot(std::string_view path)
{
  const size_t dot = path.rfind('.');
  // The last dot may sit in a folder name: in "/a.b/c" it has index 2 but the last element starts
  // at 5, so there is no extension.
  if (dot == std::string_view::npos || dot < LastElementStart(path))
    return std::string_view::npos;
  return dot;
}

std::string_view FileNameOf(std::string_view path)
{
  if (path.find('/') == std::string_view::npos)
    return path;
  // Slashes at the end are stepped over from the right: for "/a/b/" the first round finds nothing
  // behind index 4, and the second takes "b" between 2 and 4.
  size_t end = path.size();
  while (end > 0)
  {
    const size_t slash = path.rfind('/', end - 1);
    if (slash == std::string_view::npos)
      return {};
    if (slash + 1 < end)
      return path.substr(slash + 1, end - slash - 1);
    end = slash;
  }
  return {};
}

std::vector<std::string> SplitElements(const std::string& path)
{
  std::vector<std::string> elements;
  size_t start = 0;
  for (;;)
  {
    const size_t slash = path.find('/', start);
    elements.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos)
      return elements;
    start = slash + 1;
  }
}

// Resolves each ".." against the nearest earlier name. ".." after another
// ".." stays; ".." right after the root names the root and is dropped.
void ResolveParentElements(std::vector<std::string>& elements, bool absolute)
{
  for (size_t i = 1; i < elements.size(); ++i)
  {
    if (elements[i] != "..")
      continue;
    // Used-up elements turn into "." rather than being erased, so indexes stay valid and this loop
    // steps back over them. In "a/b/../.." the first ".." cancels "b"; the second passes two "."
    // elements and cancels "a".
    size_t j = i;
    while (j > 0 && (elements[j - 1] == "." || elements[j - 1].empty()))
      --j;
    if (j == 0)
    {
      if (absolute)
        elements[i] = ".";
      continue;
    }
    if (elements[j - 1] == "..")
      continue;
    elements[j - 1] = ".";
    elements[i] = ".";
  }
}

std::string Normalized(std::string path)
{
  std::replace(path.begin(), path.end(), '\\', '/');
  const bool absolute = !path.empty() && path.front() == '/';
  while (!path.empty() && path.back() == '/')
    path.pop_back();
  // Without a dot or a double slash there is nothing to resolve. A path of "/" has lost its only
  // slash above and gets it back here.
  if (path.find('.') == std::string::npos && path.find("//") == std::string::npos)
    return absolute && path.empty() ? "/" : path;

  std::vector<std::string> elements = SplitElements(path);
  ResolveParentElements(elements, absolute);
  std::string result = absolute ? "/" : "";
  for (const std::string& element : elements)
  {
    if (element.empty() || element == ".")
      continue;
    if (!result.empty() && result.back() != '/')
      result += '/';
    result += element;
  }
  return result;
}

void Assign(Core::CCharString& path, const std::string& text)
{
  path.SetString(text.c_str());
}

bool IsValidText(const char* name, char replacement)
{
  if (!name || !*name)
    return false;
  // A name made up of replacement characters alone counts as invalid, such as "__" for '_'.
  for (const char* c = name; *c; ++c)
    if (*c != replacement)
      return true;
  return false;
}
} // namespace

bool IsAbsolutePath(const Core::CCharString& path)
{
  return !path.IsEmpty() && path.GetString()[0] == '/';
}

char* GetFolderPart(const Core::CCharString& path)
{
  const std::string_view text = View(path);
  const size_t slash = text.rfind('/');
  return CopyText(slash == std::string_view::npos ? std::string_view() : text.substr(0, slash + 1));
}

char* GetExtension(const Core::CCharString& path)
{
  const std::string_view text = View(path);
  const size_t dot = ExtensionDot(text);
  return CopyText(dot == std::string_view::npos ? std::string_view() : text.substr(dot));
}

char* GetFileName(const Core::CCharString& path)
{
  return CopyText(FileNameOf(View(path)));
}

char* GetFileNameWithoutExtension(const Core::CCharString& path)
{
  const std::string_view name = FileNameOf(View(path));
  // Without a dot rfind gives npos and the whole name is kept; "a.tar.gz" loses just ".gz".
  return CopyText(name.substr(0, name.rfind('.')));
}

void InsertBeforeExtension(Core::CCharString& path, const char* text)
{
  const size_t dot = ExtensionDot(View(path));
  if (dot != std::string_view::npos && text)
    path.Insert(text, static_cast<int>(dot));
}

void NormalizePath(Core::CCharString& path)
{
  Assign(path, Normalized(std::string(View(path))));
}

void GoToParentFolder(Core::CCharString& path)
{
  std::string text = Normalized(std::string(View(path)));
  const size_t lastSlash = text.rfind('/');
  // Cutting the last element of ".." would not climb, so another is added: ".." becomes "../..". A
  // single name such as "a" becomes "a/..", since cutting would leave nothing. "/a" and "/" both
  // give "/".
  if (text.empty())
    text = "..";
  else if (text == ".." || (text.size() > 2 && text.ends_with("/..")))
    text += "/..";
  else if (lastSlash == std::string::npos)
    text += "/..";
  else if (lastSlash == 0)
    text = "/";
  else
    text.erase(lastSlash);
  Assign(path, text);
}

void AppendPathElement(Core::CCharString& path, const char* name)
{
  AddTrailingSlash(path);
  path.Append(name);
}

void AddTrailingSlash(Core::CCharString& path)
{
  // An empty path stays empty, because a slash would make it the root.
  if (!path.IsEmpty() && View(path).back() != '/')
    path.Append("/");
}

void ConvertBackslashes(Core::CCharString& path)
{
  if (path.Find('\\') >= 0)
    path.Replace("\\", "/");
}

bool MakeAbsolutePath(Core::CCharString& path, const char* base)
{
  NormalizePath(path);
  if (IsAbsolutePath(path))
    return false;
  // For base "/a/b" and path "../c" the joined "/a/b/../c" normalises to "/a/c".
  std::string absolute = Normalized(base ? base : "");
  if (!absolute.empty() && absolute.back() != '/')
    absolute += '/';
  // A leading ".." of the relative part climbs out of the base here; an
  // empty part leaves the base as it was written (with its '/').
  if (!path.IsEmpty())
    absolute = Normalized(absolute + std::string(View(path)));
  Assign(path, absolute);
  return true;
}

bool MakeRelativePath(Core::CCharString& path, const char* base)
{
  NormalizePath(path);
  if (!base || !*base)
    return false;
  std::string folder = Normalized(base);
  if (folder.empty())
    return false;
  const std::string folderWithoutSlash = folder;
  // The slash keeps a base of "/a/b" from matching "/a/bc".
  if (folder.back() != '/')
    folder += '/';
  const std::string_view text = View(path);
  // The base itself becomes empty yet gives false, so a caller that must tell this case apart has
  // to look at path.
  if (text == folderWithoutSlash)
  {
    path.SetString("");
    return false;
  }
  // With base ".." the path "../../x" begins with "../", but its rest "../x" lies outside the
  // base, hence the second test.
  if (!text.starts_with(folder) || LeavesItsFolder(text.substr(folder.size())))
    return false;
  Assign(path, std::string(text.substr(folder.size())));
  return true;
}

bool LeavesItsFolder(std::string_view relative)
{
  return relative == ".." || relative.starts_with("../");
}

bool IsFileSystemCaseInsensitive()
{
  return false;
}

bool ReplaceInvalidFileNameChars(char* name, char replacement)
{
  if (!name)
    return false;
  // The buffer is edited in place, so "a/b:c" with '_' becomes "a_b_c"; the changes remain even
  // when false is returned.
  for (char* c = name; *c; ++c)
    if (*c == '/' || *c == ':' || *c == '\\')
      *c = replacement;
  return IsValidText(name, replacement);
}

bool ReplaceInvalidPathChars(char* name, char replacement)
{
  return IsValidText(name, replacement);
}

char GetPathSeparator()
{
  return '/';
}

const char* GetPathSeparatorString()
{
  return "/";
}
} // namespace Korva::System
