/*
 * Saves and restores the editor's skin choice, zoom and modified flag. Reading has two steps:
 * GUIStateRecord::Read copies the keys out of the stream without touching the editor, then Apply
 * changes the state and reports what differs. Apply works in a fixed order, because the skin file
 * depends on the new global-skin choice and the reload test compares the end result with values
 * taken at the start.
 */
#include "Korva/AppEngine/PluginEditor/CEditorGUIState.h"

#include "Korva/AppEngine/PluginEditor/CSkinStateSerializer.h"
#include "Korva/Audio/Plugin/State/ApplicativeContext.h"
#include "Korva/Audio/Plugin/Settings/IAudioPluginDefaultSettings.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "Korva/System/Files/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace Korva::Audio::Plugin {
namespace {

// The cast holds only if the stream's context was set from a pointer to this very interface, since
// a void pointer carries no type to check.
const Containers::IConstNamedAttributes* ContextOf(const void* context)
{
  return static_cast<const Containers::IConstNamedAttributes*>(context);
}

// Two zoom factors differ as the skin sees them, in percent; a NaN always
// differs.
bool ZoomDiffers(double a, double b)
{
  return !(a * 100.0 == b * 100.0);
}

Core::CCharString TakeText(char* text)
{
  // Takes ownership of a new[] string and frees it on return.
  std::unique_ptr<char[]> owned(text);
  return Core::CCharString(owned.get());
}

} // namespace

double CEditorGUIState::GetActualZoom() const
{
  // The limits kMinZoom and kMaxZoom bind skinZoom alone, not this product: 1.5 with a host zoom
  // of 2.0 gives 3.0.
  return (followHostZoom || alwaysApplyHostZoom) ? skinZoom * hostZoom : skinZoom;
}

Core::CCharString CEditorGUIState::GetEffectiveGlobalSkin(const IAudioPluginDefaultSettings& globals)
{
  char* text = nullptr;
  globals.GetSkinFile(text);
  Core::CCharString skin = TakeText(text);
  if (skin.IsEmpty() || !System::FileExists(skin.GetString()))
  {
    // The first text is already freed, so the pointer is reset before it is used again. The
    // default skin is returned without testing that its file exists.
    text = nullptr;
    globals.GetDefaultSkinFile(text);
    skin = TakeText(text);
  }
  return skin;
}

bool CEditorGUIState::Write(Serialization::IWriteDataStream& stream, const SkinPathFolders& folders,
                            AppEngine::CModelState& skinState) const
{
  // Each write stands left of "&& written", so the later keys are still written after one fails,
  // while the result stays false.
  bool written = stream.WriteInt("version", kVersion);
  // A missing skin stays the state's choice: the global skin only stands in.
  const bool standsIn = useGlobalSkin && !missingSkinFile.IsEmpty();
  // With the global skin standing in for a missing "a", this writes false and "skinFile" names
  // "a", as if the state still used it.
  written = stream.WriteBool("useDefault", useGlobalSkin && !standsIn) && written;
  if (!useGlobalSkin || standsIn)
  {
    const Core::CCharString& named = standsIn ? missingSkinFile : skinFile;
    written = stream.WriteString("skinFile", EncodeSkinPath(named.GetString(), folders).GetString()) && written;
  }
  // A preset carries no zoom, and Apply ignores one found in a preset, so loading presets leaves
  // the user's zoom alone.
  if (!IsPresetContext(ContextOf(stream.GetContext())))
  {
    written = stream.WriteDouble("skinZoom", skinZoom) && written;
    if (!alwaysApplyHostZoom)
      written = stream.WriteBool("followHostZoom", followHostZoom) && written;
  }
  written = stream.WriteBool("changedSincePresetLoaded", modified) && written;
  written = stream.WriteObject("skin", CSkinStateSerializer(skinState)) && written;
  return written;
}

GUIStateRecord GUIStateRecord::Read(const Serialization::IReadDataStream& stream)
{
  GUIStateRecord record;
  record.incremental = stream.IsIncremental();
  record.presetContext = IsPresetContext(ContextOf(stream.GetContext()));
  record.initContext = IsInitContext(ContextOf(stream.GetContext()));
  int version = 0;
  if (stream.ReadInt("version", version))
    record.version = version;
  // Shared by several keys, so it is looked at only after a read that succeeded.
  bool flag = false;
  if (stream.ReadBool("useDefault", flag))
    record.useDefault = flag;
  char* text = nullptr;
  if (stream.ReadString("skinFile", text))
    record.skinFile = TakeText(text).GetString();
  double zoom = 0.0;
  if (stream.ReadDouble("skinZoom", zoom))
    record.skinZoom = zoom;
  if (stream.ReadBool("followHostZoom", flag))
    record.followHostZoom = flag;
  if (stream.ReadBool("changedSincePresetLoaded", flag))
    record.changedSincePresetLoaded = flag;
  return record;
}

GUIStateChanges CEditorGUIState::ReadValues(const Serialization::IReadDataStream& stream,
                                            const SkinPathFolders& folders,
                                            const IAudioPluginDefaultSettings* globals, bool hasView,
                                            Core::IMessageLog* log)
{
  return Apply(GUIStateRecord::Read(stream), folders, globals, hasView, log);
}

GUIStateChanges CEditorGUIState::Apply(const GUIStateRecord& record, const SkinPathFolders& folders,
                                       const IAudioPluginDefaultSettings* globals, bool hasView,
                                       Core::IMessageLog* log)
{
  GUIStateChanges changes;
  // Taken before anything changes, for the rollback and the reload test below.
  const Core::CCharString oldSkinFile = skinFile;
  const bool oldUseGlobalSkin = useGlobalSkin;
  const double oldActualZoom = GetActualZoom();

  if (record.useDefault)
  {
    useGlobalSkin = *record.useDefault;
    missingSkinFile.Clear();
  }
  // A full state without "useDefault" has its skin file ignored, but undo data may hold a changed
  // "skinFile" alone.
  if (record.useDefault || record.incremental)
    ApplySkinFile(record, folders, log, changes);
  // If the global skin was in use and the record chose a refused file, useGlobalSkin returns to
  // true and the global skin is looked up again below.
  if (changes.skinFileRefused)
    useGlobalSkin = oldUseGlobalSkin;
  if (!record.presetContext)
    ApplyZoom(record, changes);
  if (useGlobalSkin && globals != nullptr)
    skinFile = GetEffectiveGlobalSkin(*globals);

  // States from before the flag was saved (version 0) leave it alone.
  if ((record.version.value_or(0) > 0 || record.incremental) && record.changedSincePresetLoaded)
  {
    changes.modifiedChanged = *record.changedSincePresetLoaded != modified;
    modified = *record.changedSincePresetLoaded;
  }

  // Zooms are compared as shown: switching followHostZoom at a host zoom of 1.0 sets
  // followHostZoomChanged but asks for no reload.
  if (hasView)
    changes.reloadSkin = useGlobalSkin != oldUseGlobalSkin || skinFile != oldSkinFile ||
                         ZoomDiffers(oldActualZoom, GetActualZoom());
  return changes;
}

void CEditorGUIState::ApplySkinFile(const GUIStateRecord& record, const SkinPathFolders& folders,
                                    Core::IMessageLog* log, GUIStateChanges& changes)
{
  if (useGlobalSkin || !record.skinFile)
    return;
  Core::CCharString decoded;
  if (DecodeSkinPath(record.skinFile->c_str(), folders, decoded))
  {
    skinFile = decoded;
    return;
  }
  // The skin in use stays, with the choice that came with it.
  changes.skinFileRefused = true;
  if (log != nullptr)
  {
    const std::string message = "Skin file ignored (outside the skin folders): " + *record.skinFile;
    log->AddMessage(Core::IMessageLog::kError, message.c_str(), 0);
  }
}

void CEditorGUIState::ApplyZoom(const GUIStateRecord& record, GUIStateChanges& changes)
{
  const double oldZoom = skinZoom;
  const bool oldFollow = followHostZoom;
  // A zoom of 5.0 becomes 2.0 and 0.1 becomes 0.7. NaN and infinity leave the old zoom, tested
  // first because std::clamp does not bound a NaN.
  if (record.skinZoom && std::isfinite(*record.skinZoom))
    skinZoom = std::clamp(*record.skinZoom, kMinZoom, kMaxZoom);
  if (!alwaysApplyHostZoom)
  {
    // Without the key, undo data changes nothing, as a missing key there means "unchanged".
    if (record.followHostZoom)
      followHostZoom = *record.followHostZoom;
    else if (!record.incremental)
      followHostZoom = record.initContext; // states from before the key do not follow; an "Init" state does
  }
  changes.zoomChanged = !(skinZoom == oldZoom);
  changes.followHostZoomChanged = followHostZoom != oldFollow;
}

} // namespace Korva::Audio::Plugin
