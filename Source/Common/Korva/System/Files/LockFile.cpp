#include "Korva/System/Files/LockFile.h"

#include "Korva/Core/Text/CCharString.h"
#include "Korva/System/Files/FileSystem.h"
#include "Korva/System/Files/PathUtilities.h"

#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Korva::System {
class CLockFileHandle
{
public:
  CLockFileHandle(std::string path, int descriptor) : m_path(std::move(path)), m_descriptor(descriptor) {}
  // The file stays: a process waiting for the lock on it (flock(1), or a
  // scanner of another build) holds it open, and would win a lock on a
  // removed file while a newcomer locks a new file under the same name.
  ~CLockFileHandle() { ::close(m_descriptor); }
  CLockFileHandle(const CLockFileHandle&) = delete;
  CLockFileHandle& operator=(const CLockFileHandle&) = delete;

private:
  std::string m_path;
  int m_descriptor;
};

namespace {
enum class ELockAttempt
{
  kLocked,
  kRefused,
  kFileReplaced
};

// Whether the locked descriptor is still the file the path names: someone
// may have removed or replaced it between our open and our lock.
bool StillNamedBy(int descriptor, const char* path)
{
  struct stat opened = {};
  struct stat named = {};
  return ::fstat(descriptor, &opened) == 0 && ::stat(path, &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

ELockAttempt TryLock(const char* path, int& descriptor)
{
  // Close-on-exec: a child process must not inherit, and so keep, the lock.
  descriptor = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0)
    return ELockAttempt::kRefused;
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
  {
    ::close(descriptor);
    return ELockAttempt::kRefused;
  }
  if (!StillNamedBy(descriptor, path))
  {
    ::close(descriptor);
    return ELockAttempt::kFileReplaced;
  }
  return ELockAttempt::kLocked;
}
} // namespace

CLockFileHandle* LockFile(const char* path, bool createFolders)
{
  if (!path || !*path)
    return nullptr;
  if (createFolders)
  {
    const Core::CCharString lockPath(path);
    std::unique_ptr<char[]> folder(GetFolderPart(lockPath));
    if (folder[0] != '\0')
      CreateFolderRecursive(folder.get());
  }
  // A replaced file: try the new one. The bound only guards against a path
  // that keeps changing under us.
  for (int attempt = 0; attempt < 100; ++attempt)
  {
    int descriptor = -1;
    switch (TryLock(path, descriptor))
    {
    case ELockAttempt::kLocked: return new CLockFileHandle(path, descriptor);
    case ELockAttempt::kRefused: return nullptr;
    case ELockAttempt::kFileReplaced: break;
    }
  }
  return nullptr;
}

void UnlockFile(CLockFileHandle* handle)
{
  delete handle;
}
} // namespace Korva::System
