/*
 * Works on attribute values: replaces delimited names by values from a dictionary, resolves paths
 * against a base folder and copies attributes by prefix. SubstituteAttributeVariables runs
 * SubstituteVariables over the values that hold the delimiter and writes back those in which a
 * name was replaced. Inserted values are not scanned again, so a substitution cannot feed itself.
 */
#include "Korva/AppEngine/SkinParser/SkinAttributeServices.h"

#include "Korva/CoreUtilities/TextFunctions.h"
#include "Korva/System/Files/PathUtilities.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Korva::AppEngine {

bool SubstituteVariables(const Containers::IConstNamedAttributes& dictionary, Core::CCharString& text, char delimiter,
                         std::size_t maxLength)
{
  // One character over the limit is let through: with maxLength 5, a longer result is cut to 6.
  // npos means no limit and is kept apart, as adding 1 would wrap it to 0.
  const std::size_t cut = maxLength == std::string::npos ? maxLength : maxLength + 1;
  const std::string_view source(text.GetString(), static_cast<std::size_t>(text.GetLength()));
  std::size_t open = source.find(delimiter);
  if (open == std::string_view::npos)
    return false;
  std::string result;
  std::size_t copied = 0;
  bool changed = false;
  std::string name;
  // A closing delimiter is also tried as the opening one of the next name. In "$x$a$" with only a
  // known, as 1, the lookup of x fails, the middle '$' opens a, and the result is "$x1".
  for (std::size_t close = source.find(delimiter, open + 1); close != std::string_view::npos && result.size() < cut;
       open = close, close = source.find(delimiter, open + 1))
  {
    name.assign(source.substr(open + 1, close - open - 1));
    const char* value = dictionary.GetValue(name.c_str());
    if (value == nullptr)
      continue;
    if (copied < open)
      result.append(source.substr(copied, std::min(open - copied, cut - std::min(cut, result.size()))));
    result.append(value, std::min(std::strlen(value), cut - std::min(cut, result.size())));
    copied = close + 1;
    changed = true;
  }
  if (!changed)
    return false;
  if (copied < source.size())
    result.append(source.substr(copied, cut - std::min(cut, result.size())));
  // source is a view of text's own buffer, so text may change only now that reading is over.
  text.SetString(result.c_str());
  return true;
}

bool SubstituteAttributeVariables(const Containers::IConstNamedAttributes& dictionary,
                                  Containers::INamedAttributes& attributes, char delimiter, std::size_t maxLength)
{
  // Collected first: setting a value while its table is walked is not safe.
  std::vector<std::pair<std::string, Core::CCharString>> changes;
  ForEachAttribute(attributes, [&](const char* name, const char* value) {
    if (value == nullptr || std::strchr(value, delimiter) == nullptr)
      return;
    Core::CCharString text(value);
    if (SubstituteVariables(dictionary, text, delimiter, maxLength))
      changes.emplace_back(name, std::move(text));
  });
  for (const auto& [name, text] : changes)
    attributes.SetValue(name.c_str(), text.GetString());
  return !changes.empty();
}

char* GetPathAttribute(const Containers::IConstNamedAttributes& attributes, const char* name, const char* baseFolder)
{
  const char* value = attributes.GetValue(name);
  if (value == nullptr)
    return nullptr;
  // An empty value stays empty rather than turning into the base folder.
  if (value[0] == '\0')
    return CoreUtilities::DuplicateString("");
  Core::CCharString path(value);
  System::NormalizePath(path);
  if (System::IsAbsolutePath(path))
    return path.Detach();
  Core::CCharString joined(baseFolder != nullptr ? baseFolder : "");
  if (!joined.IsEmpty())
    System::AppendPathElement(joined, path.GetString());
  else
    joined = path;
  System::NormalizePath(joined);
  return joined.Detach();
}

// source and destination must be different tables, since values are set during the walk. With the
// prefix "a-", "a-width" arrives as "width" and "height" is left out; a null or empty prefix
// copies everything under its own name.
void CopyPrefixedAttributes(const Containers::IConstNamedAttributes& source, Containers::INamedAttributes& destination,
                            const char* prefix)
{
  const std::size_t prefixLength = prefix != nullptr ? std::strlen(prefix) : 0;
  ForEachAttribute(source, [&](const char* name, const char* value) {
    if (prefixLength == 0)
      destination.SetValue(name, value);
    else if (std::strncmp(name, prefix, prefixLength) == 0)
      destination.SetValue(name + prefixLength, value);
  });
}
} // namespace Korva::AppEngine
