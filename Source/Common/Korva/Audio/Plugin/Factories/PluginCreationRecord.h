#pragma once

#include <cstdint>

namespace Korva::Audio::DSP {
class IFilter;
class IConstFilterProductInfo;
} // namespace Korva::Audio::DSP

namespace Korva::AppEngine {
class CSkinModelFactory;
} // namespace Korva::AppEngine

namespace Korva::Audio::Plugin {

class IPackageInfo;
class ICustomPluginGUI;
class IAudioPluginCallbacks;
class IAudioEngineControl;
class ITransportControlSettings;

// Internals features switched by the plug-in's factory. The defaults are
// those of ResetPluginCreationRecord; the product's own factories turn on
// CPU metering, flags C and F, both main-thread options and the selectable
// I/O configuration.
struct PluginOptions
{
  // SavePreset writes the plug-in state into the file; off writes an empty document.
  bool storeStateInPresets = true;
  // Undo steps kept: 0 none, -1 unlimited; the oldest step goes beyond it.
  int32_t undoDepth = 128;
  // Carried to the editor's connection record.
  bool flagA = true;
  // How a stored relative preset path is resolved on reading: 0 as stored,
  // otherwise also under "Factory Presets"; 2 is decided at construction.
  int32_t presetPathRule = 2;
  bool cpuMetering = false;
  // Carried to the editor's connection record.
  bool flagB = true;
  bool flagC = false;
  bool flagD = true;
  bool flagE = false;
  bool flagF = false;
  // Custom-property input values are released on the main thread.
  bool mainThreadValueRelease = false;
  // Program-change, bank and preset-step requests are served on the main thread.
  bool mainThreadPresetRequests = false;
  // The selected I/O configuration is used at preparation and saved in the state.
  bool selectableIOConfiguration = false;
  // Handed to the plug-in's connection record when the plug-in object attaches.
  IAudioPluginCallbacks* callbacks = nullptr;
};

// What every plug-in's internals are built from. A plain value filled on the
// caller's stack; the internals take over the core and the editor.
struct PluginCreationRecord
{
  // Called by the model loaders with the skin model factory and the model
  // file's path before the file is parsed, so that a product can add its own
  // element types.
  using Hook = void (*)(AppEngine::CSkinModelFactory* factory, const char* path);

  DSP::IFilter* core = nullptr;
  ICustomPluginGUI* editor = nullptr;
  // The host's audio engine, set only by the standalone program.
  IAudioEngineControl* engine = nullptr;
  // The MIDI controls of that engine's transport, whose setups the editor
  // offers to skins; set only by the standalone program.
  ITransportControlSettings* transportControlSettings = nullptr;
  // Used when the settings file has no "outputRefreshRate".
  double defaultRefreshRate = 50.0;
  // When given, reported instead of the core's.
  const DSP::IConstFilterProductInfo* productInfo = nullptr;
  // Names the configuration and the folders.
  const IPackageInfo* packageInfo = nullptr;
  PluginOptions options;
  Hook hook = nullptr;
};

// Writes the defaults into every field of record.
void ResetPluginCreationRecord(PluginCreationRecord& record);

// The options the product's own factories use.
PluginOptions GetProductPluginOptions();

} // namespace Korva::Audio::Plugin
