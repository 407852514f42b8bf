#pragma once

#include "Korva/System/Files/IFindFileCheck.h"

#include <string>
#include <string_view>
#include <vector>

namespace Korva::System {
// Tests, creation and removal of files and folders, and searches for plug-in
// bundles. Functions returning char* hand over an array-new'ed text that the
// caller frees with delete[].

bool FileExists(const char* path);
// The path names a folder (symbolic links followed).
bool IsFolder(const char* path);
// A bundle: a folder shown as one item (".vst3", ".vst", ".component", ".app"
// and the other bundle extensions), or a plug-in module that is a single file
// on this system (".so").
bool IsPackage(const char* path);
// The folders of a list joined by separator (the plug-in folders' ";"
// lists), empty items left out. A folder whose own name holds the separator
// (Linux allows it: a home under "a;b") is taken whole where the items
// joined again name a folder; any other item is taken on its own, as the
// list was always read.
std::vector<std::string> SplitFolderList(std::string_view list, char separator);

// Creates the folder private to the user (0700); true when it was created or a
// folder is already there.
bool CreateFolder(const char* path);
// Creates the folder and its missing parents.
bool CreateFolderRecursive(const char* path);
// Removes a file, a symbolic link or an empty folder.
bool RemoveFile(const char* path);
// Removes a folder and everything in it. Symbolic links are removed as links
// and never followed, also when path itself is one. False when path is not a
// folder or something could not be removed.
bool RemoveFolderRecursive(const char* path);

// Searches folder for a package named name (or one that check accepts) among
// its sub-folders, in listing order, descending into plain folders, and into
// non-matching packages only when recursive. On success foundPath becomes
// folder + "/" + entry (array-new'ed); otherwise null. Folders reached twice
// through symbolic links are searched once.
bool FindFile(const char* folder, const char* name, char*& foundPath, bool recursive, IFindFileCheck* check);

// The normalised path with each element spelled as the folder listing spells
// it: an exact match first, else one that ignores letter case. Elements after
// the first that is not found keep their spelling.
char* FindActualPathCase(const char* path);
} // namespace Korva::System
