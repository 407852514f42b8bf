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

bool IsNativeElf64(const uint8_t* ident)
{
  return std::memcmp(ident, ELFMAG, SELFMAG) == 0 && ident[EI_CLASS] == ELFCLASS64 && ident[EI_DATA] == kNativeData;
}

std::string CutShort(uint64_t needed, uint64_t fileSize)
{
  return "the file is cut short: its headers ask for " + std::to_string(needed) + " bytes, it holds " +
         std::to_string(fileSize);
}

// The sum, or the largest value for one that does not fit.
uint64_t End(uint64_t offset, uint64_t size)
{
  return offset > UINT64_MAX - size ? UINT64_MAX : offset + size;
}

constexpr const char* kNoProgramHeaders = "the file is damaged: its header counts no program headers";
constexpr const char* kDamaged = "the file is damaged: its program headers name memory its segments do not map";

// Whether the memory from start, size bytes long, lies inside what one
// loadable segment maps.
bool IsMapped(const std::vector<Elf64_Phdr>& table, uint64_t start, uint64_t size)
{
  for (const Elf64_Phdr& segment : table)
    if (segment.p_type == PT_LOAD && start >= segment.p_vaddr && size <= segment.p_memsz &&
        start - segment.p_vaddr <= segment.p_memsz - size)
      return true;
  return false;
}

// Whether a loadable segment maps the file's bytes from offset, size bytes
// long, at the address given.
bool IsMappedAt(const std::vector<Elf64_Phdr>& table, uint64_t offset, uint64_t size, uint64_t address)
{
  for (const Elf64_Phdr& segment : table)
    if (segment.p_type == PT_LOAD && offset >= segment.p_offset && size <= segment.p_filesz &&
        offset - segment.p_offset <= segment.p_filesz - size &&
        address == segment.p_vaddr + (offset - segment.p_offset))
      return true;
  return false;
}

// Whether the headers the loader reads through, once the segments are
// mapped, name what the segments map: the header table itself (PT_PHDR),
// the dynamic section (one, whatever the count of its headers), the TLS
// initial image, and the notes it parses (those of 8-byte alignment, and
// the ABI note it reads from the file). A damaged header count makes headers
// of whatever follows the table, and such a header would send the loader
// into memory nothing maps.
bool NamesOnlyMappedMemory(const Elf64_Ehdr& header, const std::vector<Elf64_Phdr>& table, uint64_t fileSize)
{
  const uint64_t tableSize = uint64_t{header.e_phnum} * sizeof(Elf64_Phdr);
  const Elf64_Phdr* dynamic = nullptr;
  for (const Elf64_Phdr& segment : table)
    switch (segment.p_type)
    {
    case PT_PHDR:
      if (!IsMappedAt(table, header.e_phoff, tableSize, segment.p_vaddr))
        return false;
      break;
    case PT_DYNAMIC:
      if (segment.p_filesz == 0)
        break; // refused by the loader itself
      if ((dynamic != nullptr && segment.p_vaddr != dynamic->p_vaddr) ||
          !IsMapped(table, segment.p_vaddr, segment.p_memsz))
        return false;
      dynamic = &segment;
      break;
    case PT_TLS:
      if (segment.p_memsz != 0 && !IsMapped(table, segment.p_vaddr, segment.p_filesz))
        return false;
      break;
    case PT_NOTE:
    case PT_GNU_PROPERTY:
      if (segment.p_align == 8 && !IsMapped(table, segment.p_vaddr, segment.p_memsz))
        return false;
      if (segment.p_type == PT_NOTE && segment.p_filesz >= 32 && (segment.p_align == 4 || segment.p_align == 8) &&
          (segment.p_offset > fileSize || segment.p_filesz > fileSize - segment.p_offset))
        return false;
      break;
    default:
      break;
    }
  return true;
}

// What the checks read of a file: readAt(offset, out, size) copies size
// bytes from offset, false when the file does not hold them all.
template <typename TReadAt>
bool CheckModuleHeaders(TReadAt&& readAt, uint64_t fileSize, std::string& problem)
{
  problem.clear();
  uint8_t ident[EI_NIDENT];
  if (!readAt(0, ident, sizeof ident) || !IsNativeElf64(ident))
    return true;
  Elf64_Ehdr header;
  if (!readAt(0, &header, sizeof header))
  {
    problem = CutShort(sizeof(Elf64_Ehdr), fileSize);
    return false;
  }
  if (header.e_phentsize != sizeof(Elf64_Phdr))
    return true;
  // A module is mapped through its program headers: one that counts none
  // has nothing to load (its count was damaged to zero).
  if (header.e_phnum == 0)
  {
    problem = kNoProgramHeaders;
    return false;
  }
  // At most 65535 headers of 56 bytes: the table is read whole, wherever
  // it lies (a linker puts it after the ELF header; a damaged count makes
  // it longer).
  const uint64_t tableSize = uint64_t{header.e_phnum} * sizeof(Elf64_Phdr);
  if (header.e_phoff > fileSize || tableSize > fileSize - header.e_phoff)
  {
    problem = CutShort(End(header.e_phoff, tableSize), fileSize);
    return false;
  }
  std::vector<Elf64_Phdr> table(header.e_phnum);
  if (!readAt(header.e_phoff, table.data(), static_cast<size_t>(tableSize)))
  {
    problem = "the file cannot be read";
    return false;
  }
  for (const Elf64_Phdr& segment : table)
  {
    if (segment.p_type != PT_LOAD)
      continue;
    if (segment.p_offset > fileSize || segment.p_filesz > fileSize - segment.p_offset)
    {
      problem = CutShort(End(segment.p_offset, segment.p_filesz), fileSize);
      return false;
    }
  }
  if (!NamesOnlyMappedMemory(header, table, fileSize))
  {
    problem = kDamaged;
    return false;
  }
  return true;
}
} // namespace

bool IsWholeModuleImage(const uint8_t* file, size_t fileSize, std::string& problem)
{
  if (file == nullptr)
    fileSize = 0;
  const auto readAt = [file, fileSize](uint64_t offset, void* out, size_t size) {
    if (offset > fileSize || size > fileSize - offset)
      return false;
    std::memcpy(out, file + offset, size);
    return true;
  };
  return CheckModuleHeaders(readAt, fileSize, problem);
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
  const auto readAt = [&file, fileSize](uint64_t offset, void* out, size_t size) {
    if (offset > fileSize || size > fileSize - offset)
      return false;
    file.clear();
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(static_cast<char*>(out), static_cast<std::streamsize>(size));
    return static_cast<size_t>(file.gcount()) == size;
  };
  return CheckModuleHeaders(readAt, fileSize, problem);
}
} // namespace Korva::Audio::PluginHost
