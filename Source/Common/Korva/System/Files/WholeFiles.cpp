#include "Korva/System/Files/WholeFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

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
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
      ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
  {
    ::close(descriptor);
    return nullptr;
  }
  std::FILE* file = ::fdopen(descriptor, "rb");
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
  ok = ok && size > 0 && static_cast<unsigned long>(size) <= maxSize && std::fseek(file, 0, SEEK_SET) == 0;
  if (ok)
  {
    bytes.resize(static_cast<size_t>(size));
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
      if (text.size() + static_cast<size_t>(count) > maxSize)
      {
        result = EFileReadResult::kTooLarge;
        break;
      }
      text.append(chunk, static_cast<size_t>(count));
    }
  }
  close(descriptor);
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

bool WriteFileReplacing(const char* path, const std::vector<unsigned char>& bytes)
{
  if (path == nullptr || path[0] == '\0')
    return false;
  std::string temporary = std::string(path) + ".XXXXXX";
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0)
    return false;
  size_t written = 0;
  while (written < bytes.size())
  {
    const ssize_t result = write(descriptor, bytes.data() + written, bytes.size() - written);
    if (result <= 0)
      break;
    written += static_cast<size_t>(result);
  }
  bool ok = written == bytes.size() && fsync(descriptor) == 0;
  ok = close(descriptor) == 0 && ok;
  ok = ok && std::rename(temporary.c_str(), path) == 0;
  if (!ok)
    (void)unlink(temporary.c_str());
  return ok;
}

} // namespace Korva::System
