#pragma once

namespace Korva::System {
// An exclusive lock on a file, held for the life of the handle: the plug-in
// scanner's exclusion between processes.
class CLockFileHandle;

// Takes an exclusive, non-blocking advisory lock (flock) on path, creating the
// file (mode 0600) and, with createFolders, its missing parent folders. Null
// when another process holds the lock or the file cannot be opened.
CLockFileHandle* LockFile(const char* path, bool createFolders);
// Releases the lock and frees the handle; the file stays, so that everyone who
// locks the path locks the same file. Null does nothing.
void UnlockFile(CLockFileHandle* handle);
} // namespace Korva::System
