/*
 * Decides whether an entry of a folder scan is kept, by its extension, its relative path and, if
 * asked, the text of the file. The setters split the ';' lists and derive the search strings; the
 * tests only read them. PassesFile tries the path first and opens the file only if that was not
 * enough, handing on one vector of marks, a flag per wildcard, so that path and text can satisfy
 * different wildcards. A cleared stop flag cuts the tests short, so their answer means little once
 * the scan is being stopped.
 */
#include "Korva/AppEngine/ModelActions/CScanFilter.h"

#include "Korva/CoreUtilities/TextFunctions.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

namespace Korva::AppEngine::ModelActions {
namespace {

struct CFileCloser
{
  void operator()(std::FILE* file) const { std::fclose(file); }
};
} // namespace

void CScanFilter::SetFileTypes(const std::string& fileTypes)
{
  // An empty list lets every file pass, and "*.*" as the whole setting is turned into that.
  m_fileTypes = fileTypes == "*.*" ? std::vector<std::string>() : CoreUtilities::SplitNonEmpty(fileTypes, ';');
}

void CScanFilter::SetWildcards(const std::string& wildcards, bool searchInFiles, bool matchAll)
{
  m_wildcards = CoreUtilities::SplitNonEmpty(wildcards, ';');
  m_searchInFiles = searchInFiles;
  m_matchAll = matchAll;
  // Cleared before the early return, so that strings of an earlier run do not remain when the
  // content search is off.
  m_searchStrings.clear();
  m_longestSearch = 0;
  if (!searchInFiles)
    return;
  // Works on a copy, as the path match needs the wildcards unchanged. "*Foo*;*" gives "foo" and ""
  // with a longest length of 3. The empty string is kept so that index i means the same wildcard
  // in both lists and in the marks.
  for (std::string search : m_wildcards)
  {
    std::erase(search, '*');
    // The lines are searched in lower case: so are the strings.
    search = CoreUtilities::ToLowerASCII(std::move(search));
    m_longestSearch = std::max(m_longestSearch, search.size());
    m_searchStrings.push_back(std::move(search));
  }
}

bool CScanFilter::PassesFileTypes(const std::string& fileName) const
{
  if (m_fileTypes.empty())
    return true;
  const size_t dot = fileName.rfind('.');
  // "a.tar.gz" is looked up as "*.gz", and a name without a dot as "*", which passes only if "*"
  // itself is listed.
  const std::string wanted = "*" + (dot == std::string::npos ? std::string() : fileName.substr(dot));
  return std::find(m_fileTypes.begin(), m_fileTypes.end(), wanted) != m_fileTypes.end();
}

bool CScanFilter::AllSatisfied(const std::vector<bool>& satisfied) const
{
  return std::all_of(satisfied.begin(), satisfied.end(), [](bool flag) { return flag; });
}

bool CScanFilter::MatchPath(const std::string& relativePath, std::vector<bool>& satisfied) const
{
  for (size_t i = 0; i < m_wildcards.size() && !Stopped(); ++i)
    if (CoreUtilities::WildcardMatch(relativePath.c_str(), m_wildcards[i].c_str(), false))
    {
      satisfied[i] = true;
      if (!m_matchAll)
        return true;
    }
  // Reached without match all only when nothing matched. The marks set so far remain for the
  // content search.
  return m_matchAll && AllSatisfied(satisfied);
}

bool CScanFilter::PassesWildcards(const std::string& relativePath) const
{
  if (m_wildcards.empty())
    return true;
  std::vector<bool> satisfied(m_wildcards.size(), false);
  return MatchPath(relativePath, satisfied);
}

bool CScanFilter::PassesFile(const std::string& relativePath, const std::string& filePath) const
{
  if (m_wildcards.empty())
    return true;
  std::vector<bool> satisfied(m_wildcards.size(), false);
  if (MatchPath(relativePath, satisfied))
    return true;
  if (!m_searchInFiles || Stopped())
    return false;
  // With match all and "*cat*;*dog*", the path "cat.txt" marks the first wildcard, so the text has
  // to supply only "dog".
  return SearchFile(filePath, satisfied);
}

bool CScanFilter::SearchPiece(const std::string& piece, std::vector<bool>& satisfied) const
{
  for (size_t i = 0; i < m_searchStrings.size() && !Stopped(); ++i)
  {
    // An empty search string would be found in any text, so it is skipped; its wildcard can be
    // satisfied by the path alone.
    if (satisfied[i] || m_searchStrings[i].empty())
      continue;
    if (piece.find(m_searchStrings[i]) != std::string::npos)
    {
      satisfied[i] = true;
      if (!m_matchAll)
        return true;
    }
  }
  return m_matchAll && AllSatisfied(satisfied);
}

bool CScanFilter::SearchText(const std::string& text, std::vector<bool>& satisfied) const
{
  satisfied.resize(m_wildcards.size(), false);
  size_t start = 0;
  while (start <= text.size() && !Stopped())
  {
    // find gives npos on the last line, and min turns that into the end of the text.
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string line = text.substr(start, end - start);
    line = CoreUtilities::ToLowerASCII(std::move(line));
    if (SearchPiece(line, satisfied))
      return true;
    if (end == text.size())
      break;
    start = end + 1;
  }
  return false;
}

bool CScanFilter::SearchFile(const std::string& filePath, std::vector<bool>& satisfied) const
{
  std::unique_ptr<std::FILE, CFileCloser> file(std::fopen(filePath.c_str(), "rb"));
  // A file that cannot be opened counts as not matching, and the scan goes on.
  if (file == nullptr)
    return false;
  // The current line's unsearched end; past the bound it is searched and
  // cut to the overlap a match across the cut needs.
  const size_t overlap = m_longestSearch > 0 ? m_longestSearch - 1 : 0;
  std::string line;
  char block[16 * 1024];
  size_t got = 0;
  while (!Stopped() && (got = std::fread(block, 1, sizeof(block), file.get())) > 0)
  {
    for (size_t i = 0; i < got; ++i)
    {
      if (block[i] != '\n')
      {
        // The cast is needed because tolower is undefined for negative char values, which bytes
        // above 127 can be.
        line += static_cast<char>(std::tolower(static_cast<unsigned char>(block[i])));
        if (line.size() >= kMaxLineBuffer)
        {
          if (SearchPiece(line, satisfied))
            return true;
          // If the longest search string is "hello", the last 4 characters stay: a "hell" just
          // before the cut is then completed by the next "o".
          line.erase(0, line.size() - overlap);
        }
        continue;
      }
      if (SearchPiece(line, satisfied))
        return true;
      // A match never spans two lines, but the marks are kept, so match all can be met by
      // different lines.
      line.clear();
      if (Stopped())
        return false;
    }
  }
  // Searches the last line, which has no newline to trigger the search in the loop.
  return !Stopped() && SearchPiece(line, satisfied);
}
} // namespace Korva::AppEngine::ModelActions
