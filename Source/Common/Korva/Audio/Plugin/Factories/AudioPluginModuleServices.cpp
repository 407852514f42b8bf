#include "Korva/Audio/Plugin/Factories/AudioPluginModuleServices.h"

#include "Korva/Audio/Plugin/Settings/CAudioPluginDllFilePaths.h"
#include "Korva/Audio/Plugin/Settings/TAudioPluginConfig.h"
#include "Korva/System/Processes/CModuleInfo.h"

#include <atomic>

namespace Korva::Audio::Plugin {

namespace {
using CModuleConfig = TAudioPluginConfig<CAudioPluginDllFilePaths>;

// How many internals use the module's configuration; any thread that makes
// or deletes plug-ins.
std::atomic<int> g_configurationUsers{0};

// Deletes the configuration when the module unloads (or the program ends)
// with no internals left; internals still alive then (in static objects
// destroyed later) keep it for the rest of the process.
class CModuleConfigEnd
{
public:
  explicit CModuleConfigEnd(CModuleConfig* configuration) : m_configuration(configuration) {}
  CModuleConfigEnd(const CModuleConfigEnd&) = delete;
  CModuleConfigEnd& operator=(const CModuleConfigEnd&) = delete;
  ~CModuleConfigEnd()
  {
    if (g_configurationUsers.load(std::memory_order_acquire) == 0)
      delete m_configuration;
  }
  CModuleConfig& Get() const { return *m_configuration; }

private:
  CModuleConfig* m_configuration;
};
} // namespace

IAudioPluginStaticSettings& GetModuleAudioPluginConfig(const IPackageInfo* package)
{
  static const CModuleConfigEnd configuration(new CModuleConfig(package));
  return configuration.Get();
}

void CountModuleAudioPluginConfigUser(bool entering)
{
  if (entering)
    g_configurationUsers.fetch_add(1, std::memory_order_acq_rel);
  else
    g_configurationUsers.fetch_sub(1, std::memory_order_acq_rel);
}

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
