#include "Korva/Audio/DSP/CFilterProductInfo.h"
#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioSubSystem.h"
#include "Korva/Audio/IO/NetworkDevice/CNetworkMIDIDevice.h"
#include "Korva/Audio/IO/PortAudio/CAudioSystem.h"
#include "Korva/Audio/IO/PortMidi/CMIDISystem.h"
#include "Korva/Audio/Plugin/IPackageInfo.h"
#include "Korva/Audio/Plugin/PluginFolders.h"
#include "Korva/Core/IMessageLog.h"
#include "KorvaExt/StandAlonePlugin/ApplicationMain.h"
#include "KorvaExt/StandAlonePlugin/CPluginApplication.h"
#include "KorvaExt/StandAlonePlugin/Engine/AudioMIDISetupFile.h"

#include <cstdio>
#include <cstdlib>

namespace KorvaExt::StandAlonePlugin {
namespace Plugin = Korva::Audio::Plugin;

namespace {
SPluginDefinition g_definition;

// Messages of the program go to the standard error stream.
class CStdErrLog : public Korva::Core::IMessageLog
{
public:
  void AddMessage(int type, const char* text, unsigned) override
  {
    static const char* const kKinds[] = {"error", "warning", "info"};
    std::fprintf(stderr, "%s: %s\n", type >= 0 && type <= 2 ? kKinds[type] : "message", text != nullptr ? text : "");
  }
};

// The machine's devices and the log; a base of the program's handler ahead
// of the application, so that they are made before the engine and go after
// it.
// The network audio sub-system is listed after PortAudio's host APIs, and
// its MIDI device after PortMidi's ports.
struct SProgramSystems
{
  SProgramSystems()
  {
    networkMIDIDevices.SetCount(1);
    networkMIDIDevices[0] = &networkMIDI;
    midi.SetTrailingDevices(&networkMIDIDevices);
    Korva::Audio::IO::CNetworkAudioSubSystem::Get().GetNetworkDevice(0)->SetMessageLog(&log);
  }
  // The network device outlives the log.
  ~SProgramSystems() { Korva::Audio::IO::CNetworkAudioSubSystem::Get().GetNetworkDevice(0)->SetMessageLog(nullptr); }

  Korva::Audio::IOPortAudioImpl::CAudioSystem audio{&Korva::Audio::IO::CNetworkAudioSubSystem::Get()};
  Korva::Audio::MIDIIO::CNetworkMIDIDevice networkMIDI{
      *Korva::Audio::IO::CNetworkAudioSubSystem::Get().GetNetworkDevice(0)};
  Korva::Containers::Vector<Korva::Audio::MIDIIO::IMIDIDevice, Korva::Audio::MIDIIO::IMIDIDevice*> networkMIDIDevices;
  Korva::Audio::MIDIIO::CMIDISystem midi;
  CStdErrLog log;
};

SApplicationEnvironment MakeProgramEnvironment(SProgramSystems& systems)
{
  const Plugin::SPluginPathRoots roots = Plugin::GetSystemPluginPathRoots();
  const char* vendor = g_definition.getPackageInfo != nullptr ? g_definition.getPackageInfo().GetVendor() : "";
  Korva::Core::CCharString setup = Plugin::GetUserPreferencesFolderPath(roots, vendor, Plugin::EFolderCreation::kCreate);
  Plugin::AppendPluginPath(setup, kAudioMIDISetupFileName);
  // JACK lists the program under the product's name.
  if (g_definition.getProductInfo != nullptr && g_definition.getProductInfo().GetName() != nullptr)
    systems.audio.SetJackClientName(g_definition.getProductInfo().GetName());
  SApplicationEnvironment environment;
  environment.audioSystem = &systems.audio;
  environment.midiSystem = &systems.midi;
  environment.setupPath = setup.GetString();
  environment.dataFolder = Plugin::GetApplicationDataFolderPath(roots).GetString();
  environment.log = &systems.log;
  // The headless run's test tone (Scripts/run.sh); a value that is not a
  // frequency leaves the inputs silent.
  if (const char* hz = std::getenv("KORVA_TEST_SIGNAL_HZ"); hz != nullptr)
  {
    const double frequency = std::strtod(hz, nullptr);
    environment.testSignalHz = frequency > 0.0 && frequency < 20000.0 ? frequency : 0.0;
  }
  return environment;
}

class CProgramApplication : private SProgramSystems, public CPluginApplication
{
public:
  CProgramApplication() : CPluginApplication(g_definition, MakeProgramEnvironment(*this)) {}
};
} // namespace

void SetApplicationPluginDefinition(const SPluginDefinition& definition)
{
  g_definition = definition;
}

const SPluginDefinition& GetApplicationPluginDefinition()
{
  return g_definition;
}

Korva::GUI::IApplicationHandler* CreateApplicationHandler()
{
  return new CProgramApplication();
}

void DeleteApplicationHandler(Korva::GUI::IApplicationHandler* handler)
{
  delete handler;
}
} // namespace KorvaExt::StandAlonePlugin
