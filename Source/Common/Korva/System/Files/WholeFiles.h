#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace Korva::System {

// Opens path for reading when it names a regular file (a link to one
// included), else null. The open never waits: a FIFO or a device named like
// a file is refused at once, where a plain open would wait for a writer for
// ever.
std::FILE* OpenRegularFileForReading(const char* path);

// Reads the whole file at path into bytes. False for a missing or unreadable
// file, one that is not a regular file, an empty one, or one larger than
// maxSize bytes.
bool ReadWholeFile(const char* path, std::vector<unsigned char>& bytes, size_t maxSize);

enum class EFileReadResult
{
  kRead,
  kMissing,
  // A folder, a device or a pipe in place of a file.
  kNotAFile,
  kTooLarge,
  kUnreadable,
};

// Reads the whole regular file at path into text (an empty file reads as
// ""), refusing one of more than maxSize bytes before reading it. Throws
// nothing. Any thread.
EFileReadResult ReadWholeTextFile(const char* path, std::string& text, uint64_t maxSize);
// "the file is missing", "it is a folder, not a file", ... for messages.
const char* DescribeFileReadResult(EFileReadResult result);

// The file a save to path replaces: the one a symbolic link at path names
// (resolved whole), so that the link stays a link; else path itself.
std::string FileToReplace(const char* path);

// Replaces the file at path with bytes, whole or not at all: they go to a
// new file beside it (path + ".saving"), onto the disk, and only then are
// renamed over it, so that a failed save (a full disk, an I/O error, a
// crash right after) leaves the file saved before as it was, and no
// temporary file. A link stays a link: the file it names is replaced.
// What a killed save left (maybe a link, which the write would follow)
// goes first; a folder of that name stays, and the save fails. "" once
// done, else why not, in the system's words. Any thread.
std::string ReplaceFile(const char* path, std::string_view bytes);
// The same, answering only whether it was done.
bool WriteFileReplacing(const char* path, const std::vector<unsigned char>& bytes);

} // namespace Korva::System
