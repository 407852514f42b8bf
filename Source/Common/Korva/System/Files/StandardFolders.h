#pragma once

namespace Korva::System {
// The user's standard folders, after the XDG base-directory conventions. Each
// sets path to an array-new'ed text (freed with delete[]), or to null when
// the system names no such folder (no home folder).

// Per-user settings: $XDG_CONFIG_HOME, by default ~/.config.
void GetUserPreferencesFolder(char*& path);
// The user's documents folder as the XDG user-dirs file
// ("$XDG_CONFIG_HOME/user-dirs.dirs", XDG_DOCUMENTS_DIR) names it, else
// ~/Documents. The file is read once (again only when $HOME or
// $XDG_CONFIG_HOME change); no process is started.
void GetUserDocumentsFolder(char*& path);
// Per-user application data: $XDG_DATA_HOME, by default ~/.local/share.
void GetUserLibraryFolder(char*& path);
// Per-user data that can be made again (scan caches): $XDG_CACHE_HOME, by
// default ~/.cache.
void GetUserCacheFolder(char*& path);
// The machine-wide folder of add-on applications ("/opt").
void GetProgramFilesFolder(char*& path);
// The same folder: one name per path variable of the skin language.
void GetProgramFilesX86Folder(char*& path);
void GetProgramFilesX64Folder(char*& path);
} // namespace Korva::System
