#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioSubSystem.h"
#include "Korva/Audio/IO/NetworkDevice/CNetworkMIDIDevice.h"
#include "Korva/Audio/IO/PortAudio/CAudioSystem.h"
#include "Korva/Audio/IO/PortMidi/CMIDISystem.h"
#include "Korva/Audio/Plugin/Settings/IPackageInfo.h"
#include "Korva/Audio/Plugin/Settings/PluginFolders.h"
#include "Korva/Core/IMessageLog.h"
#include "KorvaExt/StandAlonePlugin/ApplicationMain.h"
#include "KorvaExt/StandAlonePlugin/CPluginApplication.h"
#include "KorvaExt/StandAlonePlugin/CProgramLog.h"
#include "Korva/System/Threads/CThread.h"
#include "KorvaExt/StandAlonePlugin/Engine/AudioMIDISetupFile.h"
#include "KorvaExt/StandAlonePlugin/Engine/CLibraryMessagesRoute.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace KorvaExt::StandAlonePlugin {
namespace Plugin = Korva::Audio::Plugin;

namespace {
SPluginDefinition g_definition;

constexpr const char* kSessionLogName = "session.log";

// The process's own reports (the realtime scheduling obtained or refused, a
// plug-in editor without a display, a plug-in a document names that did
// not load) go to the session's log file as the libraries' lines do, from
// when the route is made until it goes; one made before is kept for it.
// Any thread.
class CThreadMessagesRoute : public Korva::Core::IMessageLog
{
public:
  explicit CThreadMessagesRoute(Korva::Core::IMessageLog& log) : m_log(log)
  {
    Korva::System::SetThreadMessageLog(this);
  }
  ~CThreadMessagesRoute() override { Korva::System::SetThreadMessageLog(nullptr); }
  CThreadMessagesRoute(const CThreadMessagesRoute&) = delete;
  CThreadMessagesRoute& operator=(const CThreadMessagesRoute&) = delete;
  void AddMessage(int type, const char* text, unsigned) override
  {
    m_log.AddMessage(type, text, CLibraryMessagesRoute::kLibraryLevel);
  }

private:
  Korva::Core::IMessageLog& m_log;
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
  CProgramLog log;
  // Before PortAudio and PortMidi first open ALSA and JACK.
  CLibraryMessagesRoute libraryMessages{log};
  CThreadMessagesRoute threadMessages{log};
};

SApplicationEnvironment MakeProgramEnvironment(SProgramSystems& systems)
{
  const Plugin::SPluginPathRoots roots = Plugin::GetSystemPluginPathRoots();
  const char* vendor = g_definition.getPackageInfo != nullptr ? g_definition.getPackageInfo().GetVendor() : "";
  Korva::Core::CCharString setup = Plugin::GetUserPreferencesFolderPath(roots, vendor, Plugin::EFolderCreation::kCreate);
  Korva::Core::CCharString sessionLog = setup;
  Plugin::AppendPluginPath(sessionLog, kSessionLogName);
  systems.log.OpenFile(sessionLog.GetString());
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
