/*
 * Settles which plug-in of a file to use and words the messages for those that fail or are
 * missing. Choices and alerts go through the dialogs object set for the process, and without one
 * they are skipped. Missing plug-ins go to CMissingPluginsReporter instead, so they need no
 * dialogs here.
 */
#include "Korva/Audio/PluginHost/Loaders/PluginLoadErrors.h"

#include "Korva/Audio/PluginHost/Loaders/CMissingPluginsReporter.h"
#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValueFactory.h"
#include "Korva/Audio/PluginHost/Loaders/IPluginHostDialogs.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio::PluginHost {

namespace {

// The text after the last "/", a trailing "/" skipped; the whole text when
// it has none.
std::string LastPathPart(const char* path)
{
  std::string text = path;
  // Stops at one character, so "/" survives the loop and then gives an empty part.
  while (text.size() > 1 && text.back() == '/')
    text.pop_back();
  const size_t slash = text.rfind('/');
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

} // namespace

IAudioPluginPropertyValueFactory* ChooseShellPlugin(void* parentWindow,
                                                    Containers::IConstIterator<IAudioPluginPropertyValueFactory>& plugins,
                                                    const char* kind)
{
  std::vector<std::unique_ptr<IAudioPluginPropertyValueFactory>> factories;
  for (plugins.Start(); !plugins.IsDone(); plugins.Next())
    if (const IAudioPluginPropertyValueFactory* factory = plugins.GetCurrent())
      factories.emplace_back(factory->Clone());
  // No dialog for fewer than two: none gives null, and a single one goes straight to the caller,
  // who owns it.
  if (factories.size() < 2)
    return factories.empty() ? nullptr : factories.front().release();

  IPluginHostDialogs* dialogs = GetPluginHostDialogs();
  if (dialogs == nullptr)
    return nullptr;
  // Kept in step with factories, since the dialog's answer indexes both; a null name therefore
  // becomes an empty entry rather than being left out.
  std::vector<std::string> names;
  for (const auto& factory : factories)
    names.emplace_back(factory->GetName() != nullptr ? factory->GetName() : "");
  const std::string title = std::string(kind != nullptr ? kind : "") + " Plug-In Shell - Select";
  const int chosen = dialogs->RunChoiceDialog(parentWindow, title.c_str(), "Please select the plug-in to insert:", names);
  // A negative or too large answer counts as no choice.
  if (chosen < 0 || chosen >= static_cast<int>(factories.size()))
    return nullptr;
  // The caller owns the released factory; the other clones are freed with the vector.
  return factories[static_cast<size_t>(chosen)].release();
}

void MakePluginLoadErrorMessage(const char* displayName, const char* kind, char* text, int size)
{
  // size must be the positive room of text in bytes; a longer message is cut and still ends in a
  // null.
  std::snprintf(text, static_cast<size_t>(size),
                "Could not load \"%s\"\n\nPlease check that this is a compatible 64-bit Intel %s plug-in.",
                displayName != nullptr ? displayName : "", kind != nullptr ? kind : "");
}

void ShowPluginLoadError(const char* displayName, const char* kind)
{
  IPluginHostDialogs* dialogs = GetPluginHostDialogs();
  if (dialogs == nullptr)
    return;
  char message[1024];
  MakePluginLoadErrorMessage(displayName, kind, message, sizeof(message));
  dialogs->ShowCriticalAlert("Error Loading the Plug-In", message);
}

std::string MakePluginLoadFailureLine(const char* path, const std::string& reason)
{
  return "Error, the plug-in \"" + LastPathPart(path != nullptr ? path : "") + "\" could not be loaded: " + reason;
}

void ReportMissingPlugin(const char* name, const char* pathOrKind)
{
  std::string line = name != nullptr ? name : "";
  if (pathOrKind != nullptr)
  {
    const std::string part = LastPathPart(pathOrKind);
    // "Synth" with "/plugins/Synth.so" gives "Synth (Synth.so)", and with the kind "VST3" gives
    // "Synth (VST3)". Without a name the part stands alone.
    line = line.empty() ? part : line + " (" + part + ")";
  }
  CMissingPluginsReporter::Get().AddEntry(line.c_str());
}

} // namespace Korva::Audio::PluginHost
