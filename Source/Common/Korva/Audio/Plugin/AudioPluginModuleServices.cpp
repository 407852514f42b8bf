/*
 * Supplies two module-wide values: a plug-in configuration created on the first request and shared
 * afterwards, and a default server name built from the module's own file name.
 */
#include "Korva/Audio/Plugin/AudioPluginModuleServices.h"

#include "Korva/Audio/Plugin/CAudioPluginDllFilePaths.h"
#include "Korva/Audio/Plugin/TAudioPluginConfig.h"
#include "Korva/System/CModuleInfo.h"

namespace Korva::Audio::Plugin {

// Only the first call's package reaches the configuration; later calls get the same object back.
IAudioPluginStaticSettings& GetModuleAudioPluginConfig(const IPackageInfo* package)
{
  // Never deleted: instances in static objects may still use it at exit.
  static auto* configuration = new TAudioPluginConfig<CAudioPluginDllFilePaths>(package);
  return *configuration;
}

// "Synth.app" becomes "Synth Server"; a name without ".app" just gains the suffix.
Core::CCharString MakeDefaultServerName(const char* programFileName)
{
  Core::CCharString name(programFileName);
  name.Replace(".app", "");
  name.Append(" Server");
  return name;
}

const char* GetDefaultServerName()
{
  static const Core::CCharString name = MakeDefaultServerName(System::CModuleInfo(nullptr).GetFileName());
  return name.GetString();
}

} // namespace Korva::Audio::Plugin
