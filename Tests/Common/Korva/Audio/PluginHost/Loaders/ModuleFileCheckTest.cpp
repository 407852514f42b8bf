// The check of a module's ELF headers against its file's size. On the test
// module the bundle tests load: whole it passes, cut anywhere inside what its
// segments map it fails; files the system's loader refuses by itself pass.
// Against the system's loader: copies of real modules (Debian's 3BandEQ,
// our own VST2 and VST3 deliverables, the test module) cut short, with their
// program header table moved past the first 64 KiB, with their header count
// damaged into a longer table (whose extra headers are whatever follows the
// real ones), or both, each loaded by the loader in a child process of its
// own. What the check lets through never crashes the loader, and what the
// loader loads whole is never refused unless its header count was damaged.
#include "Korva/Audio/PluginHost/Loaders/ModuleFileCheck.h"

#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace Korva::Audio::PluginHost {
namespace {
std::vector<uint8_t> ReadFile(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> ReadModule()
{
  return ReadFile(KORVA_BUNDLE_TEST_MODULE);
}

Elf64_Ehdr HeaderOf(const std::vector<uint8_t>& image)
{
  Elf64_Ehdr header;
  std::memcpy(&header, image.data(), sizeof header);
  return header;
}

void SetHeader(std::vector<uint8_t>& image, const Elf64_Ehdr& header)
{
  std::memcpy(image.data(), &header, sizeof header);
}

// The end of the last byte the module's loadable segments take from it.
uint64_t MappedEnd(const std::vector<uint8_t>& image)
{
  const Elf64_Ehdr header = HeaderOf(image);
  uint64_t end = header.e_phoff + uint64_t{header.e_phnum} * sizeof(Elf64_Phdr);
  for (int index = 0; index < header.e_phnum; ++index)
  {
    Elf64_Phdr segment;
    std::memcpy(&segment, image.data() + header.e_phoff + index * sizeof(Elf64_Phdr), sizeof segment);
    if (segment.p_type == PT_LOAD)
      end = std::max<uint64_t>(end, segment.p_offset + segment.p_filesz);
  }
  return end;
}

bool IsWhole(const std::vector<uint8_t>& image, uint64_t fileSize, std::string& problem)
{
  return IsWholeModuleImage(image.data(), static_cast<size_t>(std::min<uint64_t>(fileSize, image.size())), problem);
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

// The program header table is read wherever it lies: at the end of a file
// padded past 64 KiB, its segments are checked as at the start.
TEST(ModuleFileCheck, TheProgramHeaderTableIsCheckedWhereverItLies)
{
  std::vector<uint8_t> image = ReadModule();
  Elf64_Ehdr header = HeaderOf(image);
  const std::vector<uint8_t> table(image.begin() + static_cast<long>(header.e_phoff),
                                   image.begin() + static_cast<long>(header.e_phoff + header.e_phnum * sizeof(Elf64_Phdr)));
  image.resize(std::max<size_t>(image.size(), 200 * 1024));
  header.e_phoff = image.size();
  SetHeader(image, header);
  image.insert(image.end(), table.begin(), table.end());
  std::string problem;
  EXPECT_TRUE(IsWhole(image, image.size(), problem)) << problem;
  // The first loadable segment now asks for a byte past the end.
  Elf64_Phdr segment;
  std::memcpy(&segment, table.data(), sizeof segment);
  ASSERT_EQ(segment.p_type, static_cast<uint32_t>(PT_LOAD));
  segment.p_filesz = image.size() + 1 - segment.p_offset;
  std::memcpy(image.data() + header.e_phoff, &segment, sizeof segment);
  EXPECT_FALSE(IsWhole(image, image.size(), problem));
  EXPECT_NE(problem.find("cut short"), std::string::npos) << problem;
  // A table that runs past the end.
  header.e_phnum = static_cast<uint16_t>(header.e_phnum + 1);
  SetHeader(image, header);
  EXPECT_FALSE(IsWhole(image, image.size(), problem));
  EXPECT_NE(problem.find("cut short"), std::string::npos) << problem;
}

// The headers the loader reads through once the segments are mapped must
// name memory the segments map; those it does not read may name anything.
// Each case adds one header to the test module's table (moved to the end).
TEST(ModuleFileCheck, HeadersTheLoaderReadsThroughNameMemoryTheSegmentsMap)
{
  const std::vector<uint8_t> image = ReadModule();
  const Elf64_Ehdr header = HeaderOf(image);
  std::vector<Elf64_Phdr> table(header.e_phnum);
  std::memcpy(table.data(), image.data() + header.e_phoff, table.size() * sizeof(Elf64_Phdr));
  uint64_t dynamicAddress = 0;
  for (const Elf64_Phdr& segment : table)
    if (segment.p_type == PT_DYNAMIC)
      dynamicAddress = segment.p_vaddr;
  ASSERT_NE(dynamicAddress, 0u);
  constexpr uint64_t kFar = uint64_t{1} << 40;
  const auto phdr = [&](uint32_t type, uint64_t address, uint64_t size, uint64_t align) {
    Elf64_Phdr added{};
    added.p_type = type;
    added.p_vaddr = address;
    added.p_filesz = size;
    added.p_memsz = size;
    added.p_align = align;
    return added;
  };
  const struct
  {
    const char* what;
    Elf64_Phdr added;
    bool passes;
  } cases[] = {
      {"a second dynamic header at the first's place", phdr(PT_DYNAMIC, dynamicAddress, 16, 8), true},
      {"a second dynamic header elsewhere", phdr(PT_DYNAMIC, 0, 16, 8), false},
      {"a dynamic header past the segments", phdr(PT_DYNAMIC, kFar, 16, 8), false},
      {"a header table header where nothing maps the table", phdr(PT_PHDR, kFar, 56, 8), false},
      {"a TLS image past the segments", phdr(PT_TLS, kFar, 16, 8), false},
      {"an empty TLS", phdr(PT_TLS, kFar, 0, 8), true},
      {"a note of 8-byte alignment past the segments", phdr(PT_NOTE, kFar, 16, 8), false},
      {"a note of 4-byte alignment past the segments (read from the file)", phdr(PT_NOTE, kFar, 16, 4), true},
      {"a property note past the segments", phdr(PT_GNU_PROPERTY, kFar, 16, 8), false},
      {"a stack header", phdr(PT_GNU_STACK, kFar, 16, 16), true},
  };
  for (const auto& c : cases)
  {
    std::vector<uint8_t> changed = image;
    Elf64_Ehdr moved = header;
    moved.e_phoff = changed.size();
    moved.e_phnum = static_cast<uint16_t>(header.e_phnum + 1);
    SetHeader(changed, moved);
    std::vector<Elf64_Phdr> longer = table;
    longer.push_back(c.added);
    const auto* bytes = reinterpret_cast<const uint8_t*>(longer.data());
    changed.insert(changed.end(), bytes, bytes + longer.size() * sizeof(Elf64_Phdr));
    std::string problem;
    EXPECT_EQ(IsWhole(changed, changed.size(), problem), c.passes) << c.what << ": " << problem;
    if (!c.passes)
      EXPECT_NE(problem.find("damaged"), std::string::npos) << c.what << ": " << problem;
  }
}

// A header that counts no program headers gives the loader nothing to map:
// refused as damaged, wherever it says its (empty) table lies.
TEST(ModuleFileCheck, AHeaderCountingNoProgramHeadersIsRefused)
{
  std::vector<uint8_t> image = ReadModule();
  Elf64_Ehdr header = HeaderOf(image);
  header.e_phnum = 0;
  for (const uint64_t offset : {uint64_t{header.e_phoff}, uint64_t{image.size()}, uint64_t{image.size()} + 100})
  {
    header.e_phoff = offset;
    SetHeader(image, header);
    for (const uint64_t kept : {uint64_t{sizeof(Elf64_Ehdr)}, uint64_t{image.size()}})
    {
      std::string problem;
      EXPECT_FALSE(IsWhole(image, kept, problem)) << offset << ", " << kept << " bytes";
      EXPECT_NE(problem.find("damaged"), std::string::npos) << problem;
    }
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
  EXPECT_TRUE(IsWholeModuleImage(nullptr, 0, problem));
  EXPECT_FALSE(IsWholeModuleFile("/nonexistent/Missing.so", problem));
  EXPECT_FALSE(problem.empty());
}

// --- Against the system's loader ---

// A copy of a real module, changed; lacking: it holds fewer bytes than the
// original's segments take from it (so its code is not whole, whatever the
// loader makes of it).
struct SCraftedModule
{
  std::string name;
  std::vector<uint8_t> bytes;
  bool lacking = false;
  // Its header count damaged, the file whole: its extra headers are whatever
  // bytes follow the table, so whether the loader minds them depends on the
  // build. The loader reads some only after the load (a header table named
  // elsewhere is what an unwinder walks through dl_iterate_phdr when the host
  // throws): refusing such a copy for the damage is right even when the
  // loader's own load went through.
  bool damaged = false;
};

// What the loader did with a file in a child process of its own.
enum class ELoaderOutcome
{
  kLoaded,
  kRefused,
  kCrashed,
};

ELoaderOutcome LoadInChild(const std::string& path)
{
  const char* const arguments[] = {KORVA_MODULE_LOAD_PROBE, path.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int started =
      posix_spawn(&child, KORVA_MODULE_LOAD_PROBE, &actions, nullptr, const_cast<char* const*>(arguments), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0)
    return ELoaderOutcome::kCrashed;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR)
  {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
    return ELoaderOutcome::kLoaded;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
    return ELoaderOutcome::kRefused;
  return ELoaderOutcome::kCrashed;
}

std::vector<SCraftedModule> CraftedCopies(const std::vector<uint8_t>& original)
{
  std::vector<SCraftedModule> copies;
  const Elf64_Ehdr header = HeaderOf(original);
  const uint64_t mapped = MappedEnd(original);
  const std::vector<uint8_t> table(original.begin() + static_cast<long>(header.e_phoff),
                                   original.begin() + static_cast<long>(header.e_phoff + header.e_phnum * sizeof(Elf64_Phdr)));
  constexpr uint64_t kHead = 64 * 1024;
  const auto cut = [&](uint64_t kept) {
    return std::vector<uint8_t>(original.begin(), original.begin() + static_cast<long>(kept));
  };
  const auto withCount = [](std::vector<uint8_t> bytes, uint64_t count) {
    Elf64_Ehdr changed = HeaderOf(bytes);
    changed.e_phnum = static_cast<uint16_t>(std::min<uint64_t>(count, 0xffff));
    SetHeader(bytes, changed);
    return bytes;
  };
  // Cut short at a few places inside the segments, the last byte too.
  for (const double share : {0.02, 0.1, 0.3, 0.5, 0.7, 0.9, 0.99})
    copies.push_back({"cut at " + std::to_string(share), cut(static_cast<uint64_t>(mapped * share)), true});
  copies.push_back({"cut by its last byte", cut(mapped - 1), true});
  copies.push_back({"cut after its segments", cut(mapped), false});
  // Cut short, with the table moved after what is left, past the first 64
  // KiB: the table is whole, the segments are not.
  for (const double share : {0.1, 0.3, 0.5, 0.7, 0.9})
  {
    const uint64_t kept = static_cast<uint64_t>(mapped * share);
    if (kept <= kHead)
      continue;
    std::vector<uint8_t> bytes = cut(kept);
    Elf64_Ehdr moved = header;
    moved.e_phoff = bytes.size();
    SetHeader(bytes, moved);
    bytes.insert(bytes.end(), table.begin(), table.end());
    copies.push_back({"cut at " + std::to_string(share) + ", its table moved after", bytes, true});
  }
  // The header count damaged: a longer table of what follows the real one,
  // whole and cut, ending before 64 KiB and past it.
  const uint64_t pastHead = (kHead - header.e_phoff) / sizeof(Elf64_Phdr) + 1;
  const uint64_t longest = (original.size() - header.e_phoff) / sizeof(Elf64_Phdr);
  for (const uint64_t count : {uint64_t{header.e_phnum} + 1, uint64_t{header.e_phnum} + 2, uint64_t{header.e_phnum} + 8,
                               uint64_t{header.e_phnum} * 2, uint64_t{40}, uint64_t{100}, uint64_t{300}, pastHead,
                               pastHead + 500, pastHead + 3000, longest})
  {
    if (count > longest)
      continue;
    copies.push_back({"count " + std::to_string(count), withCount(original, count), false, true});
    for (const double share : {0.3, 0.7})
    {
      const uint64_t kept = static_cast<uint64_t>(mapped * share);
      if (header.e_phoff + count * sizeof(Elf64_Phdr) <= kept)
        copies.push_back({"count " + std::to_string(count) + ", cut at " + std::to_string(share),
                          withCount(cut(kept), count), true});
    }
  }
  return copies;
}

// The real modules, and the test module as the small one: each that is
// installed or built.
std::vector<std::string> RealModules()
{
  std::vector<std::string> modules;
  for (const char* path :
       {"/usr/lib/vst/3BandEQ-vst.so", KORVA_VST_EFFECT_MODULE, KORVA_VST3_EFFECT_MODULE, KORVA_BUNDLE_TEST_MODULE})
    if (std::filesystem::is_regular_file(path))
      modules.emplace_back(path);
  return modules;
}

TEST(ModuleFileCheck, WhatItLetsThroughTheLoaderLoadsOrRefusesWithoutCrashingAndWhatTheLoaderLoadsWholeIsLetThrough)
{
  const std::vector<std::string> modules = RealModules();
  if (!std::filesystem::is_regular_file("/usr/lib/vst/3BandEQ-vst.so"))
    ADD_FAILURE() << "Debian's dpf-plugins-vst is not installed (Scripts/setup.sh installs it)";
  const Testing::CTestFolder folder;
  int refusedCrashes = 0;
  for (const std::string& module : modules)
  {
    const std::vector<uint8_t> original = ReadFile(module);
    const std::string name = std::filesystem::path(module).filename().string();
    ASSERT_EQ(LoadInChild(module), ELoaderOutcome::kLoaded) << name << " as it is";
    int copyIndex = 0;
    for (const SCraftedModule& copy : CraftedCopies(original))
    {
      SCOPED_TRACE(name + ", " + copy.name);
      const std::string path = folder.Join(std::to_string(copyIndex++) + "-" + name);
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(copy.bytes.data()), static_cast<std::streamsize>(copy.bytes.size()));
      std::string problem;
      const bool passed = IsWholeModuleFile(path, problem);
      const ELoaderOutcome loader = LoadInChild(path);
      if (passed)
        EXPECT_NE(loader, ELoaderOutcome::kCrashed) << "let through, and the loader crashed";
      else
      {
        EXPECT_TRUE(problem.find("cut short") != std::string::npos || problem.find("damaged") != std::string::npos)
            << problem;
        refusedCrashes += loader == ELoaderOutcome::kCrashed ? 1 : 0;
      }
      if (loader == ELoaderOutcome::kLoaded && !copy.lacking && !copy.damaged)
        EXPECT_TRUE(passed) << "the loader loads it, refused: " << problem;
      if (copy.lacking)
        EXPECT_FALSE(passed) << "its segments are not whole";
      std::filesystem::remove(path);
    }
  }
  EXPECT_GT(refusedCrashes, 0) << "none of the refused copies would have crashed the loader";
}
} // namespace
} // namespace Korva::Audio::PluginHost
