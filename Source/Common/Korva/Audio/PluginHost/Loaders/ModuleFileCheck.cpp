#include "Korva/Audio/PluginHost/Loaders/ModuleFileCheck.h"

#include <bit>
#include <cstring>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace Korva::Audio::PluginHost {
namespace {
constexpr unsigned char kNativeData = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;

bool IsNativeElf64(const uint8_t* head, size_t headSize)
{
  return headSize >= EI_NIDENT && std::memcmp(head, ELFMAG, SELFMAG) == 0 && head[EI_CLASS] == ELFCLASS64 &&
         head[EI_DATA] == kNativeData;
}

std::string CutShort(uint64_t needed, uint64_t fileSize)
{
  return "the file is cut short: its headers ask for " + std::to_string(needed) + " bytes, it holds " +
         std::to_string(fileSize);
}
} // namespace

bool IsWholeModuleImage(const uint8_t* head, size_t headSize, uint64_t fileSize, std::string& problem)
{
  problem.clear();
  if (head == nullptr || !IsNativeElf64(head, headSize))
    return true;
  if (headSize < sizeof(Elf64_Ehdr))
  {
    problem = CutShort(sizeof(Elf64_Ehdr), fileSize);
    return false;
  }
  Elf64_Ehdr header;
  std::memcpy(&header, head, sizeof(header));
  if (header.e_phentsize != sizeof(Elf64_Phdr))
    return true;
  const uint64_t tableSize = uint64_t{header.e_phnum} * sizeof(Elf64_Phdr);
  if (header.e_phoff > fileSize || tableSize > fileSize - header.e_phoff)
  {
    problem = CutShort(header.e_phoff + tableSize, fileSize);
    return false;
  }
  // Program headers past what was read (never so in a module a linker
  // made) are left to the loader.
  if (header.e_phoff > headSize || tableSize > headSize - header.e_phoff)
    return true;
  for (uint16_t index = 0; index < header.e_phnum; ++index)
  {
    Elf64_Phdr segment;
    std::memcpy(&segment, head + header.e_phoff + index * sizeof(Elf64_Phdr), sizeof(segment));
    if (segment.p_type != PT_LOAD)
      continue;
    if (segment.p_offset > fileSize || segment.p_filesz > fileSize - segment.p_offset)
    {
      problem = CutShort(segment.p_offset + segment.p_filesz, fileSize);
      return false;
    }
  }
  return true;
}

bool IsWholeModuleFile(const std::string& path, std::string& problem)
{
  std::error_code error;
  const uint64_t fileSize = std::filesystem::file_size(std::filesystem::u8path(path), error);
  std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
  if (error || !file)
  {
    problem = "the file cannot be read";
    return false;
  }
  std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(fileSize, kModuleHeadBytes)));
  file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(file.gcount()));
  return IsWholeModuleImage(head.data(), head.size(), fileSize, problem);
}
} // namespace Korva::Audio::PluginHost
