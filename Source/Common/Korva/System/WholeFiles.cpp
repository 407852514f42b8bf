/*
 * Opens, reads and replaces files by path, reporting failure as a null or false result. Reading
 * goes through an opener that turns away whatever is not a regular file, so measuring the size by
 * seeking to the end is meaningful. Writing touches the target only in its last step, the rename.
 */
#include "Korva/System/WholeFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
  // The flag was needed only for the open; the other status flags stay as they were.
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
      ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
  {
    ::close(descriptor);
    return nullptr;
  }
  // From here the stream owns the descriptor and fclose closes both.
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
  // Testing size > 0 first keeps ftell's -1 from reaching the unsigned cast.
  ok = ok && size > 0 && static_cast<unsigned long>(size) <= maxSize && std::fseek(file, 0, SEEK_SET) == 0;
  if (ok)
  {
    bytes.resize(static_cast<size_t>(size));
    ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  std::fclose(file);
  return ok;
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
  // write may take less than offered: if 4 of 10 bytes go out, the next call offers the other 6.
  while (written < bytes.size())
  {
    const ssize_t result = write(descriptor, bytes.data() + written, bytes.size() - written);
    if (result <= 0)
      break;
    written += static_cast<size_t>(result);
  }
  bool ok = written == bytes.size() && fsync(descriptor) == 0;
  // close comes first in the expression so that it runs even after a failed write.
  ok = close(descriptor) == 0 && ok;
  ok = ok && std::rename(temporary.c_str(), path) == 0;
  if (!ok)
    (void)unlink(temporary.c_str());
  return ok;
}

} // namespace Korva::System
