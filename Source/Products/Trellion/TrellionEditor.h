#pragma once

namespace Korva::AppEngine {
class ICustomWidgetFactory;
} // namespace Korva::AppEngine

namespace Korva::Audio::Plugin {
class ICustomPluginGUI;
class IEditorSkinHost;
} // namespace Korva::Audio::Plugin

#include <memory>
#include <string>

namespace PluginsFilters {
enum class EDeliverable;
} // namespace PluginsFilters

namespace PluginsFilters::TrellionDefinition {

// The element name under which the product's skins place the editor of a
// hosted plug-in.
inline constexpr const char* kPluginEditorWidgetName = "PLUGIN_EDITOR_WIDGET";

// The product's editor: the skin editor of the plug-in framework, with the
// skin vocabulary of the product's skins registered in it: the hosting
// actions of the grid's cells ("load_plugin_action" ...), bound to the
// editor's skin capture so that a cell's changes are one undo step, and
// pluginEditorWidgets (when not null; not owned, it must outlive the
// editor) under kPluginEditorWidgetName. The caller owns the editor. It is
// made whether or not a default skin file exists: without one the editor
// reports the missing skin when it opens. The skins learn the
// deliverable's input channel count as "TRELLION_INPUTS" (the output meters
// follow the input meters), and the plug-in scan's output folder as
// "TRELLION_SCAN_FOLDER" with the folder of its records as
// "TRELLION_SCAN_RECORDS" (both empty where no scan is offered), and the
// audio files a cell takes when dropped on it as "TRELLION_AUDIO_FILE_TYPES".
// Main thread.
Korva::Audio::Plugin::ICustomPluginGUI* CreateEditor(const Korva::AppEngine::ICustomWidgetFactory* pluginEditorWidgets,
                                                     EDeliverable deliverable);
// The same over the skin host given (the skin widget's in the product).
Korva::Audio::Plugin::ICustomPluginGUI*
CreateEditorOver(std::unique_ptr<Korva::Audio::Plugin::IEditorSkinHost> host,
                 const Korva::AppEngine::ICustomWidgetFactory* pluginEditorWidgets, EDeliverable deliverable);
// The input channels of the deliverable's core.
int GetInputChannelsCount(EDeliverable deliverable);
// The audio files a cell plays, as a drop target's file types: "*." and
// the extension of each of the cells' audio file loaders, in small and in
// capital letters (recorders name their takes "ZOOM0001.WAV"), joined by ','.
std::string GetCellAudioFileTypes();
// Where the deliverable's "Scan Plug-Ins..." keeps what it found: for the
// standalone program "$XDG_CACHE_HOME/<vendor>/Trellion/Plug-In Scan" (the
// records can always be made again); empty for the plug-ins, which start
// no scanner inside a host's process, and when the user has no home.
std::string GetPluginScanFolder(EDeliverable deliverable);

// The one process-wide factory of plug-in editor widgets, built on first
// use and never destroyed.
const Korva::AppEngine::ICustomWidgetFactory* GetPluginEditorWidgetFactory();

} // namespace PluginsFilters::TrellionDefinition
