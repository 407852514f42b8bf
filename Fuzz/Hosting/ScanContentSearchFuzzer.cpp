// The folder scan's test of a file: its name against the wildcards, then its
// text line by line with case ignored. The input's first line holds the
// wildcards and the match mode ('&' first: all must match), the rest is the
// file. The verdict must equal that of a plain reference: split the whole
// text at '\n', lower-case each line and look for every wildcard without its
// '*' characters, also lower-cased.

#include "FuzzCheck.h"
#include "FuzzWorkFolder.h"

#include <Korva/AppEngine/ModelActions/CScanFilter.h>
#include <Korva/CoreUtilities/TextFunctions.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {
std::string Lower(std::string text)
{
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool Reference(const std::vector<std::string>& wildcards, bool matchAll, const std::string& name,
               const std::string& text)
{
  if (wildcards.empty())
    return true;
  std::vector<bool> satisfied(wildcards.size(), false);
  for (size_t i = 0; i < wildcards.size(); ++i)
    satisfied[i] = Korva::CoreUtilities::WildcardMatch(name.c_str(), wildcards[i].c_str(), false);
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;)
  {
    const size_t end = text.find('\n', start);
    lines.push_back(Lower(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  for (size_t i = 0; i < wildcards.size(); ++i)
  {
    std::string search = wildcards[i];
    std::erase(search, '*');
    search = Lower(search);
    if (search.empty())
      continue;
    for (const std::string& line : lines)
      if (line.find(search) != std::string::npos)
        satisfied[i] = true;
  }
  if (matchAll)
    return std::all_of(satisfied.begin(), satisfied.end(), [](bool flag) { return flag; });
  return std::any_of(satisfied.begin(), satisfied.end(), [](bool flag) { return flag; });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static CFuzzWorkFolder folder("korva-scan-search");
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  if (newline == std::string::npos)
    return 0;
  std::string header = input.substr(0, newline);
  const std::string text = input.substr(newline + 1);
  const bool matchAll = !header.empty() && header[0] == '&';
  if (matchAll)
    header.erase(0, 1);
  // What the scan keeps of the wildcards: the non-empty ';' fields, no NUL.
  if (header.find('\0') != std::string::npos)
    return 0;
  std::vector<std::string> wildcards;
  size_t start = 0;
  while (start <= header.size())
  {
    const size_t end = std::min(header.find(';', start), header.size());
    if (end > start)
      wildcards.push_back(header.substr(start, end - start));
    start = end + 1;
  }
  const std::string path = folder.path + "/file.txt";
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));

  Korva::AppEngine::ModelActions::CScanFilter filter;
  filter.SetWildcards(header, true, matchAll);
  KORVA_FUZZ_CHECK(filter.PassesFile("file.txt", path) == Reference(wildcards, matchAll, "file.txt", text));
  return 0;
}
