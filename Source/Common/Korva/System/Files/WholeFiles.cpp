/*
 * Reads whole regular files into memory and saves files by writing a sibling and renaming it over
 * the old one. The readers open without blocking and judge type and size on the open descriptor or
 * stream, so what is checked is what is read. Saving runs in a fixed order: FileToReplace picks
 * the real target, WriteNewFile writes and syncs the sibling, then the rename makes it visible.
 * The saving helpers report failure as text, where an empty string means success.
 */
#include "Korva/System/Files/WholeFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace Korva::System {

std::FILE* OpenRegularFileForReading(const char* path)
{
  if (path == nullptr)
    return nullptr;
  // Without O_NONBLOCK, opening a FIFO waits for a writer; the type is only
  // known once the file is open (a check before would race a rename).
  const int descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0)
    return nullptr;
  struct stat status = {};
  // F_SETFL replaces the whole set of status flags, so the current ones are fetched first and only
  // O_NONBLOCK is taken out; the stream then reads like one opened normally.
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
      ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
  {
    ::close(descriptor);
    return nullptr;
  }
  std::FILE* file = ::fdopen(descriptor, "rb");
  // The stream owns the descriptor only once fdopen succeeds; after that fclose closes it, and a
  // second close here would be wrong.
  if (file == nullptr)
    ::close(descriptor);
  return file;
}

bool ReadWholeFile(const char* path, std::vector<unsigned char>& bytes, size_t maxSize)
{
  FILE* file = OpenRegularFileForReading(path);
  if (file == nullptr)
    return false;
  bool ok = std::fseek(file, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(file) : -1;
  // The test size > 0 comes before the cast, so ftell's -1 cannot turn into a huge unsigned value.
  // With maxSize 100, a file of 100 bytes passes and one of 101 does not.
  ok = ok && size > 0 && static_cast<unsigned long>(size) <= maxSize && std::fseek(file, 0, SEEK_SET) == 0;
  if (ok)
  {
    bytes.resize(static_cast<size_t>(size));
    // A file that shrank since it was measured gives a short count and false. bytes is resized by
    // then, so its content counts only when the result is true.
    ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  std::fclose(file);
  return ok;
}

EFileReadResult ReadWholeTextFile(const char* path, std::string& text, uint64_t maxSize)
{
  text.clear();
  if (path == nullptr || path[0] == '\0')
    return EFileReadResult::kMissing;
  const int descriptor = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // ENOTDIR means that an element before the last one is not a folder, so the file cannot exist
  // and counts as missing.
  if (descriptor < 0)
    return errno == ENOENT || errno == ENOTDIR ? EFileReadResult::kMissing : EFileReadResult::kUnreadable;
  struct stat status = {};
  EFileReadResult result = EFileReadResult::kRead;
  if (fstat(descriptor, &status) != 0)
    result = EFileReadResult::kUnreadable;
  else if (!S_ISREG(status.st_mode))
    result = EFileReadResult::kNotAFile;
  else if (static_cast<uint64_t>(status.st_size) > maxSize)
    result = EFileReadResult::kTooLarge;
  if (result == EFileReadResult::kRead)
  {
    // The file may grow while it is read: never past the bound.
    char chunk[65536];
    for (;;)
    {
      const ssize_t count = read(descriptor, chunk, sizeof chunk);
      if (count < 0 && errno == EINTR)
        continue;
      if (count < 0)
      {
        result = EFileReadResult::kUnreadable;
        break;
      }
      if (count == 0)
        break;
      // Tested before appending, so text stays within the bound. With maxSize 100000, a first
      // chunk of 65536 leaves room for 34464 more bytes; one of 34465 ends in kTooLarge.
      if (text.size() + static_cast<size_t>(count) > maxSize)
      {
        result = EFileReadResult::kTooLarge;
        break;
      }
      text.append(chunk, static_cast<size_t>(count));
    }
  }
  close(descriptor);
  // Swapping with a temporary gives the memory back as well, and no partly read text reaches the
  // caller beside a failure.
  if (result != EFileReadResult::kRead)
    std::string().swap(text);
  return result;
}

const char* DescribeFileReadResult(EFileReadResult result)
{
  switch (result)
  {
  case EFileReadResult::kRead:
    return "the file was read";
  case EFileReadResult::kMissing:
    return "the file is missing";
  case EFileReadResult::kNotAFile:
    return "it is a folder or a device, not a file";
  case EFileReadResult::kTooLarge:
    return "the file is too large";
  case EFileReadResult::kUnreadable:
    break;
  }
  return "the file could not be read";
}

namespace {
std::string ErrorText(int number)
{
  return std::error_code(number, std::generic_category()).message();
}

// Writes bytes into a new file at path and onto the disk: "" once they are
// there, else why not. O_EXCL: a link planted at path is not written
// through.
std::string WriteNewFile(const std::filesystem::path& path, std::string_view bytes)
{
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0)
    return ErrorText(errno);
  size_t written = 0;
  int error = 0;
  while (written < bytes.size() && error == 0)
  {
    // write may take fewer bytes than offered: of 10 bytes with 4 taken, the next call offers the
    // 6 from offset 4. EINTR leaves error at 0 and so retries, while a count of 0 becomes EIO to
    // keep the loop from spinning.
    const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    if (count > 0)
      written += static_cast<size_t>(count);
    else if (count == 0)
      error = EIO;
    else if (errno != EINTR)
      error = errno;
  }
  // Without the sync, a crash soon after the rename may leave an empty
  // file where the saved one was.
  if (error == 0 && ::fsync(descriptor) != 0)
    error = errno;
  // The descriptor is closed on failure too, but a close error is kept only when nothing failed
  // earlier, so the first cause is reported.
  if (::close(descriptor) != 0 && error == 0)
    error = errno;
  return error == 0 ? std::string() : ErrorText(error);
}

bool IsFolder(const std::filesystem::path& path)
{
  // symlink_status looks at the link itself, so a link to a folder is no folder here and
  // ReplaceFile removes it like a leftover file.
  std::error_code ignored;
  return std::filesystem::symlink_status(path, ignored).type() == std::filesystem::file_type::directory;
}
} // namespace

std::string FileToReplace(const char* path)
{
  std::error_code error;
  if (path == nullptr || !std::filesystem::is_symlink(path, error))
    return path != nullptr ? path : "";
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  return error ? std::string(path) : resolved.string();
}

std::string ReplaceFile(const char* path, std::string_view bytes)
{
  if (path == nullptr || path[0] == '\0')
    return "no file name";
  const std::filesystem::path target(FileToReplace(path));
  // Built from the resolved target, "/a/b.txt" giving "/a/b.txt.saving", so both names share a
  // folder and the rename need not cross file systems.
  std::filesystem::path temporary = target;
  temporary += ".saving";
  std::error_code ignored;
  if (!IsFolder(temporary))
    std::filesystem::remove(temporary, ignored);
  if (std::string why = WriteNewFile(temporary, bytes); !why.empty())
  {
    // The write also fails when a folder holds the temporary name; the type test keeps that folder
    // from being removed.
    if (std::filesystem::symlink_status(temporary, ignored).type() == std::filesystem::file_type::regular)
      std::filesystem::remove(temporary, ignored);
    return why;
  }
  std::error_code error;
  std::filesystem::rename(temporary, target, error);
  if (error)
  {
    std::filesystem::remove(temporary, ignored);
    return error.message();
  }
  return {};
}

bool WriteFileReplacing(const char* path, const std::vector<unsigned char>& bytes)
{
  return ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())).empty();
}

} // namespace Korva::System
