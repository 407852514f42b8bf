// The check of a plug-in module's ELF headers against its file's size, on
// any bytes taken as a whole file: it passes exactly when every byte the
// headers ask the loader to map is in the file, by a reading of the headers
// of the fuzzer's own, says why when it fails, and passes the same headers
// once the file is long enough (padded with zeros). The check of the same
// bytes as a file on disk answers the same.

#include "FuzzCheck.h"
#include "FuzzWorkFolder.h"

#include <Korva/Audio/PluginHost/Loaders/ModuleFileCheck.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {
using namespace Korva::Audio::PluginHost;

uint64_t LittleEndian(const uint8_t* bytes, int count)
{
  uint64_t value = 0;
  for (int index = count - 1; index >= 0; --index)
    value = value << 8 | bytes[index];
  return value;
}

// The file size the headers need, read byte by byte; none when the check
// leaves the file to the loader (no 64-bit little-endian ELF, an odd program
// header size). Header fields: e_phoff at 32, e_phentsize at 54, e_phnum at
// 56; a program header's p_type at 0, p_offset at 8, p_filesz at 32.
std::optional<uint64_t> NeededSize(const uint8_t* data, uint64_t fileSize)
{
  if (fileSize < 16 || std::memcmp(data, "\x7f" "ELF", 4) != 0 || data[4] != 2 || data[5] != 1)
    return std::nullopt;
  if (fileSize < 64)
    return 64;
  if (LittleEndian(data + 54, 2) != 56)
    return std::nullopt;
  const uint64_t offset = LittleEndian(data + 32, 8);
  const uint64_t count = LittleEndian(data + 56, 2);
  if (offset > fileSize || count * 56 > fileSize - offset)
    return offset > UINT64_MAX - count * 56 ? UINT64_MAX : offset + count * 56;
  uint64_t needed = offset + count * 56;
  for (uint64_t index = 0; index < count; ++index)
  {
    const uint8_t* segment = data + offset + index * 56;
    if (LittleEndian(segment, 4) != 1)
      continue;
    const uint64_t start = LittleEndian(segment + 8, 8);
    const uint64_t length = LittleEndian(segment + 32, 8);
    needed = std::max(needed, start > UINT64_MAX - length ? UINT64_MAX : start + length);
  }
  return needed;
}

// How far a failing input is padded to show that its headers pass once the
// file holds what they ask for.
constexpr uint64_t kLongestPadding = 1 << 20;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string problem = "stale";
  const bool whole = IsWholeModuleImage(data, size, problem);
  const std::optional<uint64_t> needed = NeededSize(data, size);
  KORVA_FUZZ_CHECK(whole == (!needed || *needed <= size));
  KORVA_FUZZ_CHECK(whole == problem.empty());
  KORVA_FUZZ_CHECK(whole || problem.find("cut short") != std::string::npos);
  static const CFuzzWorkFolder folder("korva-module-check");
  if (!folder.path.empty())
  {
    const std::string path = folder.path + "/Module.so";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    std::string fileProblem;
    KORVA_FUZZ_CHECK(IsWholeModuleFile(path, fileProblem) == whole);
    KORVA_FUZZ_CHECK(fileProblem == problem);
  }
  if (whole || size < 64)
    return 0;
  // Padded to the size its headers ask for, the file passes; a table that
  // ran past the end may then name segments that ask for more, once.
  std::vector<uint8_t> padded(data, data + size);
  for (std::optional<uint64_t> asked = needed; asked && *asked > padded.size();
       asked = NeededSize(padded.data(), padded.size()))
  {
    if (*asked - size > kLongestPadding)
      return 0;
    padded.resize(static_cast<size_t>(*asked));
  }
  KORVA_FUZZ_CHECK(IsWholeModuleImage(padded.data(), padded.size(), problem));
  return 0;
}
