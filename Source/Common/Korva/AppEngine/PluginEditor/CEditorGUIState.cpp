#include "Korva/AppEngine/PluginEditor/CEditorGUIState.h"

#include "Korva/AppEngine/PluginEditor/CSkinStateSerializer.h"
#include "Korva/Audio/Plugin/ApplicativeContext.h"
#include "Korva/Audio/Plugin/IAudioPluginDefaultSettings.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/Serialization/IReadDataStream.h"
#include "Korva/Serialization/IWriteDataStream.h"
#include "Korva/System/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace Korva::Audio::Plugin {
namespace {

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
  std::unique_ptr<char[]> owned(text);
  return Core::CCharString(owned.get());
}

} // namespace

double CEditorGUIState::GetActualZoom() const
{
  return (followHostZoom || alwaysApplyHostZoom) ? skinZoom * hostZoom : skinZoom;
}

Core::CCharString CEditorGUIState::GetEffectiveGlobalSkin(const IAudioPluginDefaultSettings& globals)
{
  char* text = nullptr;
  globals.GetSkinFile(text);
  Core::CCharString skin = TakeText(text);
  if (skin.IsEmpty() || !System::FileExists(skin.GetString()))
  {
    text = nullptr;
    globals.GetDefaultSkinFile(text);
    skin = TakeText(text);
  }
  return skin;
}

bool CEditorGUIState::Write(Serialization::IWriteDataStream& stream, const SkinPathFolders& folders,
                            AppEngine::CModelState& skinState) const
{
  bool written = stream.WriteInt("version", kVersion);
  written = stream.WriteBool("useDefault", useGlobalSkin) && written;
  if (!useGlobalSkin)
    written = stream.WriteString("skinFile", EncodeSkinPath(skinFile.GetString(), folders).GetString()) && written;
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

GUIStateChanges CEditorGUIState::ReadValues(const Serialization::IReadDataStream& stream,
                                            const SkinPathFolders& folders,
                                            const IAudioPluginDefaultSettings* globals, bool hasView,
                                            Core::IMessageLog* log)
{
  GUIStateChanges changes;
  const Core::CCharString oldSkinFile = skinFile;
  const bool oldUseGlobalSkin = useGlobalSkin;
  const double oldActualZoom = GetActualZoom();

  int version = 0;
  stream.ReadInt("version", version);
  const bool useDefaultRead = stream.ReadBool("useDefault", useGlobalSkin);
  if (useDefaultRead || stream.IsIncremental())
    ReadSkinFile(stream, folders, log, changes);
  if (changes.skinFileRefused)
    useGlobalSkin = oldUseGlobalSkin;
  if (!IsPresetContext(ContextOf(stream.GetContext())))
    ReadZoom(stream, changes);
  if (useGlobalSkin && globals != nullptr)
    skinFile = GetEffectiveGlobalSkin(*globals);

  if (version > 0 || stream.IsIncremental())
  {
    bool readModified = modified;
    stream.ReadBool("changedSincePresetLoaded", readModified);
    changes.modifiedChanged = readModified != modified;
    modified = readModified;
  }

  if (hasView)
    changes.reloadSkin = useGlobalSkin != oldUseGlobalSkin || skinFile != oldSkinFile ||
                         ZoomDiffers(oldActualZoom, GetActualZoom());
  return changes;
}

void CEditorGUIState::ReadSkinFile(const Serialization::IReadDataStream& stream, const SkinPathFolders& folders,
                                   Core::IMessageLog* log, GUIStateChanges& changes)
{
  if (useGlobalSkin)
    return;
  char* text = nullptr;
  if (!stream.ReadString("skinFile", text))
    return;
  const Core::CCharString stored = TakeText(text);
  Core::CCharString decoded;
  if (DecodeSkinPath(stored.GetString(), folders, decoded))
  {
    skinFile = decoded;
    return;
  }
  // The skin in use stays, with the choice that came with it.
  changes.skinFileRefused = true;
  if (log != nullptr)
  {
    const std::string message = std::string("Skin file ignored (outside the skin folders): ") + stored.GetString();
    log->AddMessage(Core::IMessageLog::kError, message.c_str(), 0);
  }
}

void CEditorGUIState::ReadZoom(const Serialization::IReadDataStream& stream, GUIStateChanges& changes)
{
  const bool isInit = IsInitContext(ContextOf(stream.GetContext()));
  const double oldZoom = skinZoom;
  const bool oldFollow = followHostZoom;
  double readZoom = skinZoom;
  if (stream.ReadDouble("skinZoom", readZoom) && std::isfinite(readZoom))
    skinZoom = std::clamp(readZoom, kMinZoom, kMaxZoom);
  if (!alwaysApplyHostZoom && !stream.ReadBool("followHostZoom", followHostZoom) && !stream.IsIncremental())
    followHostZoom = isInit;
  changes.zoomChanged = !(skinZoom == oldZoom);
  changes.followHostZoomChanged = followHostZoom != oldFollow;
}

} // namespace Korva::Audio::Plugin
