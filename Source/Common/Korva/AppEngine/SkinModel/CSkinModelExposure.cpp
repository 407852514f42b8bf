/*
 * Decides whether an object id is exposed, by exact texts and wildcard patterns kept in two sets.
 * Add writes "[*]" as "[]", and IsExposed empties the brackets of the id it is asked about, so one
 * entry covers every index of a collection.
 */
#include "Korva/AppEngine/SkinModel/CSkinModelExposure.h"

#include "Korva/CoreUtilities/TextFunctions.h"

#include <cstring>

namespace Korva::AppEngine {
namespace {
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}
} // namespace

// Empties each closed pair of brackets: "a[1].b[2]" gives "a[" first, then "a[].b[", and returns
// "a[].b[]". After an unclosed "[" the rest is kept as it stands. The id must not be null.
std::string NormaliseIndices(const char* id)
{
  const std::string text(id);
  std::size_t open = text.find('[');
  if (open == std::string::npos)
    return text;
  std::string normalised = text.substr(0, open + 1);
  for (;;)
  {
    const std::size_t close = text.find(']', open + 1);
    if (close == std::string::npos)
      return normalised + text.substr(open + 1);
    open = text.find('[', close + 1);
    if (open == std::string::npos)
      return normalised + text.substr(close);
    normalised += text.substr(close, open + 1 - close);
  }
}

void CSkinModelExposure::Add(const char* id)
{
  if (id == nullptr)
    return;
  const std::string text = ReplaceAll(id, "[*]", "[]");
  if (!m_addPrefixes)
  {
    Store(text);
    return;
  }
  // Every dotted prefix, the whole text last.
  std::string accumulated;
  // "a.b[*].c" arrives here as "a.b[].c" and stores "a", "a.b[]" and "a.b[].c"; the loop after
  // this one adds "a.b".
  for (std::size_t start = 0;;)
  {
    const std::size_t dot = text.find('.', start);
    accumulated += text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    Store(accumulated);
    if (dot == std::string::npos)
      break;
    accumulated += '.';
    start = dot + 1;
  }
  // Every text in front of a "[".
  for (std::size_t open = text.find('['); open != std::string::npos; open = text.find('[', open + 1))
    Store(text.substr(0, open));
}

void CSkinModelExposure::Store(const std::string& text)
{
  if (CoreUtilities::HasWildcards(text.c_str()))
    m_patterns.insert(text);
  else if (!text.empty())
    m_exact.insert(text);
}

bool CSkinModelExposure::Holds(const std::string& id) const
{
  if (m_exact.count(id) > 0)
    return true;
  for (const std::string& pattern : m_patterns)
    if (CoreUtilities::WildcardMatch(id.c_str(), pattern.c_str(), true))
      return true;
  return false;
}

bool CSkinModelExposure::IsExposed(const char* id) const
{
  if (id == nullptr)
    return false;
  if (std::strchr(id, '[') != nullptr)
  {
    const std::string normalised = NormaliseIndices(id);
    // An id that normalising left unchanged is looked up just once, below. The raw id is tried as
    // well, so an entry added as "list[0]" exposes that one index.
    if (normalised != id && Holds(normalised))
      return true;
  }
  return Holds(id);
}

// Hands on the exact texts, then the patterns, with a leading "from." replaced. From "item" to
// "list[0]", "item.title" becomes "list[0].title", or "title" if to is null; "item" alone has no
// dot and passes unchanged. A renamed text lives only during the call, so a callback that keeps it
// must copy it.
void CSkinModelExposure::ForEach(Core::TIArgCommand<const char*>& callback, const char* from, const char* to) const
{
  const std::string prefix = CoreUtilities::IsNullOrEmpty(from) ? std::string() : std::string(from) + ".";
  auto handOn = [&](const std::string& text) {
    if (prefix.empty() || text.compare(0, prefix.size(), prefix) != 0)
    {
      callback.Execute(text.c_str());
      return;
    }
    const std::string rest = text.substr(prefix.size() - 1); // from the "." on
    const std::string renamed = to != nullptr ? std::string(to) + rest : rest.substr(1);
    callback.Execute(renamed.c_str());
  };
  for (const std::string& id : m_exact)
    handOn(id);
  for (const std::string& pattern : m_patterns)
    handOn(pattern);
}

void CSkinModelExposure::Clear()
{
  m_exact.clear();
  m_patterns.clear();
}
} // namespace Korva::AppEngine
