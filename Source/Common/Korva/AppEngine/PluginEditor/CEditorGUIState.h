#pragma once

#include "Korva/AppEngine/PluginEditor/SkinPathCodec.h"
#include "Korva/Core/Text/CCharString.h"

#include <optional>
#include <string>

namespace Korva::AppEngine {
class CModelState;
} // namespace Korva::AppEngine

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::Serialization {
class IReadDataStream;
class IWriteDataStream;
} // namespace Korva::Serialization

namespace Korva::Audio::Plugin {

class IAudioPluginDefaultSettings;

// What a read of the "GUI" object changed.
struct GUIStateChanges
{
  // The skin must be loaded again (another file, the global skin switched,
  // another actual zoom): only ever true when the editor has a view.
  bool reloadSkin = false;
  bool zoomChanged = false;
  bool followHostZoomChanged = false;
  bool modifiedChanged = false;
  // A "skinFile" the read refused (outside the skin folders): the skin in
  // use was kept.
  bool skinFileRefused = false;
};

// The values of one "GUI" object as read, before they are applied: what a
// host thread reads and hands to the GUI thread. Absent keys stay empty.
struct GUIStateRecord
{
  std::optional<int> version;
  std::optional<bool> useDefault;
  std::optional<std::string> skinFile;
  std::optional<double> skinZoom;
  std::optional<bool> followHostZoom;
  std::optional<bool> changedSincePresetLoaded;
  // How the stream was: only changes (undo data), and for what.
  bool incremental = false;
  bool presetContext = false;
  bool initContext = false;

  static GUIStateRecord Read(const Serialization::IReadDataStream& stream);
};

// The editor's own values in the plug-in state, under "GUI": which skin the
// preset uses, the zoom, whether the zoom follows the host and whether the
// preset was changed since it was loaded, with the kept state of the skin's
// model under "skin". One thread at a time (the editor's lock).
//
// Form, in order: "version" (1), "useDefault", "skinFile" (only without the
// global skin, or while it stands in for a missing skin), "skinZoom" and "followHostZoom" (not in presets; the second
// not when the host zoom always applies), "changedSincePresetLoaded",
// "skin" (CSkinStateSerializer).
class CEditorGUIState
{
public:
  static constexpr int kVersion = 1;
  // The zoom a state may set, as the skin's zoom control allows it: a
  // factor from outside data beyond these would size the skin's pixels
  // by it.
  static constexpr double kMinZoom = 0.7;
  static constexpr double kMaxZoom = 2.0;

  bool useGlobalSkin = true;
  // Absolute and normalised.
  Core::CCharString skinFile;
  // The skin a state named that is not on this machine (a preset made on
  // another one): the global skin is shown in its place, and the state
  // written still names this one, so that saving the preset here loses
  // nothing it said. Empty otherwise; a new choice of skin forgets it.
  Core::CCharString missingSkinFile;
  // 1.0 is 100 %.
  double skinZoom = 1.0;
  bool followHostZoom = true;
  double hostZoom = 1.0;
  bool alwaysApplyHostZoom = false;
  bool modified = false;

  // skinZoom, times the host's factor when it applies.
  double GetActualZoom() const;

  bool Write(Serialization::IWriteDataStream& stream, const SkinPathFolders& folders,
             AppEngine::CModelState& skinState) const;

  // Reads the values of the "GUI" object (not "skin"). globals (may be null)
  // give the global skin when "useDefault" is set; hasView tells whether a
  // changed skin or zoom asks for a reload. A refused skin path is reported
  // to log (may be null).
  GUIStateChanges ReadValues(const Serialization::IReadDataStream& stream, const SkinPathFolders& folders,
                             const IAudioPluginDefaultSettings* globals, bool hasView, Core::IMessageLog* log);
  // The same for values read earlier (on another thread, say).
  GUIStateChanges Apply(const GUIStateRecord& record, const SkinPathFolders& folders,
                        const IAudioPluginDefaultSettings* globals, bool hasView, Core::IMessageLog* log);

  // The global skin of globals, or their default skin when that file is
  // missing.
  static Core::CCharString GetEffectiveGlobalSkin(const IAudioPluginDefaultSettings& globals);

private:
  void ApplySkinFile(const GUIStateRecord& record, const SkinPathFolders& folders, Core::IMessageLog* log,
                     GUIStateChanges& changes);
  void ApplyZoom(const GUIStateRecord& record, GUIStateChanges& changes);
};

} // namespace Korva::Audio::Plugin
