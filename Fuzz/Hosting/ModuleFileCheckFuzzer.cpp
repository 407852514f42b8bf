// The check of a plug-in module's ELF headers, on any bytes taken as a whole
// file, against a reading of the headers of the fuzzer's own (byte by byte):
// it passes exactly when every byte the headers ask the loader to map is in
// the file, the header counts at least one program header and the headers
// the loader reads through name memory the segments map, says which of the two failed, and passes the same headers
// once the file is long enough (padded with zeros) unless they are damaged.
// The check of the same bytes as a file on disk answers the same.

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

uint64_t Sum(uint64_t a, uint64_t b)
{
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// Header fields: e_phoff at 32, e_phentsize at 54, e_phnum at 56. A program
// header's fields: p_type at 0, p_offset at 8, p_vaddr at 16, p_filesz at
// 32, p_memsz at 40, p_align at 48.
struct SProgramHeader
{
  explicit SProgramHeader(const uint8_t* at)
      : type(LittleEndian(at, 4)), offset(LittleEndian(at + 8, 8)), address(LittleEndian(at + 16, 8)),
        fileSize(LittleEndian(at + 32, 8)), memorySize(LittleEndian(at + 40, 8)), align(LittleEndian(at + 48, 8))
  {
  }
  uint64_t type, offset, address, fileSize, memorySize, align;
};

bool IsElf64(const uint8_t* data, uint64_t fileSize)
{
  return fileSize >= 16 && std::memcmp(data, "\x7f" "ELF", 4) == 0 && data[4] == 2 && data[5] == 1;
}

// The file size the headers need; none when the check leaves the file to
// the loader (no 64-bit little-endian ELF, an odd program header size).
std::optional<uint64_t> NeededSize(const uint8_t* data, uint64_t fileSize)
{
  if (!IsElf64(data, fileSize))
    return std::nullopt;
  if (fileSize < 64)
    return 64;
  if (LittleEndian(data + 54, 2) != 56)
    return std::nullopt;
  const uint64_t offset = LittleEndian(data + 32, 8);
  const uint64_t count = LittleEndian(data + 56, 2);
  if (count == 0)
    return 64; // no table to hold, damaged wherever it is said to lie
  if (offset > fileSize || count * 56 > fileSize - offset)
    return Sum(offset, count * 56);
  uint64_t needed = offset + count * 56;
  for (uint64_t index = 0; index < count; ++index)
  {
    const SProgramHeader segment(data + offset + index * 56);
    if (segment.type == 1)
      needed = std::max(needed, Sum(segment.offset, segment.fileSize));
  }
  return needed;
}

// Of a file whose headers and segments are all in it: whether it counts no
// program headers, a header the loader reads through (PT_PHDR 6, PT_DYNAMIC
// 2, PT_TLS 7, PT_NOTE 4, PT_GNU_PROPERTY 0x6474e553) names memory no
// loadable segment (1) maps, two dynamic headers disagree, or the ABI note
// the loader reads from the file lies past its end.
bool IsDamaged(const uint8_t* data, uint64_t fileSize)
{
  const uint64_t tableOffset = LittleEndian(data + 32, 8);
  const uint64_t count = LittleEndian(data + 56, 2);
  if (count == 0)
    return true; // nothing for the loader to map
  std::vector<SProgramHeader> table;
  for (uint64_t index = 0; index < count; ++index)
    table.emplace_back(data + tableOffset + index * 56);
  // Ends of ranges in 128 bits: none wraps.
  using Wide = unsigned __int128;
  const auto inMemory = [&](uint64_t start, uint64_t length) {
    return std::any_of(table.begin(), table.end(), [&](const SProgramHeader& load) {
      return load.type == 1 && start >= load.address && Wide{start} + length <= Wide{load.address} + load.memorySize;
    });
  };
  const auto tableMappedAt = [&](uint64_t address) {
    return std::any_of(table.begin(), table.end(), [&](const SProgramHeader& load) {
      return load.type == 1 && tableOffset >= load.offset &&
             Wide{tableOffset} + count * 56 <= Wide{load.offset} + load.fileSize &&
             address == load.address + (tableOffset - load.offset);
    });
  };
  std::optional<uint64_t> dynamicAddress;
  for (const SProgramHeader& segment : table)
  {
    if (segment.type == 6 && !tableMappedAt(segment.address))
      return true;
    if (segment.type == 2 && segment.fileSize != 0)
    {
      if ((dynamicAddress && *dynamicAddress != segment.address) || !inMemory(segment.address, segment.memorySize))
        return true;
      dynamicAddress = segment.address;
    }
    if (segment.type == 7 && segment.memorySize != 0 && !inMemory(segment.address, segment.fileSize))
      return true;
    if ((segment.type == 4 || segment.type == 0x6474e553) && segment.align == 8 &&
        !inMemory(segment.address, segment.memorySize))
      return true;
    if (segment.type == 4 && segment.fileSize >= 32 && (segment.align == 4 || segment.align == 8) &&
        Sum(segment.offset, segment.fileSize) > fileSize)
      return true;
  }
  return false;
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
  const bool cutShort = needed && *needed > size;
  const bool damaged = needed && !cutShort && IsDamaged(data, size);
  KORVA_FUZZ_CHECK(whole == !(cutShort || damaged));
  KORVA_FUZZ_CHECK(whole == problem.empty());
  KORVA_FUZZ_CHECK(!cutShort || problem.find("cut short") != std::string::npos);
  KORVA_FUZZ_CHECK(!damaged || problem.find("damaged") != std::string::npos);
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
  if (!cutShort || size < 64)
    return 0;
  // Padded to the size its headers ask for, the file is no longer cut short;
  // a table that ran past the end may then name segments that ask for more,
  // once.
  std::vector<uint8_t> padded(data, data + size);
  for (std::optional<uint64_t> asked = needed; asked && *asked > padded.size();
       asked = NeededSize(padded.data(), padded.size()))
  {
    if (*asked - size > kLongestPadding)
      return 0;
    padded.resize(static_cast<size_t>(*asked));
  }
  KORVA_FUZZ_CHECK(IsWholeModuleImage(padded.data(), padded.size(), problem) ==
                   !IsDamaged(padded.data(), padded.size()));
  return 0;
}
