// The path functions on any text: normalising is idempotent, a path splits
// into its folder part and file name and the name into stem and extension,
// and a path made relative to a base comes back absolute as it was.

#include "FuzzCheck.h"
#include "SplitInput.h"

#include <Korva/Core/Text/CCharString.h>
#include <Korva/System/Files/PathUtilities.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

using Korva::Core::CCharString;
namespace Path = Korva::System;

std::string Take(char* text)
{
  std::unique_ptr<char[]> owner(text);
  return text != nullptr ? std::string(text) : std::string();
}

std::string Normalized(const std::string& path)
{
  CCharString text(path.c_str());
  Path::NormalizePath(text);
  return text.GetString();
}

void CheckNormalize(const std::string& path)
{
  const std::string once = Normalized(path);
  KORVA_FUZZ_CHECK(Normalized(once) == once);
  KORVA_FUZZ_CHECK(once.find('\\') == std::string::npos);
  KORVA_FUZZ_CHECK(once == "/" || once.empty() || once.back() != '/');
  KORVA_FUZZ_CHECK(Path::IsAbsolutePath(CCharString(path.c_str())) == Path::IsAbsolutePath(CCharString(once.c_str())) ||
                   path.find('\\') != std::string::npos);
}

void CheckParts(const std::string& path)
{
  const CCharString text(path.c_str());
  const std::string folder = Take(Path::GetFolderPart(text));
  KORVA_FUZZ_CHECK(path.compare(0, folder.size(), folder) == 0);
  KORVA_FUZZ_CHECK(folder.empty() || folder.back() == '/');
  const std::string name = Take(Path::GetFileName(text));
  KORVA_FUZZ_CHECK(name.find('/') == std::string::npos);
  KORVA_FUZZ_CHECK(name.empty() || path.find(name) != std::string::npos);
  const std::string stem = Take(Path::GetFileNameWithoutExtension(text));
  KORVA_FUZZ_CHECK(name.compare(0, stem.size(), stem) == 0);
  const std::string extension = Take(Path::GetExtension(text));
  KORVA_FUZZ_CHECK(extension.empty() || extension[0] == '.');
  KORVA_FUZZ_CHECK(extension.find('/') == std::string::npos);
}

void CheckRelative(const std::string& path, const std::string& base)
{
  if (path.empty() || path[0] != '/' || base.empty() || base[0] != '/')
    return;
  CCharString relative(path.c_str());
  if (!Path::MakeRelativePath(relative, base.c_str()))
    return;
  KORVA_FUZZ_CHECK(!Path::IsAbsolutePath(relative));
  CCharString absolute(relative);
  KORVA_FUZZ_CHECK(Path::MakeAbsolutePath(absolute, base.c_str()));
  KORVA_FUZZ_CHECK(Normalized(absolute.GetString()) == Normalized(path));
}

} // namespace

// A path, then after a NUL a base folder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const auto [path, base] = Korva::Fuzzing::SplitAtNul(data, size);
  CheckNormalize(path);
  CheckParts(path);
  CheckRelative(path, base);
  return 0;
}
