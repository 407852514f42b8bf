#pragma once

#include "Korva/Core/Text/CCharString.h"

#include <string_view>

namespace Korva::System {
// Text operations on paths. Paths use '/' as separator; normalisation turns
// every '\' into '/'. Functions returning char* hand over an array-new'ed text
// that the caller frees with delete[].

bool IsAbsolutePath(const Core::CCharString& path);
// Up to and including the last '/'; empty when there is none.
char* GetFolderPart(const Core::CCharString& path);
// From the last '.' of the last path element on, the dot included; empty when
// that element has no dot.
char* GetExtension(const Core::CCharString& path);
// The last non-empty element that follows a '/'; the whole path when it has
// no '/'. The first element of a relative path is never taken this way, so
// "abc/" gives an empty name while "/abc/" and "x/abc/" give "abc".
char* GetFileName(const Core::CCharString& path);
// GetFileName cut before its last '.' (".hidden" gives an empty name).
char* GetFileNameWithoutExtension(const Core::CCharString& path);
// Inserts text before the last '.' of the last path element; nothing when that
// element has no dot.
void InsertBeforeExtension(Core::CCharString& path, const char* text);

// Turns '\' into '/', drops trailing '/', removes "." and empty elements and
// resolves each name followed by "..". A leading ".." of a relative path is
// kept; the root stays "/" and is its own parent.
void NormalizePath(Core::CCharString& path);
// Normalises, then removes the last element. An empty path becomes "..", a
// single relative element "name/..", and a path ending in ".." gets another.
void GoToParentFolder(Core::CCharString& path);
void AppendPathElement(Core::CCharString& path, const char* name);
// Adds '/' to a non-empty path that does not end with one.
void AddTrailingSlash(Core::CCharString& path);
void ConvertBackslashes(Core::CCharString& path);

// Normalises path; a relative one is put after the normalised base (with a
// '/' between them), the whole normalised again ("../x" on "/a/b" gives
// "/a/x") and true returned. An absolute path is left, false.
bool MakeAbsolutePath(Core::CCharString& path, const char* base);
// Normalises path; when it lies inside base it becomes relative to it and true
// is returned. A path equal to base becomes empty (false). Compares as the
// file system does.
bool MakeRelativePath(Core::CCharString& path, const char* base);
// Whether a normalised relative path climbs out of the folder it is relative
// to: its first element is "..". Such a path lies beside a relative folder
// ("../../x" against ".."), not inside it.
bool LeavesItsFolder(std::string_view relative);
// Whether file names on this system compare without regard to letter case.
bool IsFileSystemCaseInsensitive();

// Replaces every '/', ':' and '\' in name in place; true when name is not
// empty and not made only of the replacement.
bool ReplaceInvalidFileNameChars(char* name, char replacement);
// No character is invalid in a path here: the same test, nothing replaced.
bool ReplaceInvalidPathChars(char* name, char replacement);

char GetPathSeparator();
const char* GetPathSeparatorString();
} // namespace Korva::System
