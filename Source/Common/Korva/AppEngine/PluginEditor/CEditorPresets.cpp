/*
 * Carries out the editor's preset commands and keeps the current preset's paths, name and modified
 * flag. Loads run through RunLoad, which keeps the parameter changes they cause from counting as
 * user edits. User edits only leave marks in two atomics, which the end of a gesture or a poll
 * turns into the modified flag. The paths come from the presets manager through
 * RefreshPresetState, and they decide whether Save and Revert are possible. Connect supplies the
 * objects; commands that find one they need missing do nothing.
 */
#include "Korva/AppEngine/PluginEditor/CEditorPresets.h"

#include "Korva/AppEngine/PluginEditor/IEditorPresetsHost.h"
#include "Korva/AppEngine/PluginEditor/SkinPathCodec.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/Plugin/State/ApplicativeContext.h"
#include "Korva/Audio/Plugin/Settings/IAudioPluginDataPath.h"
#include "Korva/Audio/Plugin/State/IPreset.h"
#include "Korva/Audio/Plugin/State/IPresetsManager.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Serialization/History/CObjectClipboard.h"
#include "Korva/Serialization/Serializers/ISerializable.h"
#include "Korva/System/Clipboard/CClipboard.h"
#include "Korva/System/Files/FileSystem.h"
#include "Korva/System/Files/PathUtilities.h"
#include "Platform/NativeGUI/INativeGUI.h"

#include <memory>
#include <string>

namespace Korva::Audio::Plugin {
namespace {

constexpr const char kLoadErrorTitle[] = "Load Preset Error";
constexpr const char kSaveErrorTitle[] = "Save Preset Error";
constexpr const char kPresetFileName[] = "Preset File";

Core::CCharString TakeText(char* text)
{
  // Takes ownership of a new[] string, as the manager's getters return it, and frees it on return.
  std::unique_ptr<char[]> owned(text);
  return Core::CCharString(owned.get());
}

bool IsSet(const char* text)
{
  return text != nullptr && text[0] != '\0';
}

// What failed, with the file and the reason when they are known: the user
// must be able to tell a full disk from a folder that refuses writes.
std::string Failure(const char* what, const char* path, const Core::CCharString& reason)
{
  // With path "/p/a" and reason "disk full" the text ends in: "/p/a": disk full. With neither, it
  // is just what and a full stop.
  std::string text = what;
  if (IsSet(path))
    text += std::string(" \"") + path + "\"";
  if (!reason.IsEmpty())
    text += std::string(": ") + reason.GetString();
  return text + ".";
}

// The general clipboard is shared with other programs (another instance of
// the plug-in in another host, say): a copy is offered to them, and their
// latest copy comes in before it is read. A private clipboard is only ours.
bool IsGeneralClipboard(const System::IClipboard* clipboard)
{
  // Compares addresses: only the one shared instance counts as general.
  return clipboard == &System::CClipboard::GetInstance();
}

// The preset's own context for the clipboard's documents: a preset copy is
// written as a preset file would be.
class CPresetClipboardContext
{
public:
  CPresetClipboardContext() { m_attributes.SetValue(kApplicativeContextKey, kPresetContext); }
  // The cast comes before the change to void because readers cast back to IConstNamedAttributes;
  // the address of the whole object could differ from that of this base.
  const void* Get() const { return static_cast<const Containers::IConstNamedAttributes*>(&m_attributes); }

private:
  Containers::CNamedAttributes m_attributes;
};

// The file a dialog proposes: the file "Save" writes, else name in the user
// presets folder.
Core::CCharString ProposedFile(const char* savePath, const IAudioPluginDataPath* paths, const char* name)
{
  // For a factory preset the save path is empty, so the proposal falls in the user presets folder
  // instead of the factory one.
  if (IsSet(savePath) || paths == nullptr)
    return Core::CCharString(savePath);
  Core::CCharString proposed(paths->GetUserPresetsFolder());
  System::AppendPathElement(proposed, name);
  return proposed;
}

} // namespace

CEditorPresets::CEditorPresets(IEditorPresetsHost& host) : m_host(host) {}

void CEditorPresets::Connect(const EditorPresetObjects& objects)
{
  // Copies the pointers only, so the objects must outlive their use here. The refresh may notify
  // listeners before Connect returns.
  m_objects = objects;
  RefreshPresetState();
}

void CEditorPresets::RefreshPresetState()
{
  IPresetsManager* presets = m_objects.presets;
  if (presets == nullptr)
    return;
  // Cleared first, so that without a current preset Save stays disabled.
  m_savePath.SetString("");
  m_presetPath.SetString("");
  m_presetAbsolutePath = TakeText(presets->GetCurrentPresetPath());
  if (!m_presetAbsolutePath.IsEmpty())
  {
    m_presetPath = m_presetAbsolutePath;
    m_savePath = m_presetAbsolutePath;
    const IAudioPluginDataPath* paths = m_objects.paths;
    if (paths != nullptr)
    {
      // MakeRelativePath shortens m_presetPath in place. With factory folder "/F",
      // "/F/Bass/a.preset" becomes "Bass/a.preset" and the save path is emptied, so Save cannot
      // overwrite a factory preset. A preset of the user folder is shortened too but keeps its
      // absolute save path.
      if (System::MakeRelativePath(m_presetPath, paths->GetFactoryPresetsFolder()))
        m_savePath.SetString("");
      else
        System::MakeRelativePath(m_presetPath, paths->GetUserPresetsFolder());
    }
  }
  const Core::CCharString name = TakeText(presets->GetCurrentPresetName());
  const bool nameChanged = name != m_presetName;
  m_presetName = name;
  // Both events come after all fields are set, so listeners read a consistent state. The name
  // event fires only on a change, the path event on every refresh.
  if (nameChanged)
    m_presetNameChanged.Notify();
  m_presetPathChanged.Notify();
}

void CEditorPresets::SetPresetAbsolutePath(const char* path)
{
  IPresetsManager* presets = m_objects.presets;
  const IAudioPluginDataPath* paths = m_objects.paths;
  if (presets == nullptr || path == nullptr)
    return;
  // Normalised before the folder test, so that the path tested is the very one handed to the
  // manager.
  Core::CCharString normalized(path);
  System::NormalizePath(normalized);
  const bool inside = paths != nullptr && (IsInsideFolder(normalized, paths->GetFactoryPresetsFolder()) ||
                                           IsInsideFolder(normalized, paths->GetUserPresetsFolder()));
  if (!inside)
  {
    m_host.ShowError((std::string("Not a preset of the preset folders: ") + normalized.GetString()).c_str(), "Error");
    return;
  }
  // This method names the file without loading it, so the state need not match its contents and
  // counts as modified. That also lets the user revert to the file.
  presets->SetCurrentPresetPath(normalized.GetString());
  RefreshPresetState();
  SetModified(true);
}

void CEditorPresets::SetPresetPath(const char* path)
{
  const IAudioPluginDataPath* paths = m_objects.paths;
  if (path == nullptr || paths == nullptr)
    return;
  Core::CCharString normalized(path);
  System::NormalizePath(normalized);
  // The factory folder is tried first: if both folders hold "Bass/a.preset", the factory one is
  // taken.
  for (const char* folder : {paths->GetFactoryPresetsFolder(), paths->GetUserPresetsFolder()})
  {
    if (folder == nullptr || folder[0] == '\0')
      continue;
    std::string candidate = folder;
    if (candidate.back() != '/')
      candidate += '/';
    candidate += normalized.GetString();
    if (System::FileExists(candidate.c_str()))
    {
      SetPresetAbsolutePath(candidate.c_str());
      return;
    }
  }
  // Reached by an absolute path too, since putting a folder before it normally names no file;
  // SetPresetAbsolutePath then decides whether to accept it.
  SetPresetAbsolutePath(normalized.GetString());
}

void CEditorPresets::SetModified(bool modified)
{
  // Listeners hear of changes only, so callers may set the same value repeatedly.
  if (modified == m_modified)
    return;
  m_modified = modified;
  m_modifiedChanged.Notify();
}

void CEditorPresets::OnParameterEdited()
{
  // Leaves one mark for the gesture in progress and one for the next poll. Relaxed order is
  // enough, as neither mark announces other data. No event is fired here.
  m_changeCounter.fetch_add(1, std::memory_order_relaxed);
  m_skinDirty.store(true, std::memory_order_relaxed);
}

void CEditorPresets::OnGestureBegin()
{
  // Edits from before the gesture must not count towards it.
  m_changeCounter.store(0, std::memory_order_relaxed);
}

void CEditorPresets::OnGestureEnd(bool isRestoring)
{
  // Reads and clears in one step, so an edit arriving meanwhile is either counted now or kept.
  // After three edits the exchange gives 3 and the preset becomes modified.
  MarkModifiedIfEdited(m_changeCounter.exchange(0, std::memory_order_relaxed) != 0, isRestoring);
}

void CEditorPresets::PollModifications(bool isCapturing, bool isRestoring)
{
  // Cleared even when not capturing, so an edit made outside a capture does not mark the preset at
  // a later poll.
  const bool dirty = m_skinDirty.exchange(false, std::memory_order_relaxed);
  MarkModifiedIfEdited(dirty && isCapturing, isRestoring);
}

void CEditorPresets::MarkModifiedIfEdited(bool edited, bool isRestoring)
{
  // Loads and restores change parameters as well, but are not edits by the user.
  if (edited && !m_loadingPreset && !isRestoring)
    SetModified(true);
}

template <class Load>
bool CEditorPresets::RunLoad(Load load)
{
  // Set before the gesture begins and cleared after it ends, so that a notification from either
  // end cannot mark the preset modified.
  m_loadingPreset = true;
  m_host.BeginPresetGesture();
  const bool loaded = load();
  OnParameterEdited();
  m_host.OnPresetStateChanged();
  // Drops the edits counted during the load, including the one reported just above, before the
  // gesture ends and the count is looked at.
  m_changeCounter.store(0, std::memory_order_relaxed);
  m_host.EndPresetGesture();
  m_loadingPreset = false;
  // A failed load left the state as it was, changes included.
  if (loaded)
    SetModified(false);
  return loaded;
}

bool CEditorPresets::LoadPresetFile(const char* path, const char* context)
{
  IPresetsManager* presets = m_objects.presets;
  if (presets == nullptr || !IsSet(path))
    return false;
  // The result is only returned; telling the user about a failure is left to the caller.
  return RunLoad([&] { return presets->LoadPreset(path, context); });
}

void CEditorPresets::LoadPresetWithDialog()
{
  if (m_objects.presets == nullptr)
    return;
  const Core::CCharString proposed = ProposedFile(GetSavePath(), m_objects.paths, kPresetFileName);
  Core::CCharString chosen;
  // Cancelling the dialog is no error and changes nothing.
  if (!m_host.ChoosePresetFile(false, "Load Preset", proposed.GetString(), chosen))
    return;
  if (!LoadPresetFile(chosen.GetString(), nullptr))
    m_host.ShowError(
        Failure("Could not load preset file", chosen.GetString(), m_objects.presets->GetLastLoadError()).c_str(),
        kLoadErrorTitle);
}

void CEditorPresets::LoadPreset(IPreset* preset)
{
  if (preset == nullptr)
    return;
  // A preset of the menu that cannot be read (one made elsewhere, in an
  // encoding not read, say) must not fail unseen; the state stays as it was.
  if (!RunLoad([&] { return preset->Load(); }))
    m_host.ShowError(Failure("Could not load preset", preset->GetName(),
                             m_objects.presets != nullptr ? m_objects.presets->GetLastLoadError() : Core::CCharString())
                         .c_str(),
                     kLoadErrorTitle);
}

void CEditorPresets::NextPreset()
{
  IPresetsManager* presets = m_objects.presets;
  if (presets != nullptr)
    RunLoad([&] {
      presets->LoadNextPreset();
      return true;
    });
}

void CEditorPresets::PreviousPreset()
{
  IPresetsManager* presets = m_objects.presets;
  if (presets != nullptr)
    RunLoad([&] {
      presets->LoadPreviousPreset();
      return true;
    });
}

void CEditorPresets::RevertPreset()
{
  // Uses the absolute path, since m_presetPath may be relative to a preset folder. Factory presets
  // can thus be reverted although they have no save path.
  if (!m_presetAbsolutePath.IsEmpty())
    LoadPresetFile(m_presetAbsolutePath.GetString(), nullptr);
}

// Uses the manager without a null test, so callers must first check IsSaveEnabled or
// IsSaveAsEnabled.
bool CEditorPresets::SaveTo(const char* path)
{
  // A failed save left the file saved before as it was.
  if (!m_objects.presets->SavePreset(path, nullptr))
  {
    m_host.ShowError(Failure("Could not save preset file", path, m_objects.presets->GetLastSaveError()).c_str(),
                     kSaveErrorTitle);
    return false;
  }
  SetModified(false);
  return true;
}

void CEditorPresets::SaveCurrentPreset()
{
  if (IsSaveEnabled())
    SaveTo(m_savePath.GetString());
}

void CEditorPresets::SavePresetAs()
{
  if (!IsSaveAsEnabled())
    return;
  const Core::CCharString proposed = ProposedFile(GetSavePath(), m_objects.paths, GetPresetName());
  Core::CCharString chosen;
  if (!m_host.ChoosePresetFile(true, "Save Preset As", proposed.GetString(), chosen))
    return;
  // "Lead" is saved as "Lead.preset"; a name that already has an extension keeps it.
  const std::unique_ptr<char[]> extension(System::GetExtension(chosen));
  if (!IsSet(extension.get()))
    chosen.Append(".preset");
  SaveTo(chosen.GetString());
  m_host.RequestHistoryStep();
}

void CEditorPresets::SaveAsUserDefault()
{
  if (!IsSaveAsEnabled())
    return;
  if (m_objects.presets->SaveDefaultPreset())
    SetModified(false);
  else
    m_host.ShowError(
        Failure("Could not save the user default preset", nullptr, m_objects.presets->GetLastSaveError()).c_str(),
        kSaveErrorTitle);
  m_host.RequestHistoryStep();
}

void CEditorPresets::ClearUserDefault()
{
  if (m_objects.presets != nullptr)
    m_objects.presets->DeleteDefaultPreset();
}

// Copy, paste and CanPastePreset must all build the same type, or a copy would not be found again.
// A plug-in key "K" gives "Preset_K"; without paths, maker "M" and short name "S" give
// "Preset_M_S_". The type thus separates the presets of different products.
Core::CCharString CEditorPresets::MakePresetClipboardType() const
{
  Core::CCharString type("Preset_");
  if (m_objects.paths != nullptr)
    type.Append(m_objects.paths->GetPluginKey());
  else if (m_objects.product != nullptr)
  {
    type.Append(m_objects.product->GetMaker());
    type.Append("_");
    type.Append(m_objects.product->GetShortName());
    type.Append("_");
  }
  return type;
}

void CEditorPresets::CopyPreset()
{
  if (m_objects.state == nullptr || m_objects.clipboard == nullptr)
    return;
  // Declared before the clipboard object that is given its pointer, so it is destroyed after it.
  const CPresetClipboardContext context;
  Serialization::CObjectClipboard clipboard(*m_objects.clipboard);
  clipboard.SetContext(context.Get());
  const Core::CCharString type = MakePresetClipboardType();
  clipboard.Clear();
  const Serialization::ISerialize& state = *m_objects.state;
  if (!clipboard.Copy(state, nullptr, type.GetString()))
  {
    m_host.ShowError("Failed to copy preset to clipboard.", "Copy Preset Error");
    return;
  }
  // Only after a successful copy, so other programs are not offered the clipboard that was just
  // cleared.
  if (IsGeneralClipboard(m_objects.clipboard))
    Platform::NativeGUI::GetNativeGUI().ExportClipboard();
}

void CEditorPresets::PastePreset()
{
  if (m_objects.state == nullptr || m_objects.clipboard == nullptr)
    return;
  const CPresetClipboardContext context;
  Serialization::CObjectClipboard clipboard(*m_objects.clipboard);
  clipboard.SetContext(context.Get());
  const Core::CCharString type = MakePresetClipboardType();
  // Must come before Paste, which would otherwise read an older copy than the latest one made in
  // another program.
  if (IsGeneralClipboard(m_objects.clipboard))
    Platform::NativeGUI::GetNativeGUI().ImportClipboard();
  Serialization::IDeSerialize& state = *m_objects.state;
  if (!clipboard.Paste(state, nullptr, type.GetString()))
    m_host.ShowError("Could not paste preset from clipboard.", "Paste Preset Error");
  m_host.RequestHistoryStep();
}

bool CEditorPresets::CanPastePreset() const
{
  if (m_objects.state == nullptr || m_objects.clipboard == nullptr)
    return false;
  // Though const, this brings outside data into the shared clipboard, so that the answer holds for
  // what PastePreset would read.
  if (IsGeneralClipboard(m_objects.clipboard))
    Platform::NativeGUI::GetNativeGUI().ImportClipboard();
  Serialization::CObjectClipboard clipboard(*m_objects.clipboard);
  return clipboard.CanPaste(nullptr, MakePresetClipboardType().GetString());
}

bool CEditorPresets::IsSaveEnabled() const
{
  // The save path is empty for factory presets and for a state without a preset file; both leave
  // only Save As.
  return IsSaveAsEnabled() && !m_savePath.IsEmpty();
}

bool CEditorPresets::IsRevertEnabled() const
{
  // The file test comes last, so the disk is asked only for a modified preset that has a path.
  return !m_presetAbsolutePath.IsEmpty() && m_modified && System::FileExists(m_presetAbsolutePath.GetString());
}

} // namespace Korva::Audio::Plugin
