// An Audio Unit bundle's info file as whoever installed the bundle wrote
// it: any bytes. Oracles: a refused file lists no component and says why;
// every component an accepted one lists keeps the reader's rules (a factory
// function that is a C identifier, codes of printable ASCII with zero bytes
// only at the low end, a name without control characters, an executable
// that is a plain file name), and its written form reads back as the same
// components and is a fixed point.
#include "FuzzCheck.h"
#include "Platform/AudioUnit/CAUBundleInfo.h"

#include <cstdint>
#include <string>

namespace {
bool IsWellFormedCode(uint32_t code)
{
  bool ended = false;
  for (int shift = 24; shift >= 0; shift -= 8)
  {
    const auto byte = static_cast<uint8_t>(code >> shift);
    if (byte == 0)
      ended = true;
    else if (ended || byte < 0x20 || byte > 0x7E)
      return false;
  }
  return true;
}

bool HasNoControlCharacters(const std::string& text)
{
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      return false;
  return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  AU::CAUBundleInfo info;
  if (!info.Parse(reinterpret_cast<const char*>(data), size, "bundle"))
  {
    KORVA_FUZZ_CHECK(info.GetComponents().empty());
    KORVA_FUZZ_CHECK(!info.GetError().empty());
    return 0;
  }
  KORVA_FUZZ_CHECK(info.GetComponents().size() <= AU::CAUBundleInfo::kMaxComponents);
  const std::string& executable = info.GetExecutable();
  KORVA_FUZZ_CHECK(!executable.empty() && executable != "." && executable != ".." &&
                   executable.find('/') == std::string::npos);
  for (const AU::SAudioComponentEntry& entry : info.GetComponents())
  {
    KORVA_FUZZ_CHECK(IsWellFormedCode(entry.description.componentType));
    KORVA_FUZZ_CHECK(IsWellFormedCode(entry.description.componentSubType));
    KORVA_FUZZ_CHECK(IsWellFormedCode(entry.description.componentManufacturer));
    KORVA_FUZZ_CHECK(HasNoControlCharacters(entry.name));
    KORVA_FUZZ_CHECK(!entry.factoryFunction.empty() &&
                     entry.factoryFunction.find_first_not_of(
                         "_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") == std::string::npos &&
                     !(entry.factoryFunction[0] >= '0' && entry.factoryFunction[0] <= '9'));
  }
  const std::string written = info.Format();
  AU::CAUBundleInfo again;
  KORVA_FUZZ_CHECK(again.Parse(written.data(), written.size(), "other"));
  KORVA_FUZZ_CHECK(again.GetComponents() == info.GetComponents());
  KORVA_FUZZ_CHECK(again.GetExecutable() == executable);
  KORVA_FUZZ_CHECK(again.GetProblems().empty());
  KORVA_FUZZ_CHECK(again.Format() == written);
  return 0;
}
