#pragma once

#include "Korva/Core/Text/CCharString.h"

#include <string>

namespace Korva::Audio::PluginHost {
// The loaded code of a hosted plug-in: a VST2 module ("NAME.so") or a VST3
// bundle ("NAME.vst3", a folder holding "Contents/<arch>-linux/NAME.so", or a
// single module file of that name). One object per module for the whole
// process, reference counted; its code, once loaded, stays loaded until the
// process ends, because a plug-in's code may still be running on a thread of
// its own (or be named by a function pointer some library kept) after its
// last user let go.
class CPluginBundle;

// Opens the bundle at the UTF-8 path and loads its code. Null for a null or
// empty path, a path that names no module, or code that does not load (the
// callers report load failures). The caller owns one reference and gives it
// back with ReleasePluginBundle. firstLoad, when given, is set to whether the
// code was not loaded before this call, so the caller knows it must run the
// bundle's own initialisation (VST3's "ModuleEntry"/"bundleEntry"). problem,
// when given, is set to why a null answer came (the system loader's own text
// for a missing library, an undefined symbol or a wrong architecture; the
// file cut short; no module at the path), and left alone on success, so
// the user can be told what to mend.
CPluginBundle* OpenPluginBundle(const char* path, bool* firstLoad = nullptr, std::string* problem = nullptr);

// The address of the function the bundle's code exports under name; null for
// a null bundle or name, or a name the module does not export.
void* GetBundleFunction(CPluginBundle* bundle, const char* name);

// Drops one reference; nothing for null.
void ReleasePluginBundle(CPluginBundle* bundle);

// The bundle's reference count: the users' references plus one the loaded
// code keeps for the rest of the process. 0 for null.
int GetBundleRetainCount(const CPluginBundle* bundle);

// Called once the bundle's code has run its start (the VST3 module's entry,
// the first VST2 plug-in made and opened), when it may have made static
// objects of its own: the first call for a bundle moves the mark
// AreBundlesGoing sets at exit after them. Any thread but the audio thread.
void NoteBundleCodeStarted(CPluginBundle* bundle);

// True once the program's exit has reached the static objects of a loaded
// bundle's code: from then on a hosted plug-in may no longer be called (its
// module's objects are being destroyed), so the hosts leave it unclosed
// rather than close it through freed state. Set just before the objects the
// last loaded or started bundle made at its load or start go; it stays
// false while the program runs. A plug-in kept in a static object made
// before its module was loaded and started is destroyed after the mark.
bool AreBundlesGoing();
// What a host leaves unclosed once bundles are going is the ending
// program's: kept here, it stays reachable to the end (a leak checker sees it
// kept, not lost). Never freed; any thread.
void KeepUnclosed(const void* object);

// The file whose code was loaded ("" for null).
const char* GetBundleExecutablePath(const CPluginBundle* bundle);

// The module file of a bundle path: the path itself for a regular file; for
// a folder "NAME.vst3", "Contents/<arch>-linux/NAME.so" inside it, or the one
// ".so" file of that folder when NAME.so is missing. "" when there is none.
Core::CCharString FindBundleExecutable(const char* path);
} // namespace Korva::Audio::PluginHost
