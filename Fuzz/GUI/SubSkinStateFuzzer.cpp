// What a sub-skin takes from outside: its saved state (source kind, source
// and model state, from a preset or a host's state, as XML or a binary data
// object) and the paths that reach it (a dropped file matched against root
// folders, a restored file source resolved inside the skin's folders).
//
// The first byte picks the reader: 'D' a dropped path and its roots, 'R' a
// restored source and its root path, anything else a saved state.
// - A state that reads holds a kind of 0 or 1, and what it writes reads back
//   to the same kind, source and bytes.
// - A dropped path under a root becomes a relative path without "." or ".."
//   elements that, joined to that root, gives the normalised path; a path
//   under none is only normalised and no root holds it (a relative root such
//   as ".." does not hold "../../x", which climbs out of it).
// - A resolved source is absolute, normalised, free of "..", and lies
//   strictly inside one of the folders at a '/' boundary.

#include "FuzzCheck.h"
#include "SplitInput.h"
#include "StoredForms.h"

#include "Korva/AppEngine/SkinUI/Connections/CObjectFileDataReceiver.h"
#include "Korva/AppEngine/SkinUI/SubSkins/SubSkinSourcePath.h"
#include "Korva/AppEngine/SkinUI/SubSkins/CSubSkinPersistentData.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/System/Files/CPathList.h"
#include "Korva/System/Files/PathUtilities.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Korva::AppEngine::CSubSkinPersistentData;

namespace {
std::string Normalised(const std::string& path)
{
  Korva::Core::CCharString text(path.c_str());
  Korva::System::NormalizePath(text);
  return text.GetString();
}

bool HasDotElement(const std::string& path)
{
  std::size_t start = 0;
  while (start <= path.size())
  {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string element = path.substr(start, end - start);
    if (element == "." || element == "..")
      return true;
    start = end + 1;
  }
  return false;
}

std::string Lower(std::string text)
{
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

void CheckState(const uint8_t* data, size_t size)
{
  CSubSkinPersistentData value;
  if (!FuzzStoredForms::ReadEitherForm(data, size, value))
    return;
  KORVA_FUZZ_CHECK(value.GetSourceKind() == CSubSkinPersistentData::kFile ||
                   value.GetSourceKind() == CSubSkinPersistentData::kString);
  const std::vector<uint8_t> written = FuzzStoredForms::Blob(value);
  CSubSkinPersistentData again;
  FuzzStoredForms::ReadBlob(written, again);
  KORVA_FUZZ_CHECK(again.GetSourceKind() == value.GetSourceKind());
  KORVA_FUZZ_CHECK(again.GetSource() == value.GetSource());
  KORVA_FUZZ_CHECK(FuzzStoredForms::Blob(again) == written);
}

void CheckDrop(const std::string& path, const std::string& roots)
{
  Korva::AppEngine::CObjectFileDataReceiver receiver;
  receiver.SetRootPaths(roots.c_str());
  Korva::System::CPathList list;
  list.AddPaths(roots.c_str(), ';');
  std::string found = path;
  const int index = receiver.FindRoot(found);
  const std::string normalised = Normalised(path);
  KORVA_FUZZ_CHECK(index >= -1 && index < list.GetCount());
  if (index < 0)
  {
    KORVA_FUZZ_CHECK(found == normalised);
    for (int i = 0; i < list.GetCount(); ++i)
    {
      std::string folder = Lower(list.GetPath(i));
      if (folder.empty() || folder.back() != '/')
        folder += '/';
      // Text that starts with a relative root and then climbs out of it
      // ("../../x" against "..") lies beside that root, not under it.
      const std::string lower = Lower(normalised);
      const std::string rest = lower.rfind(folder, 0) == 0 ? lower.substr(folder.size()) : std::string();
      KORVA_FUZZ_CHECK(lower.rfind(folder, 0) != 0 || rest == ".." || rest.rfind("../", 0) == 0);
    }
    return;
  }
  KORVA_FUZZ_CHECK(!HasDotElement(found) || found.empty());
  std::string folder = list.GetPath(index);
  if (found.empty())
  {
    KORVA_FUZZ_CHECK(Lower(normalised) == Lower(folder));
    return;
  }
  if (folder.back() != '/')
    folder += '/';
  KORVA_FUZZ_CHECK(Lower(folder + found) == Lower(normalised));
}

void CheckResolve(const std::string& source, const std::string& rootPath)
{
  const std::vector<std::string> folders = {"/skins/main/", "/data/skins/"};
  std::string path;
  if (!Korva::AppEngine::ResolveSubSkinFileSource(source, Normalised(rootPath), folders, path))
    return;
  KORVA_FUZZ_CHECK(!path.empty() && path[0] == '/');
  KORVA_FUZZ_CHECK(path == Normalised(path));
  KORVA_FUZZ_CHECK(!HasDotElement(path));
  const bool inside = (path.rfind("/skins/main/", 0) == 0 && path.size() > 12) ||
                      (path.rfind("/data/skins/", 0) == 0 && path.size() > 12);
  KORVA_FUZZ_CHECK(inside);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 0 && (data[0] == 'D' || data[0] == 'R'))
  {
    const auto [first, second] = Korva::Fuzzing::SplitAtNul(data + 1, size - 1);
    if (data[0] == 'D')
      CheckDrop(first, second);
    else
      CheckResolve(first, second);
    return 0;
  }
  CheckState(data, size);
  return 0;
}
