#pragma once

#include "Korva/Containers/IConstIterator.h"

#include <string>

namespace Korva::Audio::PluginHost {

class IAudioPluginPropertyValueFactory;

// What the user is told when a plug-in cannot be loaded, and the choice
// among the plug-ins of one file. Kind texts: "VST3", "VST", "Audio Unit".

// One factory owned by the caller, or null: the only plug-in of the file
// without asking, else the one chosen in a list ("<kind> Plug-In Shell -
// Select"); null when the file offers none or the user cancels. Main thread.
IAudioPluginPropertyValueFactory* ChooseShellPlugin(void* parentWindow,
                                                    Containers::IConstIterator<IAudioPluginPropertyValueFactory>& plugins,
                                                    const char* kind);

// The alert for a file that offers no plug-in, or whose plug-in cannot be
// made; displayName is the file name without extension. Main thread.
void ShowPluginLoadError(const char* displayName, const char* kind);
// The text of that alert.
void MakePluginLoadErrorMessage(const char* displayName, const char* kind, char* text, int size);

// The message log's line for a plug-in file that did not load, naming the
// file (the last part of path) and why: "Error, the plug-in "Synth.so"
// could not be loaded: <reason>". Any thread.
std::string MakePluginLoadFailureLine(const char* path, const std::string& reason);

// One line of the missing plug-ins report: the name, and the last part of
// pathOrKind (a file path, or a kind text) when given. Any thread: the
// report is filled and shown on the main thread, one window per burst with
// each line once, sorted.
void ReportMissingPlugin(const char* name, const char* pathOrKind);

} // namespace Korva::Audio::PluginHost
