#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/CEventProvider.h"

#include <atomic>
#include <cstdint>


namespace Korva::Audio::DSP {
class IConstFilterProductInfo;
} // namespace Korva::Audio::DSP

namespace Korva::Serialization {
class ISerializable;
} // namespace Korva::Serialization

namespace Korva::System {
class IClipboard;
} // namespace Korva::System

namespace Korva::Audio::Plugin {

class IAudioPluginDataPath;
class IEditorPresetsHost;
class IPreset;
class IPresetsManager;

// The objects of the plug-in the preset commands reach; each may be null,
// and a command whose object is missing does nothing.
struct EditorPresetObjects
{
  IPresetsManager* presets = nullptr;
  const IAudioPluginDataPath* paths = nullptr;
  Serialization::ISerializable* state = nullptr;
  const DSP::IConstFilterProductInfo* product = nullptr;
  System::IClipboard* clipboard = nullptr;
  bool canSavePresets = true;
};

// The editor's current preset: its name and paths, whether it was changed
// since it was loaded, and the commands of the preset menus and skin
// actions (load, next, previous, revert, save, save as, user default, copy,
// paste).
//
// Threads: OnParameterEdited may be called on any thread (the audio and
// host threads edit parameters) and costs two atomic operations; every
// other member runs on the GUI thread, where the decision about "modified"
// is taken.
class CEditorPresets
{
public:
  explicit CEditorPresets(IEditorPresetsHost& host);
  CEditorPresets(const CEditorPresets&) = delete;
  CEditorPresets& operator=(const CEditorPresets&) = delete;

  void Connect(const EditorPresetObjects& objects);
  const EditorPresetObjects& GetObjects() const { return m_objects; }

  // The current preset from the presets manager: its name, its path
  // relative to the preset folder holding it, and the file "Save" writes
  // (none for a factory preset).
  void RefreshPresetState();
  const char* GetPresetName() const { return m_presetName.GetString(); }
  const char* GetPresetPath() const { return m_presetPath.GetString(); }
  const char* GetPresetAbsolutePath() const { return m_presetAbsolutePath.GetString(); }
  const char* GetSavePath() const { return m_savePath.GetString(); }
  Core::IEventProvider& GetPresetNameChangedEvent() { return m_presetNameChanged; }
  Core::IEventProvider& GetPresetPathChangedEvent() { return m_presetPathChanged; }

  bool IsModified() const { return m_modified; }
  // The skins' "current_preset.absolute_path" and "current_preset.path":
  // the file becomes the current preset, which counts as modified (and
  // says so). A relative path is looked for in the factory, then the user
  // presets folder. Only files inside those folders are taken: a skin or a
  // script names no file elsewhere for a later save to write.
  void SetPresetAbsolutePath(const char* path);
  void SetPresetPath(const char* path);
  // Raises the modified-changed event when the flag changes.
  void SetModified(bool modified);
  Core::IEventProvider& GetModifiedChangedEvent() { return m_modifiedChanged; }
  bool IsLoadingPreset() const { return m_loadingPreset; }

  // Any thread.
  void OnParameterEdited();
  // A user gesture in the skin begins and ends; isRestoring tells whether
  // the history is applying an undo or redo.
  void OnGestureBegin();
  void OnGestureEnd(bool isRestoring);
  // The 100 ms poll: parameter changes inside a gesture mark the preset.
  void PollModifications(bool isCapturing, bool isRestoring);

  bool LoadPresetFile(const char* path, const char* context);
  void LoadPresetWithDialog();
  void LoadPreset(IPreset* preset);
  void NextPreset();
  void PreviousPreset();
  void RevertPreset();
  void SaveCurrentPreset();
  void SavePresetAs();
  void SaveAsUserDefault();
  void ClearUserDefault();
  void CopyPreset();
  void PastePreset();
  bool CanPastePreset() const;

  bool IsSaveEnabled() const;
  bool IsSaveAsEnabled() const { return m_objects.presets != nullptr && m_objects.canSavePresets; }
  bool IsRevertEnabled() const;

  // "Preset_" and the plug-in's identifier (or maker and short name).
  Core::CCharString MakePresetClipboardType() const;

private:
  // Runs load inside the preset gesture, with "modified" cleared when the
  // load reports success.
  template <class Load>
  bool RunLoad(Load load);
  bool SaveTo(const char* path);
  void MarkModifiedIfEdited(bool edited, bool isRestoring);

  IEditorPresetsHost& m_host;
  EditorPresetObjects m_objects;
  Core::CCharString m_presetName;
  Core::CCharString m_savePath;
  Core::CCharString m_presetAbsolutePath;
  Core::CCharString m_presetPath;
  Core::CEventProvider m_presetNameChanged;
  Core::CEventProvider m_presetPathChanged;
  Core::CEventProvider m_modifiedChanged;
  bool m_modified = false;
  bool m_loadingPreset = false;
  // Written on any thread by OnParameterEdited, read and cleared on the GUI
  // thread.
  std::atomic<uint32_t> m_changeCounter{0};
  std::atomic<bool> m_skinDirty{false};
};

} // namespace Korva::Audio::Plugin
