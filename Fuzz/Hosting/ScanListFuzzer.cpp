// The scan lists and the in-progress file of the plug-in scanner, as a
// crashed scanner, an older version or a user's editor may leave them. The
// first byte picks the reader. A list that reads writes back to lines that
// read to the same list, and writing that list again gives the same text
// (the escaped paths are exact); the in-progress file likewise. A list read
// from a scan cache makes loadable exactly its files not given up as failed,
// and a cache whose list is gone makes none.

#include "FuzzCheck.h"
#include "FuzzWorkFolder.h"

#include <Korva/Audio/PluginHost/Scanning/CScannedPluginPaths.h>
#include <Korva/Audio/PluginHost/Scanning/ScanLists.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {
using namespace Korva::Audio::PluginHost;

std::string Format(const CScannedList& list)
{
  std::string text;
  for (const auto& [key, entry] : list.GetEntries())
    text += FormatScannedListLine(key, entry.signature, entry.failed);
  return text;
}

bool SameLists(const CScannedList& a, const CScannedList& b)
{
  if (a.GetCount() != b.GetCount())
    return false;
  for (const auto& [key, entry] : a.GetEntries())
  {
    const CScannedList::SEntry* other = b.Find(key.c_str());
    if (other == nullptr || other->signature != entry.signature || other->failed != entry.failed)
      return false;
  }
  return true;
}

// A scan cache folder of this process, made once and removed at exit.
const std::string& CacheFolder()
{
  static const CFuzzWorkFolder folder("korva-scan-list");
  return folder.path;
}

void CheckScannedPaths(std::string_view text, const CScannedList& list)
{
  if (CacheFolder().empty())
    return;
  {
    std::ofstream file(CacheFolder() + "/list.txt", std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  CScannedPluginPaths paths;
  KORVA_FUZZ_CHECK(paths.TakeList(CacheFolder().c_str(), "list.txt"));
  for (const auto& [key, entry] : list.GetEntries())
    KORVA_FUZZ_CHECK(paths.Contains(key) == !entry.failed);
  std::filesystem::remove(CacheFolder() + "/list.txt");
  KORVA_FUZZ_CHECK(!paths.TakeList(CacheFolder().c_str(), "list.txt"));
  for (const auto& [key, entry] : list.GetEntries())
    KORVA_FUZZ_CHECK(!paths.Contains(key));
}

void CheckList(std::string_view text)
{
  CScannedList list;
  ParseScannedList(text, list);
  const std::string written = Format(list);
  CScannedList again;
  ParseScannedList(written, again);
  KORVA_FUZZ_CHECK(SameLists(list, again));
  KORVA_FUZZ_CHECK(Format(again) == written);
  // One line per entry: no key or signature spills into another line.
  size_t lines = 0;
  for (const char c : written)
    lines += c == '\n';
  KORVA_FUZZ_CHECK(lines == list.GetCount());
  CheckScannedPaths(text, list);
}

void CheckInProgress(std::string_view text)
{
  SScanInProgress progress;
  if (!ParseScanInProgress(text, progress))
    return;
  const std::string written = FormatScanInProgress(progress);
  SScanInProgress again;
  KORVA_FUZZ_CHECK(ParseScanInProgress(written, again));
  KORVA_FUZZ_CHECK(again.key == progress.key && again.signature == progress.signature &&
                   again.tries == progress.tries && again.reason == progress.reason);
  KORVA_FUZZ_CHECK(FormatScanInProgress(again) == written);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0)
    CheckList(text);
  else
    CheckInProgress(text);
  return 0;
}
