// The check of a module's ELF headers against its file's size, on the test
// module the bundle tests load: whole it passes, cut anywhere inside what its
// segments map it fails; files the system's loader refuses by itself pass.
#include "Korva/Audio/PluginHost/Loaders/ModuleFileCheck.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Korva::Audio::PluginHost {
namespace {
std::vector<uint8_t> ReadModule()
{
  std::ifstream file(KORVA_BUNDLE_TEST_MODULE, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The end of the last byte the module's loadable segments take from it.
uint64_t MappedEnd(const std::vector<uint8_t>& image)
{
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(image.data());
  uint64_t end = header->e_phoff + uint64_t{header->e_phnum} * sizeof(Elf64_Phdr);
  for (int index = 0; index < header->e_phnum; ++index)
  {
    const auto* segment = reinterpret_cast<const Elf64_Phdr*>(image.data() + header->e_phoff) + index;
    if (segment->p_type == PT_LOAD)
      end = std::max<uint64_t>(end, segment->p_offset + segment->p_filesz);
  }
  return end;
}

bool IsWhole(const std::vector<uint8_t>& image, uint64_t fileSize, std::string& problem)
{
  const size_t head = static_cast<size_t>(std::min<uint64_t>({fileSize, image.size(), kModuleHeadBytes}));
  return IsWholeModuleImage(image.data(), head, fileSize, problem);
}

TEST(ModuleFileCheck, AModulePassesWholeAndFailsCutAnywhereItsSegmentsMap)
{
  const std::vector<uint8_t> image = ReadModule();
  ASSERT_GT(image.size(), sizeof(Elf64_Ehdr));
  std::string problem;
  EXPECT_TRUE(IsWhole(image, image.size(), problem)) << problem;
  EXPECT_TRUE(IsWholeModuleFile(KORVA_BUNDLE_TEST_MODULE, problem)) << problem;
  const uint64_t mapped = MappedEnd(image);
  ASSERT_LE(mapped, image.size());
  EXPECT_TRUE(IsWhole(image, mapped, problem)) << "what follows the segments (section headers) is not mapped";
  for (const uint64_t kept : {uint64_t{20}, uint64_t{63}, uint64_t{64}, uint64_t{100}, mapped / 2, mapped - 1})
  {
    EXPECT_FALSE(IsWhole(image, kept, problem)) << kept << " of " << mapped;
    EXPECT_NE(problem.find("cut short"), std::string::npos) << kept << ": " << problem;
  }
}

TEST(ModuleFileCheck, FilesTheLoaderRefusesByItselfAreLeftToIt)
{
  const std::vector<uint8_t> image = ReadModule();
  const struct
  {
    const char* what;
    size_t at;
    uint8_t value;
  } cases[] = {
      {"no ELF", 1, 'X'},
      {"32-bit", EI_CLASS, ELFCLASS32},
      {"other byte order", EI_DATA, ELFDATA2MSB},
      {"odd program header size", offsetof(Elf64_Ehdr, e_phentsize), 12},
  };
  for (const auto& c : cases)
  {
    std::vector<uint8_t> changed = image;
    changed[c.at] = c.value;
    std::string problem;
    EXPECT_TRUE(IsWhole(changed, 200, problem)) << c.what;
    EXPECT_TRUE(problem.empty()) << c.what;
  }
  std::string problem;
  EXPECT_TRUE(IsWholeModuleImage(nullptr, 0, 0, problem));
  EXPECT_FALSE(IsWholeModuleFile("/nonexistent/Missing.so", problem));
  EXPECT_FALSE(problem.empty());
}
} // namespace
} // namespace Korva::Audio::PluginHost
