// The current preset's path in the plug-in state: saved relative to the
// folder that holds it, so a session moved to another machine (or a data
// folder moved on this one) still names its preset.
#include "Korva/Audio/Plugin/CAudioPluginInternalsBase.h"
#include "Korva/Audio/Plugin/IAudioPluginDataPath.h"
#include "Korva/Serialization/IReadDataStream.h"
#include "Korva/Serialization/IWriteDataStream.h"
#include "Korva/System/FileSystem.h"
#include "Korva/System/PathUtilities.h"


namespace Korva::Audio::Plugin {

namespace {
constexpr const char* kPathKey = "currentPresetFilePath";
constexpr const char* kRootKey = "currentPresetFileRoot";
// Where older factory presets lay, inside the factory presets folder.
constexpr const char* kLegacyFactoryFolder = "Factory Presets";

// Root 0 is the factory presets folder, root 1 the user presets folder.
const char* RootFolder(const IAudioPluginDataPath& paths, int root)
{
  return root == 1 ? paths.GetUserPresetsFolder() : paths.GetFactoryPresetsFolder();
}

// Adopts a text handed out as a new[] copy; null becomes the empty text.
Core::CCharString TakeText(char* text)
{
  return text != nullptr ? Core::CCharString(text, /*takeOwnership=*/true) : Core::CCharString("");
}
} // namespace

Core::CCharString CAudioPluginInternalsBase::RelativeCurrentPresetPath(int& root) const
{
  root = -1;
  if (m_presets == nullptr)
    return Core::CCharString("");
  Core::CCharString path = TakeText(m_presets->GetCurrentPresetPath());
  System::NormalizePath(path);
  if (m_dataPaths != nullptr && !path.IsEmpty())
    for (int candidate = 0; candidate < 2; ++candidate)
    {
      Core::CCharString relative = path;
      const char* folder = RootFolder(*m_dataPaths, candidate);
      if (folder != nullptr && folder[0] != '\0' && System::MakeRelativePath(relative, folder))
      {
        root = candidate;
        path = relative;
        break;
      }
    }
  System::ConvertBackslashes(path);
  return path;
}

bool CAudioPluginInternalsBase::WritePresetPath(Serialization::IWriteDataStream& stream) const
{
  int root = -1;
  const Core::CCharString path = RelativeCurrentPresetPath(root);
  bool ok = stream.WriteString(kPathKey, path.GetBuffer());
  return stream.WriteInt(kRootKey, root) && ok;
}

// A relative path is put under the root it names (the factory folder when
// the root is unknown); with the legacy option, a factory preset missing
// there is looked for under "Factory Presets" too. A full document without
// a path leaves no current preset.
void CAudioPluginInternalsBase::ReadPresetPath(const Serialization::IReadDataStream& stream)
{
  if (m_presets == nullptr)
    return;
  char* stored = nullptr;
  const bool present = stream.ReadString(kPathKey, stored);
  const Core::CCharString storedPath = TakeText(stored);
  Core::CCharString path;
  if (stream.IsIncremental() || (present && stored != nullptr))
  {
    int root = -1;
    const Core::CCharString current = RelativeCurrentPresetPath(root);
    stream.ReadInt(kRootKey, root);
    path = present && stored != nullptr ? storedPath : current;
    System::NormalizePath(path);
    if (!path.IsEmpty() && !System::IsAbsolutePath(path) && m_dataPaths != nullptr)
    {
      const Core::CCharString relative = path;
      System::MakeAbsolutePath(path, RootFolder(*m_dataPaths, root == 1 ? 1 : 0));
      if (GetAppliedOptions().presetPathRule != 0 && !System::FileExists(path.GetBuffer()))
      {
        Core::CCharString legacy(m_dataPaths->GetFactoryPresetsFolder());
        System::AppendPathElement(legacy, kLegacyFactoryFolder);
        Core::CCharString candidate = relative;
        System::MakeAbsolutePath(candidate, legacy.GetBuffer());
        if (System::FileExists(candidate.GetBuffer()))
          path = candidate;
      }
    }
  }
  const Core::CCharString before = TakeText(m_presets->GetCurrentPresetPath());
  if (!(before == path.GetBuffer()))
    m_presets->SetCurrentPresetPath(path.GetBuffer());
}

} // namespace Korva::Audio::Plugin
