#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Korva::Testing {

// How many of a module file's bytes the system's loader maps: the end of
// its last loaded segment's file content. A build's debugging sections may
// follow, so a module cut at half its size can still hold every mapped
// byte; cut below this, it is a module cut short. 0 for a file that is no
// 64-bit ELF.
inline uintmax_t MappedModuleBytes(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  Elf64_Ehdr header{};
  if (!file.read(reinterpret_cast<char*>(&header), sizeof header) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
    return 0;
  std::vector<Elf64_Phdr> segments(header.e_phnum);
  file.seekg(static_cast<std::streamoff>(header.e_phoff));
  if (!file.read(reinterpret_cast<char*>(segments.data()),
                 static_cast<std::streamsize>(segments.size() * sizeof(Elf64_Phdr))))
    return 0;
  uintmax_t end = 0;
  for (const Elf64_Phdr& segment : segments)
    if (segment.p_type == PT_LOAD)
      end = std::max<uintmax_t>(end, segment.p_offset + segment.p_filesz);
  return end;
}

// Cuts the module file to the given share of what the loader maps.
inline void CutModuleWithinMappedBytes(const std::string& path, double share)
{
  std::filesystem::resize_file(path, static_cast<uintmax_t>(static_cast<double>(MappedModuleBytes(path)) * share));
}

} // namespace Korva::Testing
