// The check of a plug-in module's ELF headers against its file's size, on
// any bytes taken as a whole file: it passes exactly when every byte the
// headers ask the loader to map is in the file, by a reading of the headers
// of the fuzzer's own, says why when it fails, and passes the same headers
// once the file is long enough.

#include "FuzzCheck.h"

#include <Korva/Audio/PluginHost/Loaders/ModuleFileCheck.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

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
// header size, program headers past what was read). Header fields: e_phoff
// at 32, e_phentsize at 54, e_phnum at 56; a program header's p_type at 0,
// p_offset at 8, p_filesz at 32.
std::optional<uint64_t> NeededSize(const uint8_t* data, size_t headSize, uint64_t fileSize)
{
  if (headSize < 16 || std::memcmp(data, "\x7f" "ELF", 4) != 0 || data[4] != 2 || data[5] != 1)
    return std::nullopt;
  if (headSize < 64)
    return 64;
  if (LittleEndian(data + 54, 2) != 56)
    return std::nullopt;
  const uint64_t offset = LittleEndian(data + 32, 8);
  const uint64_t count = LittleEndian(data + 56, 2);
  if (offset > fileSize || count * 56 > fileSize - offset)
    return offset > UINT64_MAX - count * 56 ? UINT64_MAX : offset + count * 56;
  if (offset + count * 56 > headSize)
    return std::nullopt;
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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const size_t headSize = std::min(size, kModuleHeadBytes);
  std::string problem = "stale";
  const bool whole = IsWholeModuleImage(data, headSize, size, problem);
  const std::optional<uint64_t> needed = NeededSize(data, headSize, size);
  KORVA_FUZZ_CHECK(whole == (!needed || *needed <= size));
  KORVA_FUZZ_CHECK(whole == problem.empty());
  KORVA_FUZZ_CHECK(whole || problem.find("cut short") != std::string::npos);
  // The same head in a file long enough for it (its missing bytes being
  // past the head) passes.
  if (!whole && headSize >= 64 && *needed != UINT64_MAX)
    KORVA_FUZZ_CHECK(IsWholeModuleImage(data, headSize, std::max<uint64_t>(*needed, size), problem));
  return 0;
}
