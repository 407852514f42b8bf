#pragma once

#include "Korva/Containers/Folder.h"
#include "Korva/Core/Text/CCharString.h"

namespace Korva::Audio::Plugin {

// One skin the skins menu lists: the name it shows and the skin file's path.
struct SkinFile
{
  Core::CCharString name;
  Core::CCharString path;
};

using CSkinFolder = Containers::Folder<SkinFile, SkinFile>;

// Adds the skins of folder (its ".xml" files, sorted by name up to their
// last dot) to tree, each named after its file without the extension, the
// first letter upper-cased. With withSubfolders each sub-folder is listed
// one level deep: one holding two or more skins becomes a sub-folder of
// tree, one holding a single skin adds that skin under the sub-folder's
// name, an empty one adds nothing. Returns the number of skins added.
int ListSkinFolder(const char* folder, CSkinFolder& tree, bool withSubfolders);

} // namespace Korva::Audio::Plugin
