#pragma once

#include "Korva/Core/Text/CCharString.h"

namespace Korva::Audio::Plugin {

// The vendor used when a package names none.
constexpr const char* kDefaultVendor = "Vantrel Audio";

// Whether a folder is created by a path function.
enum class EFolderCreation
{
  kNone,
  kCreate,
};

// The places every path is derived from. On Linux the preferences root is
// the XDG configuration folder and the documents root the user's documents
// folder; tests hand in their own roots.
struct SPluginPathRoots
{
  // The module that contains this code (a plug-in library or the program).
  Core::CCharString moduleFile;
  // The process's main executable.
  Core::CCharString applicationFile;
  // Empty when the system names none.
  Core::CCharString preferencesRoot;
  Core::CCharString documentsRoot;
};

// The roots of this process, looked up on each call.
SPluginPathRoots GetSystemPluginPathRoots();

// Appends one path element, adding "/" only when the text does not end with one.
void AppendPluginPath(Core::CCharString& path, const char* element);
// Normalises the path and gives it exactly one trailing "/".
void MakeFolderForm(Core::CCharString& path);

// The data folder of a module file: its name without extension + " data",
// beside it, or in "Contents/Resources" when the module lies in a bundle's
// binary folder ("Contents/MacOS", or "Contents/<arch>-linux" of a Linux
// VST3 bundle).
Core::CCharString GetDataFolderPathOf(const char* moduleFile);
Core::CCharString GetModuleDataFolderPath(const SPluginPathRoots& roots);
Core::CCharString GetApplicationDataFolderPath(const SPluginPathRoots& roots);
// The bundle folder of the module (the parent of "Contents") when it lies in
// one, else the module's own path; normalised.
Core::CCharString GetModuleBundlePath(const SPluginPathRoots& roots);

// base / vendor / name (base / name without a vendor). With creation, each
// of base, base / vendor and the full path is created one level at a time,
// failures ignored. An empty base gives an empty result.
Core::CCharString GetVendorFolderPath(const char* base, const char* vendor, const char* name, EFolderCreation creation);
// preferences root / vendor / module file name without extension.
Core::CCharString GetUserPreferencesFolderPath(const SPluginPathRoots& roots, const char* vendor,
                                               EFolderCreation creation);
// documents root / vendor / name.
Core::CCharString GetUserDocumentsFolderPath(const SPluginPathRoots& roots, const char* vendor, const char* name,
                                             EFolderCreation creation);
// documents root / vendor / module file name without extension.
Core::CCharString GetModuleDocumentsFolderPath(const SPluginPathRoots& roots, const char* vendor,
                                               EFolderCreation creation);

// maker + "_" + name + "_" + extra (both separators even when a part is empty).
Core::CCharString JoinPackageNames(const char* maker, const char* name, const char* extra);

} // namespace Korva::Audio::Plugin
