#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace Korva::AppEngine::ModelActions {
// The tests a folder scan puts each entry through: the file types (a file's
// "*.ext" must be one of the ';' elements, compared exactly), the wildcards
// ('*' any run, '?' one character, matched against the relative path with
// case ignored) and, for files whose path misses, a search of their text for
// each wildcard without its '*' characters, line by line with case ignored.
// With match all every wildcard must be satisfied, by the path or the text.
//
// Built on the model's thread before a scan, then only read by the scan's
// worker; the stop flag is the action's, read at every wildcard and line.
class CScanFilter
{
public:
  // The longest piece of a line held at once: longer lines are searched in
  // overlapping windows, so a file without newlines costs bounded memory.
  static constexpr size_t kMaxLineBuffer = 64 * 1024;

  void SetFileTypes(const std::string& fileTypes);
  // Non-empty ';' fields; the search strings are derived from them.
  void SetWildcards(const std::string& wildcards, bool searchInFiles, bool matchAll);
  void SetStopFlag(const std::atomic<bool>* running) { m_running = running; }

  bool HasWildcards() const { return !m_wildcards.empty(); }
  bool PassesFileTypes(const std::string& fileName) const;
  // The wildcard test of a folder's relative path.
  bool PassesWildcards(const std::string& relativePath) const;
  // The wildcard test of a file, with the content search of its file when on.
  bool PassesFile(const std::string& relativePath, const std::string& filePath) const;
  // The content search alone over a text, for files already read and tests.
  bool SearchText(const std::string& text, std::vector<bool>& satisfied) const;

private:
  bool Stopped() const { return m_running != nullptr && !m_running->load(std::memory_order_relaxed); }
  // Marks the wildcards the path satisfies; true when that is enough.
  bool MatchPath(const std::string& relativePath, std::vector<bool>& satisfied) const;
  bool SearchFile(const std::string& filePath, std::vector<bool>& satisfied) const;
  // Searches one lower-cased piece of a line; true when enough is satisfied.
  bool SearchPiece(const std::string& piece, std::vector<bool>& satisfied) const;
  bool AllSatisfied(const std::vector<bool>& satisfied) const;

  std::vector<std::string> m_fileTypes; // the ';' elements; none: every file
  std::vector<std::string> m_wildcards;
  std::vector<std::string> m_searchStrings; // lower case, '*' removed
  size_t m_longestSearch = 0;
  bool m_searchInFiles = false;
  bool m_matchAll = false;
  const std::atomic<bool>* m_running = nullptr;
};
} // namespace Korva::AppEngine::ModelActions
