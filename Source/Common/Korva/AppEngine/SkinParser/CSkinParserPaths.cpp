// The path attributes of the skin parser: files named by attributes and the
// search for image files by name variants (state images, their masks).
#include "Korva/AppEngine/SkinParser/CSkinParser.h"

#include "Korva/AppEngine/SkinParser/SkinAttributeServices.h"
#include "Korva/CoreUtilities/TextFunctions.h"
#include "Korva/System/Files/PathUtilities.h"

#include <memory>

namespace Korva::AppEngine {

// The result may be null; otherwise it is a heap array the caller must release with delete[].
char* CSkinParser::GetFileAttribute(const Containers::IConstNamedAttributes& attributes, const char* name) const
{
  return GetPathAttribute(attributes, name, m_scope.baseFolder.GetString());
}

// Concatenates parts first to last, both included. A negative or too large last means the final
// part, a negative first means 0, and null parts are skipped: for {"a", "b", "c"}, 1 and -1 give
// "bc".
void CSkinParser::JoinParts(const CNameParts& parts, int first, int last, Core::CCharString& out)
{
  const int count = static_cast<int>(parts.size());
  if (last < 0 || last >= count)
    last = count - 1;
  out = "";
  for (int index = first < 0 ? 0 : first; index <= last; ++index)
    if (parts[static_cast<std::size_t>(index)] != nullptr)
      out.Append(parts[static_cast<std::size_t>(index)]);
}

char* CSkinParser::GetPathAttributeVariant(const Containers::IConstNamedAttributes& attributes, const char* name,
                                           const char* suffix, const char* insertion) const
{
  Core::CCharString full(name);
  if (suffix != nullptr)
    full.Append(suffix);
  // An attribute with the full name wins. Otherwise the insertion goes into the base file name, so
  // "a.png" with "_o" becomes "a_o.png", without checking that such a file exists.
  if (char* path = GetFileAttribute(attributes, full.GetString()))
    return path;
  if (insertion == nullptr)
    return nullptr;
  const std::unique_ptr<char[]> base(GetFileAttribute(attributes, name));
  if (base == nullptr)
    return nullptr;
  Core::CCharString variant(base.get());
  System::InsertBeforeExtension(variant, insertion);
  return variant.Detach();
}

char* CSkinParser::GetJoinedPathAttribute(const Containers::IConstNamedAttributes& attributes,
                                          const CNameParts& parts) const
{
  Core::CCharString name;
  JoinParts(parts, 0, -1, name);
  return GetFileAttribute(attributes, name.GetString());
}

char* CSkinParser::FindPartialPathAttribute(const Containers::IConstNamedAttributes& attributes,
                                            const CNameParts& parts)
{
  const int count = static_cast<int>(parts.size());
  // Tries the longest attribute name first and moves the remaining parts into the file name. For
  // {"image", "_hot", "_mask"}, an "image_hot" of "b.png" yields "b_mask.png". A candidate whose
  // file does not exist is dropped and a shorter name is tried.
  for (int known = count; known >= 1; --known)
  {
    Core::CCharString name;
    JoinParts(parts, 0, known - 1, name);
    const std::unique_ptr<char[]> path(GetFileAttribute(attributes, name.GetString()));
    if (path == nullptr)
      continue;
    Core::CCharString insertion;
    if (known < count)
      JoinParts(parts, known, count - 1, insertion);
    Core::CCharString candidate(path.get());
    if (!insertion.IsEmpty())
      System::InsertBeforeExtension(candidate, insertion.GetString());
    if (IsExistingFile(candidate.GetString()))
      return candidate.Detach();
  }
  return nullptr;
}

char* CSkinParser::FindImagePath(const Containers::IConstNamedAttributes& attributes, const CNameParts& parts)
{
  // A path given under the complete name is returned without an existence check, unlike those
  // found by the fallback below, which drops parts from the end.
  if (char* path = GetJoinedPathAttribute(attributes, parts))
    return path;
  for (std::size_t used = parts.size(); used >= 1; --used)
    if (char* path = FindPartialPathAttribute(attributes, CNameParts(parts.begin(), parts.begin() + used)))
      return path;
  return nullptr;
}

char* CSkinParser::FindImagePathWithSuffix(const Containers::IConstNamedAttributes& attributes,
                                           const CNameParts& parts, const CNameParts& suffixParts)
{
  CNameParts all(parts);
  all.insert(all.end(), suffixParts.begin(), suffixParts.end());
  if (char* path = GetJoinedPathAttribute(attributes, all))
    return path;
  // Shortens the parts from the end and, for each length, the suffix from the front, so its last
  // part is always kept. {A, B} with {X, Y} tries ABXY, ABY, AXY, then AY.
  for (std::size_t used = parts.size(); used >= 1; --used)
    for (std::size_t from = 0; from < suffixParts.size(); ++from)
    {
      CNameParts candidate(parts.begin(), parts.begin() + used);
      candidate.insert(candidate.end(), suffixParts.begin() + from, suffixParts.end());
      if (char* path = FindPartialPathAttribute(attributes, candidate))
        return path;
    }
  return nullptr;
}
} // namespace Korva::AppEngine
