/*
 * Runs a plug-in's audio processor on the machine's audio and MIDI devices. OpenDevices looks up
 * the driver type and devices by index or remembered name, opens a session (a dummy one when there
 * is no device), opens the MIDI ports on it, initialises the processor and hands the session the
 * I/O callback; StartProcessing then sets both going. Setters that need another session note
 * whether the engine was active and running, change the value and go through ReopenAndResume.
 * Block processing tells of its changes through atomic flags, which DeliverBlockEvents later turns
 * into notifications. Devices that are missing, fail or stop are reported to the log.
 */
#include "KorvaExt/StandAlonePlugin/Engine/CAudioMIDIEngine.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <cstdlib>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/IO/Devices/IAudioDevice.h"
#include "Korva/Audio/IO/Devices/IAudioSession.h"
#include "Korva/Audio/IO/Devices/IAudioSubSystem.h"
#include "Korva/Audio/IO/Devices/IAudioSystem.h"
#include "Korva/Audio/IO/MIDIDevices/IMIDIDevice.h"
#include "Korva/Audio/IO/MIDIDevices/IMIDIInputSession.h"
#include "Korva/Audio/IO/MIDIDevices/IMIDIOutputSession.h"
#include "Korva/Audio/IO/MIDIDevices/IMIDISystem.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/System/Threads/CWorkerThreadsPool.h"
#include "Korva/System/Invokers/IThreadInvoker.h"
#include "KorvaExt/StandAlonePlugin/Engine/CDummyAudioSession.h"

namespace KorvaExt::StandAlonePlugin {
using namespace Korva::Audio;

namespace {
// Passed to each MIDI input and output session as it is opened. Inputs count what they could not
// hold, and ReportInputOverflows tells of it.
constexpr int kMIDIBufferEvents = 4096;

// The first entry whose name equals name, else the first whose name
// contains it, among those accepted; -1 when none.
template <class Item, class Accept>
int FindByName(Korva::Containers::IVector<Item>& list, const std::string& name, Accept accept)
{
  // The whole list is tried for an exact match before any partial one counts. For "USB Audio" in
  // the list "USB Audio 2", "USB Audio", the first pass returns 1; a single pass taking either
  // kind of match would stop at 0. An empty name would be contained in every name, so callers test
  // for it first.
  for (int pass = 0; pass < 2; ++pass)
    for (int index = 0; index < list.GetCount(); ++index)
    {
      Item* item = list.GetAt(index);
      const char* itemName = item->GetName();
      if (itemName == nullptr || !accept(*item))
        continue;
      if (pass == 0 ? name == itemName : std::strstr(itemName, name.c_str()) != nullptr)
        return index;
    }
  return -1;
}

// RebuildMIDIList joins port names with ';', so one inside a name would read as two ports: "Pad;1"
// becomes "Pad_1". A port without a name gives an empty item.
std::string ListItemName(const char* name)
{
  std::string item = name != nullptr ? name : "";
  std::replace(item.begin(), item.end(), ';', '_');
  return item;
}
} // namespace

// Opens nothing: InitializeDevices and OpenDevices do that. The log may be null, but one that is
// given must outlive the engine, as the destructor closes the devices and may still write to it.
CAudioMIDIEngine::CAudioMIDIEngine(IO::IAudioSystem& audioSystem, MIDIIO::IMIDISystem& midiSystem,
                                   Korva::Core::IMessageLog* log)
    : m_audioSystem(audioSystem), m_midiSystem(midiSystem), m_log(log)
{
  for (auto* control : {&m_playControl, &m_recordControl})
  {
    control->SetMin(0.0);
    control->SetMax(1.0);
  }
}

// Closing also notifies the state listeners, so they can still be called while the engine is being
// destroyed.
CAudioMIDIEngine::~CAudioMIDIEngine()
{
  CloseDevices();
}

// The channel counts of the chosen I/O configuration. An index outside the list, such as -1, falls
// back to the process info itself, so a processor without a list of configurations still gets its
// main counts.
CAudioMIDIEngine::SConfigurationCounts CAudioMIDIEngine::GetConfigurationCounts() const
{
  if (m_processor == nullptr)
    return {};
  const auto& configurations = m_processor->GetProcessInfo().GetIOConfigurations();
  const DSP::IIOConfiguration* configuration = &m_processor->GetProcessInfo();
  if (m_configIndex >= 0 && m_configIndex < configurations.GetCount())
    configuration = configurations.GetAt(m_configIndex);
  return {configuration->GetInputsInfo().GetCount(), configuration->GetOutputsInfo().GetCount()};
}

// Fits both maps to the chosen configuration. With identity every channel goes to the device
// channel of the same number; without it the existing routing stays and new channels start
// unconnected. Going from two to four outputs, the map {0, 3} becomes {0, 1, 2, 3} in the first
// case and {0, 3, -1, -1} in the second.
void CAudioMIDIEngine::ResizeMaps(bool identity)
{
  const SConfigurationCounts counts = GetConfigurationCounts();
  const size_t oldInputs = identity ? 0 : m_inputMap.size();
  const size_t oldOutputs = identity ? 0 : m_outputMap.size();
  m_inputMap.resize(static_cast<size_t>(counts.inputs), -1);
  m_outputMap.resize(static_cast<size_t>(counts.outputs), -1);
  for (size_t channel = oldInputs; identity && channel < m_inputMap.size(); ++channel)
    m_inputMap[channel] = static_cast<int>(channel);
  for (size_t channel = oldOutputs; identity && channel < m_outputMap.size(); ++channel)
    m_outputMap[channel] = static_cast<int>(channel);
  PushMaps();
}

// The callback does the routing, so a changed map has no effect until it is handed over here.
void CAudioMIDIEngine::PushMaps()
{
  m_callback.SetInputMap(m_inputMap);
  m_callback.SetOutputMap(m_outputMap);
}

// Replaces the routing by the identity for the processor's default configuration. The processor is
// neither initialised nor started here: OpenDevices and StartProcessing do that. With null, the
// configuration index and the maps stay as they were.
void CAudioMIDIEngine::SetAudioProcessor(Plugin::IAudioProcessor* processor)
{
  m_processor = processor;
  m_callback.SetProcessor(processor);
  if (processor == nullptr)
    return;
  m_configIndex = processor->GetProcessInfo().GetDefaultIOConfigurationIndex();
  ResizeMaps(true);
}

// Finds the devices without opening any. The activity flags must have their size before
// ApplyMIDIMode runs, since it fills the flags that exist: all inputs end up active and all
// outputs inactive.
void CAudioMIDIEngine::InitializeDevices()
{
  m_audioSystem.Initialize();
  if (m_audioSystem.GetSubSystems().GetCount() == 0)
    m_subSystemIndex = -1;
  m_midiSystem.Initialize();
  m_midiInputActive.resize(static_cast<size_t>(m_midiSystem.GetInputDevices().GetCount()), true);
  m_midiOutputActive.resize(static_cast<size_t>(m_midiSystem.GetOutputDevices().GetCount()), false);
  ApplyMIDIMode(true, kAllPorts);
  ApplyMIDIMode(false, kNoPorts);
}

// A lone sub-system is taken whatever was chosen before; otherwise a valid index wins over the
// name. What is found is written back to both, so the next look-up gives the same one. When
// nothing is found the name stays, for ReportMissingDevices to show and for a later look-up to try
// again.
IO::IAudioSubSystem* CAudioMIDIEngine::FindSubSystem()
{
  auto& list = m_audioSystem.GetSubSystems();
  int found = -1;
  if (list.GetCount() == 1)
    found = 0;
  else if (m_subSystemIndex >= 0 && m_subSystemIndex < list.GetCount())
    found = m_subSystemIndex;
  else if (!m_subSystemName.empty())
    found = FindByName(list, m_subSystemName, [](IO::IAudioSubSystem&) { return true; });
  if (found < 0)
    return nullptr;
  m_subSystemIndex = found;
  if (list.GetAt(found)->GetName() != nullptr)
    m_subSystemName = list.GetAt(found)->GetName();
  return list.GetAt(found);
}

// Finds the device for one direction: an index in range is taken at once, and the name counts when
// the index is not usable, as after RescanAudioDevices. The index found is stored through the
// reference; a name that is not found is kept.
IO::IAudioDevice* CAudioMIDIEngine::FindDevice(IO::IAudioSubSystem& subSystem, bool input)
{
  auto& devices = subSystem.GetDevices();
  int& index = input ? m_inputDeviceIndex : m_outputDeviceIndex;
  const std::string& name = input ? m_inputDeviceName : m_outputDeviceName;
  if (index >= 0 && index < devices.GetCount())
    return devices.GetAt(index);
  if (name.empty())
    return nullptr;
  // A name can belong to a device that has channels in the other direction alone, so a match needs
  // at least one channel in this one.
  const int found = FindByName(devices, name, [input](IO::IAudioDevice& device) {
    return (input ? device.GetInputsCount() : device.GetOutputsCount()) > 0;
  });
  if (found < 0)
    return nullptr;
  index = found;
  return devices.GetAt(found);
}

// The map's need, limited to what the device has: a map reaching device channel 5 needs six
// channels, but a device with two opens two. No device opens none.
int CAudioMIDIEngine::ChannelsToOpen(const IO::IAudioDevice* device, const std::vector<int>& map, bool input)
{
  if (device == nullptr)
    return 0;
  return std::min(input ? device->GetInputsCount() : device->GetOutputsCount(), ChannelsNeeded(map));
}

// Counts from device channel 0 up to the highest one used, so {0, 3} needs four channels although
// 1 and 2 are idle. An empty map, or one with nothing but -1, still asks for one.
int CAudioMIDIEngine::ChannelsNeeded(const std::vector<int>& map)
{
  const int largest = map.empty() ? -1 : *std::max_element(map.begin(), map.end());
  return largest >= 0 ? largest + 1 : 1;
}

// Leaves the engine open but not processing; StartProcessing comes next. With
// usePreferredBlockSize the device's own buffer size replaces the engine's, as a restart wants; a
// setter's reopening passes false to keep the size that was set.
void CAudioMIDIEngine::OpenDevices(bool usePreferredBlockSize)
{
  // Also clears m_running and stops listening to the old devices, which needs their pointers as
  // they are before the look-up below replaces them. A caller that wants to resume must have read
  // m_running earlier.
  CloseDevices();
  m_sync.ResetTapTempo();
  m_sync.ResetClockFollower();
  m_sync.ResetMTCFollower(true);
  m_sync.ResetSenders();
  IO::IAudioSubSystem* subSystem = FindSubSystem();
  IO::IAudioDevice* input = nullptr;
  IO::IAudioDevice* output = nullptr;
  LookUpDevices(input, output);
  m_inputDevice = input;
  m_outputDevice = output;
  // Must come before the names are refreshed below, and after the device members are set, because
  // the report describes the devices from both.
  ReportMissingDevices(subSystem, input, output);
  ListenToDeviceSettings(true);
  if (subSystem != nullptr && (input != nullptr || output != nullptr))
  {
    // The names outlast the indices: after a rescan they are what finds the same devices in the
    // new list.
    if (input != nullptr && input->GetName() != nullptr)
      m_inputDeviceName = input->GetName();
    if (output != nullptr && output->GetName() != nullptr)
      m_outputDeviceName = output->GetName();
    for (IO::IAudioDevice* device : {input, output})
      if (usePreferredBlockSize && device != nullptr && device->HasPreferredBufferSize() &&
          device->GetPreferredBufferSize() > 0)
      {
        // The input is asked first and the first preference ends the loop: with 256 from the input
        // and 512 from the output, 256 is used. The member is set directly because SetBufferSize
        // would close the devices again in the middle of opening them.
        if (device->GetPreferredBufferSize() != m_bufferSize)
        {
          m_bufferSize = device->GetPreferredBufferSize();
          m_bufferSizeChanged.Notify();
        }
        break;
      }
    // May change m_sampleRate, so it has to run before the session is opened and the processor
    // initialised with that rate.
    FollowDeviceRate(*subSystem, input, output);
    const int inputs = ChannelsToOpen(input, m_inputMap, true);
    const int outputs = ChannelsToOpen(output, m_outputMap, false);
    m_session.reset(subSystem->OpenSession(input, output, m_bufferSize, inputs, outputs, m_sampleRate));
    // A device that was found but does not open gets no dummy session in its place: m_session
    // stays null and the last branch below prepares the processor without channels.
    if (m_session == nullptr)
      LogError("The audio device could not be opened at " + std::to_string(static_cast<int>(m_sampleRate)) +
               " Hz, " + std::to_string(m_bufferSize) + " frames: " + DescribeDevices());
  }
  else if (m_processor != nullptr)
  {
    const auto& main = m_processor->GetProcessInfo();
    // Without a device the processor still gets blocks, from a dummy session with the channel
    // counts of its main process info.
    auto dummy = std::make_unique<CDummyAudioSession>(main.GetInputsInfo().GetCount(),
                                                      main.GetOutputsInfo().GetCount());
    dummy->SetSampleRate(m_sampleRate);
    dummy->SetBufferSize(m_bufferSize);
    dummy->SetTestSignal(m_testSignalHz);
    m_session = std::move(dummy);
  }
  if (m_session != nullptr)
  {
    m_session->SetEventsCallback(this);
    // Linux sessions have no operating-system work group; the pool joins
    // one where a session offers it.
    if (const Korva::System::CWorkGroupRef* group = m_session->GetWorkGroup(); group != nullptr && !group->IsEmpty())
    {
      Korva::System::CWorkerThreadsPool::GetDefaultPool().SetWorkGroup(*group);
      // Remembered so that CloseDevices takes the shared pool out of the group just when this
      // engine put it in.
      m_poolJoinedWorkGroup = true;
    }
    // The MIDI sessions are opened with the audio session as an argument, so it must exist by now.
    OpenMIDI();
    if (m_processor != nullptr)
    {
      const SConfigurationCounts counts = GetConfigurationCounts();
      Plugin::ProcessingSettings settings;
      settings.resetToDefaults = false;
      // The session's own buffer size is what counts here, since it may differ from the size that
      // was asked for.
      settings.maxBlockSize = m_session->GetBufferSize();
      settings.changeSlots = 0;
      settings.ioConfigurationIndex = m_configIndex;
      settings.inputChannels = counts.inputs;
      settings.outputChannels = counts.outputs;
      m_processor->Initialize(settings, m_sampleRate);
    }
    // Prepared first and attached last: once the session has the callback, blocks can reach the
    // processor, which must be initialised by then.
    m_callback.Prepare(m_session.get());
    m_session->SetIOCallback(&m_callback);
  }
  else
  {
    if (m_processor != nullptr)
    {
      // No session: the processor still learns the sample rate, with no channels, and the callback
      // is prepared with null.
      Plugin::ProcessingSettings settings;
      settings.resetToDefaults = false;
      settings.inputChannels = 0;
      settings.outputChannels = 0;
      m_processor->Initialize(settings, m_sampleRate);
    }
    m_callback.Prepare(nullptr);
  }
}

// Switches to the device's default rate when the set one is not supported: set to 44100 with a
// device that runs at 48000 alone, the engine goes on at 48000. The output's default counts before
// the input's. If that rate is unknown or not supported either, the set rate stays and opening is
// tried with it.
void CAudioMIDIEngine::FollowDeviceRate(IO::IAudioSubSystem& subSystem, IO::IAudioDevice* input,
                                        IO::IAudioDevice* output)
{
  if (subSystem.IsSampleRateSupported(input, output, m_sampleRate))
    return;
  IO::IAudioDevice* device = output != nullptr ? output : input;
  const double own = device != nullptr ? device->GetDefaultSampleRate() : 0.0;
  if (own <= 0.0 || own == m_sampleRate || !subSystem.IsSampleRateSupported(input, output, own))
    return;
  if (m_log != nullptr)
  {
    const std::string text = "The audio device runs at " + std::to_string(static_cast<int>(own)) +
                             " Hz, not at " + std::to_string(static_cast<int>(m_sampleRate)) +
                             " Hz: the engine takes its rate.";
    m_log->AddMessage(Korva::Core::IMessageLog::kInfo, text.c_str(), 0);
  }
  // Set directly, as SetSampleRate would close the devices and could open them again from inside
  // OpenDevices.
  m_sampleRate = own;
  m_sampleRateChanged.Notify();
}

// Takes everything down in an order where nothing still running loses what it uses: first the
// session, then the processor, then MIDI, the callback and at last the session object. Indices,
// names and maps stay for the next opening. It may be called with nothing open, and still notifies
// the state listeners.
void CAudioMIDIEngine::CloseDevices()
{
  m_running = false;
  // Cleared before the session stops, so that NoticeSessionEnd does not take a wanted stop for a
  // device that went away.
  m_sessionStarted = false;
  if (m_session != nullptr)
    m_session->Stop();
  if (m_processor != nullptr)
    m_processor->Stop();
  m_stateChanged.Notify();
  CloseMIDI();
  if (m_poolJoinedWorkGroup)
  {
    Korva::System::CWorkerThreadsPool::GetDefaultPool().SetWorkGroup(Korva::System::CWorkGroupRef());
    m_poolJoinedWorkGroup = false;
  }
  if (m_session != nullptr)
    m_session->SetIOCallback(nullptr);
  // Reads its figures from the session, so it must run before the reset.
  ReportTestSignal();
  m_session.reset();
  // Finds the devices through the two pointers cleared next; after that the listeners could no
  // longer be removed.
  ListenToDeviceSettings(false);
  m_inputDevice = nullptr;
  m_outputDevice = nullptr;
}

namespace {
// When this process started, in seconds of the boot clock (from
// /proc/self/stat); 0 when it cannot be read.
double ProcessStartBootTime()
{
  std::FILE* file = std::fopen("/proc/self/stat", "r");
  if (file == nullptr)
    return 0.0;
  char line[1024] = {};
  // One byte is kept back for the terminator, so the searches below end inside the buffer.
  const size_t length = std::fread(line, 1, sizeof line - 1, file);
  std::fclose(file);
  line[length] = '\0';
  // The name may hold spaces: the fields count from after its ')'.
  const char* field = std::strrchr(line, ')');
  // The last ')' closes field 2, even if the name holds one itself. The first step reaches the
  // space before field 3, and the twentieth the one before field 22, the start time in clock
  // ticks. A line that is too short makes field null, and the result 0.
  for (int index = 2; field != nullptr && index < 22; ++index)
    field = std::strchr(field + 1, ' ');
  // Ticks to seconds: 250000 ticks at 100 per second are 2500 s after boot.
  return field != nullptr ? std::strtod(field + 1, nullptr) / static_cast<double>(sysconf(_SC_CLK_TCK)) : 0.0;
}
} // namespace

// Says nothing unless the session is the dummy one with a test signal switched on.
void CAudioMIDIEngine::ReportTestSignal() const
{
  const auto* dummy = dynamic_cast<const CDummyAudioSession*>(m_session.get());
  if (dummy == nullptr || m_log == nullptr || dummy->GetTestSignal() <= 0.0)
    return;
  const double peak = dummy->GetOutputPeak();
  const double started = ProcessStartBootTime();
  const double firstBlock = dummy->GetFirstBlockBootTime();
  // The peak is shown in decibels of full scale: 0.5 gives -6.0, and silence minus infinity, as
  // the logarithm of 0 is kept out. The delay reads 0.00 when either time is unknown.
  char text[160];
  std::snprintf(text, sizeof text,
                "Test signal of %.0f Hz played: first block %.2f s after the program started, output peak %.1f dBFS",
                dummy->GetTestSignal(), started > 0.0 && firstBlock > 0.0 ? firstBlock - started : 0.0,
                peak > 0.0 ? 20.0 * std::log10(peak) : -std::numeric_limits<double>::infinity());
  m_log->AddMessage(Korva::Core::IMessageLog::kInfo, text, 0);
}

// On a sub-system that cannot open two devices, the input's device serves as the output too,
// whatever the output index says.
void CAudioMIDIEngine::LookUpDevices(IO::IAudioDevice*& input, IO::IAudioDevice*& output)
{
  IO::IAudioSubSystem* subSystem = FindSubSystem();
  input = subSystem != nullptr ? FindDevice(*subSystem, true) : nullptr;
  output = subSystem != nullptr ? (subSystem->SupportsSeparateDevices() ? FindDevice(*subSystem, false) : input)
                                : nullptr;
}

// A device used for both directions is visited once; otherwise one change of its settings would
// reach the command twice. Adding and removing must see the same two pointers.
void CAudioMIDIEngine::ListenToDeviceSettings(bool listen)
{
  for (IO::IAudioDevice* device : {m_inputDevice, m_outputDevice == m_inputDevice ? nullptr : m_outputDevice})
  {
    Korva::Core::IEventProvider* event = device != nullptr ? device->GetSettingsChangedEvent() : nullptr;
    if (event == nullptr)
      continue;
    if (listen)
      event->AddListener(m_deviceSettingsCommand);
    else
      event->RemoveListener(&m_deviceSettingsCommand);
  }
}

// Several requests before the restart runs become one: the first turns the flag from 0 to 1 and
// queues the command, the next ones find 1 and do nothing. Without a main thread invoker the
// request is dropped.
void CAudioMIDIEngine::RequestRestart()
{
  int idle = 0;
  if (m_mainThread != nullptr && m_restartPending.compare_exchange_strong(idle, 1))
    m_mainThread->InvokeAsync(&m_restartCommand, false);
}

// Leaves the devices closed whatever the result, so the caller has to open them again.
bool CAudioMIDIEngine::RescanAudioDevices()
{
  CloseDevices();
  if (!m_audioSystem.Rescan())
  {
    // The restart then reopens the old list, which cannot hold a JACK
    // server started anew: the user must not wait for it to.
    if (m_sessionEndedInRun)
      LogError("The audio devices cannot be looked for again in this run (the audio system keeps the driver "
               "types it found, JACK's among them): to use a device that came back, quit and start the "
               "program again, or choose another driver type.");
    return false;
  }
  // The new list may have another order, so old indices could point at other devices. The names
  // are kept, and the next look-up goes by them.
  m_subSystemIndex = -1;
  m_inputDeviceIndex = -1;
  m_outputDeviceIndex = -1;
  return true;
}

// Starts processing even if it was stopped before, and takes the device's preferred buffer size.
void CAudioMIDIEngine::RestartDevices()
{
  // Cleared before the work starts, so a request that comes in during the reopening queues another
  // restart.
  int pending = 1;
  m_restartPending.compare_exchange_strong(pending, 0);
  OpenDevices(true);
  StartProcessing();
}

void CAudioMIDIEngine::SetConfigIndex(int index)
{
  if (index == m_configIndex)
    return;
  // Both states are read before anything closes, as CloseDevices clears m_running; the other
  // setters that reopen do the same.
  const bool wasActive = WasActive();
  const bool wasRunning = m_running;
  m_configIndex = index;
  ResizeMaps(false);
  ReopenAndResume(wasActive, wasRunning);
}

// Indices and names of the old driver type are both forgotten: a name left behind could match a
// device of the new type or appear in its messages. The indices must be -1 before
// ChooseFirstDevices, which fills in nothing else.
void CAudioMIDIEngine::SetSubSystemIndex(int index)
{
  if (index == m_subSystemIndex)
    return;
  const bool wasActive = WasActive();
  const bool wasRunning = m_running;
  m_subSystemIndex = index;
  m_subSystemName.clear();
  m_inputDeviceIndex = -1;
  m_inputDeviceName.clear();
  m_outputDeviceIndex = -1;
  m_outputDeviceName.clear();
  ChooseFirstDevices();
  ResizeMaps(true);
  ReopenAndResume(wasActive, wasRunning);
}

// Picks the first device with inputs and the first with outputs: if device 0 has outputs alone and
// device 1 inputs alone, the input becomes 1 and the output 0. A direction that no device offers
// stays at -1.
void CAudioMIDIEngine::ChooseFirstDevices()
{
  auto& list = m_audioSystem.GetSubSystems();
  if (m_subSystemIndex < 0 || m_subSystemIndex >= list.GetCount() || list.GetAt(m_subSystemIndex) == nullptr)
    return;
  IO::IAudioSubSystem& subSystem = *list.GetAt(m_subSystemIndex);
  auto& devices = subSystem.GetDevices();
  for (int index = 0; index < devices.GetCount(); ++index)
  {
    const IO::IAudioDevice* device = devices.GetAt(index);
    if (m_inputDeviceIndex < 0 && device->GetInputsCount() > 0)
      m_inputDeviceIndex = index;
    if (m_outputDeviceIndex < 0 && device->GetOutputsCount() > 0)
      m_outputDeviceIndex = index;
  }
  // One device for both directions: the first that has any channel.
  if (!subSystem.SupportsSeparateDevices())
  {
    // The input's choice goes first; the output's is used when no device has inputs.
    const int both = m_inputDeviceIndex >= 0 ? m_inputDeviceIndex : m_outputDeviceIndex;
    m_inputDeviceIndex = both;
    m_outputDeviceIndex = both;
  }
}

// The old routing belonged to the old device, so the input map starts again as the identity. The
// name is cleared too, and OpenDevices fills it in from the new device.
void CAudioMIDIEngine::SetInputDeviceIndex(int index)
{
  if (index == m_inputDeviceIndex)
    return;
  const bool wasActive = WasActive();
  const bool wasRunning = m_running;
  m_inputDeviceIndex = index;
  m_inputDeviceName.clear();
  m_inputMap.assign(static_cast<size_t>(GetConfigurationCounts().inputs), 0);
  std::iota(m_inputMap.begin(), m_inputMap.end(), 0);
  PushMaps();
  auto& subSystems = m_audioSystem.GetSubSystems();
  if (m_subSystemIndex >= 0 && m_subSystemIndex < subSystems.GetCount() &&
      !subSystems.GetAt(m_subSystemIndex)->SupportsSeparateDevices())
  {
    // One device serves both directions here, so the output index follows the input's.
    m_outputDeviceIndex = index;
    m_outputDeviceName.clear();
  }
  ReopenAndResume(wasActive, wasRunning);
}

void CAudioMIDIEngine::SetOutputDeviceIndex(int index)
{
  if (index == m_outputDeviceIndex)
    return;
  const bool wasActive = WasActive();
  const bool wasRunning = m_running;
  m_outputDeviceIndex = index;
  m_outputDeviceName.clear();
  m_outputMap.assign(static_cast<size_t>(GetConfigurationCounts().outputs), 0);
  std::iota(m_outputMap.begin(), m_outputMap.end(), 0);
  PushMaps();
  ReopenAndResume(wasActive, wasRunning);
}

// Gives callers a valid reference even without a processor: one shared info with no channels and a
// default configuration index of -1.
const DSP::IProcessInfo& CAudioMIDIEngine::GetProcessInfo() const
{
  static const DSP::CProcessInfo kNoProcessor = [] {
    DSP::CProcessInfo info(0, 0);
    info.SetDefaultIOConfigurationIndex(-1);
    return info;
  }();
  return m_processor != nullptr ? m_processor->GetProcessInfo() : kNoProcessor;
}

double CAudioMIDIEngine::GetIOLatency() const
{
  // A session that ended by itself delays nothing any more.
  if (m_session == nullptr || m_sessionEndReported)
    return 0.0;
  // Input and output latency together, times 1000: 0.005 and 0.010 give 15.
  return (m_session->GetInputLatency() + m_session->GetOutputLatency()) * 1000.0;
}

// Opens the active ports after closing the old sessions, so it also serves to apply a changed
// choice of ports. A port that cannot be opened is passed over.
void CAudioMIDIEngine::OpenMIDI()
{
  CloseMIDI();
  auto& inputs = m_midiSystem.GetInputDevices();
  for (int index = 0; index < inputs.GetCount(); ++index)
    if (inputs.GetAt(index)->IsInput() && IsMIDIInputDeviceActive(index))
      if (auto* session = inputs.GetAt(index)->OpenInput(kMIDIBufferEvents, m_session.get()))
      {
        // Sessions, names and reported overflows are three lists with a common index;
        // ReportInputOverflows relies on their staying in step.
        m_midiInputs.push_back(session);
        const char* name = inputs.GetAt(index)->GetName();
        m_midiInputNames.emplace_back(name != nullptr ? name : "");
        m_reportedOverflows.push_back(0);
      }
  auto& outputs = m_midiSystem.GetOutputDevices();
  for (int index = 0; index < outputs.GetCount(); ++index)
    if (outputs.GetAt(index)->IsOutput() && IsMIDIOutputDeviceActive(index))
      if (auto* session = outputs.GetAt(index)->OpenOutput(kMIDIBufferEvents, m_session.get(), 0.0))
        m_midiOutputs.push_back(session);
  // The I/O callback's worker keeps running across closes and reopens, so
  // output to the new sessions is not lost.
  m_callback.SetMIDISessions(m_midiInputs, m_midiOutputs);
}

// The callback gives up the sessions before they are deleted, as it would otherwise hold pointers
// to freed ones. The engine owns these sessions through plain pointers.
void CAudioMIDIEngine::CloseMIDI()
{
  m_callback.SetMIDISessions({}, {});
  // What overflowed since the last look is said before the sessions go.
  ReportInputOverflows();
  for (auto* session : m_midiInputs)
    delete session;
  for (auto* session : m_midiOutputs)
    delete session;
  m_midiInputs.clear();
  m_midiInputNames.clear();
  m_reportedOverflows.clear();
  m_midiOutputs.clear();
}

// The sessions count from their opening on, so the part already reported is subtracted: a count of
// 3 and later 5 gives a message for 3 times, then one for 2.
void CAudioMIDIEngine::ReportInputOverflows()
{
  for (size_t index = 0; index < m_midiInputs.size(); ++index)
  {
    const std::int64_t overflows = m_midiInputs[index]->GetOverflowCount();
    const std::int64_t grown = overflows - m_reportedOverflows[index];
    if (grown <= 0)
      continue;
    // Moved on even without a log, so the same overflows are not counted as new at the next look.
    m_reportedOverflows[index] = overflows;
    if (m_log == nullptr)
      continue;
    const std::string text = "MIDI: the input \"" + m_midiInputNames[index] + "\" received more than its buffer holds (" +
                             std::to_string(grown) + (grown == 1 ? " time" : " times") +
                             "): what it held was lost, and notes may hang";
    m_log->AddMessage(Korva::Core::IMessageLog::kWarning, text.c_str(), 0);
  }
}

// The processor starts before the session, whose first block may come at once. m_running records
// that processing is wanted and stays true if the device fails to start, so a later reopening
// tries again; m_sessionStarted tells whether the session did start.
void CAudioMIDIEngine::StartProcessing()
{
  m_running = true;
  if (m_processor != nullptr)
    m_processor->Start();
  m_sessionEndReported = false;
  m_sessionStarted = m_session != nullptr && m_session->Start();
  if (m_session != nullptr && !m_sessionStarted)
    LogError("The audio device did not start: " + DescribeDevices());
  m_stateChanged.Notify();
}

// The reverse of starting: the session stops first, so that no block is asked of a stopped
// processor. Devices and MIDI ports stay open.
void CAudioMIDIEngine::StopProcessing()
{
  m_running = false;
  m_sessionStarted = false;
  if (m_session != nullptr)
    m_session->Stop();
  if (m_processor != nullptr)
    m_processor->Stop();
  m_stateChanged.Notify();
}

// The session's own answer, which can be false while m_running is true, as after a device stopped
// by itself.
bool CAudioMIDIEngine::IsRunning() const
{
  return m_session != nullptr && m_session->IsRunning();
}

// Both arguments must be read before the change that led here, since closing the devices resets
// the state they describe.
void CAudioMIDIEngine::ReopenAndResume(bool wasActive, bool wasRunning)
{
  if (wasActive)
    OpenDevices(false);
  if (wasRunning)
    StartProcessing();
}

void CAudioMIDIEngine::SetBufferSize(int frames)
{
  const int limited = std::clamp(frames, kMinBufferSize, kMaxBufferSize);
  if (limited != frames)
  {
    LogError("A buffer of " + std::to_string(frames) + " frames cannot be used: the engine runs at " +
             std::to_string(limited) + " frames (" + std::to_string(kMinBufferSize) + " to " +
             std::to_string(kMaxBufferSize) + ").");
    if (limited == m_bufferSize)
    {
      // The field that asked for another size shows the one in use again.
      m_bufferSizeChanged.Notify();
      return;
    }
  }
  frames = limited;
  if (frames == m_bufferSize)
    return;
  const bool wasActive = WasActive();
  const bool wasRunning = m_running;
  // The old session is closed before the size changes, so it does not run on beside a size it was
  // not opened with.
  CloseDevices();
  m_bufferSize = frames;
  ReopenAndResume(wasActive, wasRunning);
  m_bufferSizeChanged.Notify();
}

// When the device does not support the new rate, FollowDeviceRate may replace it during the
// reopening. The listeners are notified after that, and so read the rate really in use.
void CAudioMIDIEngine::SetSampleRate(double rate)
{
  if (rate == m_sampleRate)
    return;
  const bool wasActive = WasActive();
  const bool wasRunning = m_running;
  CloseDevices();
  m_sampleRate = rate;
  ReopenAndResume(wasActive, wasRunning);
  m_sampleRateChanged.Notify();
}

// Returns -1 both for a channel that is not connected and for one that does not exist.
int CAudioMIDIEngine::GetInputMap(int channel) const
{
  return channel >= 0 && channel < static_cast<int>(m_inputMap.size()) ? m_inputMap[static_cast<size_t>(channel)] : -1;
}

int CAudioMIDIEngine::GetOutputMap(int channel) const
{
  return channel >= 0 && channel < static_cast<int>(m_outputMap.size()) ? m_outputMap[static_cast<size_t>(channel)]
                                                                        : -1;
}

// Takes effect through the callback without a break in the sound unless the number of device
// channels to open changes too. The device channel is stored as given; -1 disconnects.
void CAudioMIDIEngine::SetInputMap(int channel, int deviceChannel)
{
  if (channel < 0 || channel >= static_cast<int>(m_inputMap.size()))
    return;
  m_inputMap[static_cast<size_t>(channel)] = deviceChannel;
  PushMaps();
  ReopenWhenChannelsChange();
}

void CAudioMIDIEngine::ReopenWhenChannelsChange()
{
  // The counts the session was opened with follow the same rule, so a map
  // whose entries are all -1 (one channel asked for) reopens nothing.
  if (m_session == nullptr || (m_inputDevice == nullptr && m_outputDevice == nullptr))
    return;
  // With the map {0, 1} on a device with eight channels two are open. Swapping them to {1, 0}
  // reopens nothing, while {0, 3} needs four and does.
  if (ChannelsToOpen(m_inputDevice, m_inputMap, true) != m_session->GetInputsCount() ||
      ChannelsToOpen(m_outputDevice, m_outputMap, false) != m_session->GetOutputsCount())
    ReopenAndResume(true, m_running);
}

void CAudioMIDIEngine::SetOutputMap(int channel, int deviceChannel)
{
  if (channel < 0 || channel >= static_cast<int>(m_outputMap.size()))
    return;
  m_outputMap[static_cast<size_t>(channel)] = deviceChannel;
  PushMaps();
  ReopenWhenChannelsChange();
}

// The listed mode leaves the flags alone, so the list starts with the ports that were active until
// then. Reopening the ports is left to the caller.
void CAudioMIDIEngine::ApplyMIDIMode(bool inputs, int mode)
{
  (inputs ? m_midiInputsMode : m_midiOutputsMode) = mode;
  std::vector<bool>& flags = inputs ? m_midiInputActive : m_midiOutputActive;
  if (mode == kAllPorts || mode == kNoPorts)
    std::fill(flags.begin(), flags.end(), mode == kAllPorts);
  RebuildMIDIList(inputs);
}

// Builds the text that names the active ports, such as "Keys;Pad". It is empty in the other two
// modes, where the mode alone says which ports are active.
void CAudioMIDIEngine::RebuildMIDIList(bool inputs)
{
  std::string& list = inputs ? m_midiInputList : m_midiOutputList;
  list.clear();
  if ((inputs ? m_midiInputsMode : m_midiOutputsMode) != kListedPorts)
    return;
  auto& devices = inputs ? m_midiSystem.GetInputDevices() : m_midiSystem.GetOutputDevices();
  const std::vector<bool>& flags = inputs ? m_midiInputActive : m_midiOutputActive;
  for (int index = 0; index < devices.GetCount() && index < static_cast<int>(flags.size()); ++index)
  {
    if (!flags[static_cast<size_t>(index)])
      continue;
    if (!list.empty())
      list += ';';
    list += ListItemName(devices.GetAt(index)->GetName());
  }
}

void CAudioMIDIEngine::SetMIDIInputsMode(int mode)
{
  if (mode == m_midiInputsMode || mode < kNoPorts || mode > kListedPorts)
    return;
  // The mode and flags change even while no device is open; OpenMIDI then uses them at the next
  // opening. When the engine is active the ports are reopened at once, and the audio session goes
  // on.
  ApplyMIDIMode(true, mode);
  if (WasActive())
    OpenMIDI();
}

void CAudioMIDIEngine::SetMIDIOutputsMode(int mode)
{
  if (mode == m_midiOutputsMode || mode < kNoPorts || mode > kListedPorts)
    return;
  ApplyMIDIMode(false, mode);
  if (WasActive())
    OpenMIDI();
}

bool CAudioMIDIEngine::IsMIDIInputDeviceActive(int index) const
{
  return index >= 0 && index < static_cast<int>(m_midiInputActive.size()) && m_midiInputActive[static_cast<size_t>(index)];
}

bool CAudioMIDIEngine::IsMIDIOutputDeviceActive(int index) const
{
  return index >= 0 && index < static_cast<int>(m_midiOutputActive.size()) &&
         m_midiOutputActive[static_cast<size_t>(index)];
}

void CAudioMIDIEngine::SetMIDIInputDeviceActive(int index, bool active)
{
  if (index < 0 || index >= static_cast<int>(m_midiInputActive.size()) || m_midiInputActive[static_cast<size_t>(index)] == active)
    return;
  m_midiInputActive[static_cast<size_t>(index)] = active;
  RebuildMIDIList(true);
  if (WasActive())
    OpenMIDI();
}

void CAudioMIDIEngine::SetMIDIOutputDeviceActive(int index, bool active)
{
  if (index < 0 || index >= static_cast<int>(m_midiOutputActive.size()) ||
      m_midiOutputActive[static_cast<size_t>(index)] == active)
    return;
  m_midiOutputActive[static_cast<size_t>(index)] = active;
  RebuildMIDIList(false);
  if (WasActive())
    OpenMIDI();
}

// Notifies at once, on the caller's thread. A tempo that arrives by MIDI goes through
// m_tempoChangedInBlock instead.
void CAudioMIDIEngine::SetTempo(double tempo)
{
  m_callback.SetTempo(tempo);
  m_tempoChanged.Notify();
}

void CAudioMIDIEngine::SetTimeSignature(int numerator, int denominator)
{
  m_callback.SetTimeSignature(numerator, denominator);
  m_timeSigChanged.Notify();
}

void CAudioMIDIEngine::SetMTCSync(bool follow)
{
  if (follow == m_mtcFollow.load())
    return;
  m_mtcFollow.store(follow);
  // Drops what the follower gathered before, so that following does not resume from an old
  // position.
  m_sync.ResetMTCFollower();
  m_syncSettingsChanged.Notify();
}

void CAudioMIDIEngine::SetMIDIClockSync(bool follow)
{
  if (follow == m_clockFollow.load())
    return;
  m_clockFollow.store(follow);
  m_sync.ResetClockFollower();
  m_syncSettingsChanged.Notify();
}

void CAudioMIDIEngine::SetMTCOutput(bool send)
{
  if (send == m_mtcSend.load())
    return;
  // Read again by ProcessMIDIOutput in each block, so no port or session has to be reopened.
  m_mtcSend.store(send);
  m_syncSettingsChanged.Notify();
}

void CAudioMIDIEngine::SetMIDIClockOutput(bool send)
{
  if (send == m_clockSend.load())
    return;
  m_clockSend.store(send);
  m_syncSettingsChanged.Notify();
}

// Gives text such as "ALSA: Microphone / Speakers", or one name when a single device serves both
// directions. A device that is not there appears under its remembered name, which is what the
// reports of missing devices need.
std::string CAudioMIDIEngine::DescribeDevices() const
{
  std::string text = m_subSystemName.empty() ? std::string("no driver") : m_subSystemName;
  text += ": " + (m_inputDevice != nullptr && m_inputDevice->GetName() != nullptr ? m_inputDevice->GetName()
                                                                               : m_inputDeviceName);
  if (m_outputDevice != m_inputDevice)
    text += " / " + std::string(m_outputDevice != nullptr && m_outputDevice->GetName() != nullptr
                                    ? m_outputDevice->GetName()
                                    : m_outputDeviceName.c_str());
  return text;
}

void CAudioMIDIEngine::LogError(const std::string& text) const
{
  if (m_log != nullptr)
    m_log->AddMessage(Korva::Core::IMessageLog::kError, text.c_str(), 0);
}

// Reports what a remembered name asked for and the look-up did not find; without a name, as when
// nothing was chosen yet, the absence is no problem. The text is also kept in a member until the
// next opening clears it.
void CAudioMIDIEngine::ReportMissingDevices(const IO::IAudioSubSystem* subSystem, const IO::IAudioDevice* input,
                                            const IO::IAudioDevice* output)
{
  m_missingDeviceReport.clear();
  if (subSystem == nullptr)
  {
    if (!m_subSystemName.empty())
      m_missingDeviceReport = "The driver type of the setup is not there (" + DescribeDevices() +
                              "): the engine runs without a device. Once it is there, \"Restart Audio Engine\" in "
                              "the Audio/MIDI Preferences looks for it again.";
  }
  else if ((input == nullptr && !m_inputDeviceName.empty()) || (output == nullptr && !m_outputDeviceName.empty()))
    m_missingDeviceReport = "The audio device of the setup is not there (" + DescribeDevices() +
                            "): the engine runs without it. Once it is there, \"Restart Audio Engine\" in the "
                            "Audio/MIDI Preferences looks for it again; another device can be chosen there.";
  if (!m_missingDeviceReport.empty())
    LogError(m_missingDeviceReport);
}

// Tells a device that stopped by itself from a wanted stop, where m_sessionStarted is already
// false. It reports once for each start, as StartProcessing clears the mark.
void CAudioMIDIEngine::NoticeSessionEnd()
{
  if (!m_sessionStarted || m_sessionEndReported || m_session == nullptr || m_session->IsRunning())
    return;
  m_sessionEndReported = true;
  // Not reset by a start, unlike the mark above: RescanAudioDevices uses it to explain why a
  // device that came back cannot be found.
  m_sessionEndedInRun = true;
  // A JACK server's end leaves the audio system unable to look for it
  // again: "Restart Audio Engine" would not reach it once it is back.
  if (m_audioSystem.CanRescan())
    m_sessionEndReport = "The audio device stopped (" + DescribeDevices() +
                         "): the audio engine is not running. Once the device is back, \"Restart Audio Engine\" in "
                         "the Audio/MIDI Preferences opens it again.";
  else
    m_sessionEndReport = "The audio device stopped (" + DescribeDevices() +
                         "): the audio engine is not running. The audio system cannot look for it again in this "
                         "run: once the device is back, quit and start the program again, or choose another driver "
                         "type.";
  LogError(m_sessionEndReport);
  m_stateChanged.Notify();
}

// Turns what happened in the blocks since the last call into notifications and log lines.
// Listeners run here rather than in the block, where they could hold up the sound.
void CAudioMIDIEngine::DeliverBlockEvents()
{
  NoticeSessionEnd();
  // Reading and clearing are one step, so a change made by a block meanwhile is kept for the next
  // call. Several changes between two calls give one notification.
  if (m_tempoChangedInBlock.exchange(false))
    m_tempoChanged.Notify();
  m_control.NotifyBlockChanges(m_playingChangedInBlock.exchange(false), m_recordingChangedInBlock.exchange(false));
  (void)m_inputDropsReport.Report(m_callback.GetDroppedInputEvents());
  (void)m_outputDropsReport.Report(m_callback.GetDroppedWorkerEvents());
  ReportInputOverflows();
}

// Applies incoming MIDI to the transport for one block. The switches are read once at the start,
// so a setter called meanwhile counts from the next block on.
void CAudioMIDIEngine::ProcessMIDIInput(CTransportInfo& transport, double inputTime,
                                        const Korva::Containers::IConstVector<MIDI::IConstMIDIEvent>& events,
                                        int frames)
{
  SMIDISyncSettings settings;
  settings.tapTempo = &m_tapTempo;
  settings.playControl = &m_playControl;
  settings.recordControl = &m_recordControl;
  settings.rewind = &m_rewindControl;
  settings.mtcFollow = m_mtcFollow.load(std::memory_order_relaxed);
  settings.clockFollow = m_clockFollow.load(std::memory_order_relaxed);
  settings.recordOnPlay = m_recordOnPlay.load(std::memory_order_relaxed);
  settings.sampleRate = m_sampleRate;
  const SMIDISyncChanges changes = m_sync.ProcessInput(transport, settings, inputTime, events, frames);
  // Just raises a flag, which costs the block next to nothing; DeliverBlockEvents does the
  // notifying.
  if (changes.tempo)
    m_tempoChangedInBlock.store(true, std::memory_order_relaxed);
  if (changes.playing)
    m_playingChangedInBlock.store(true, std::memory_order_relaxed);
  if (changes.recording)
    m_recordingChangedInBlock.store(true, std::memory_order_relaxed);
}

// Sends clock and time code for the block as the two switches stand now; both can be on together.
void CAudioMIDIEngine::ProcessMIDIOutput(const CTransportInfo& transport, MIDI::IMIDITarget& output, int frames)
{
  m_sync.ProcessOutput(transport, output, frames, m_clockSend.load(std::memory_order_relaxed),
                       m_mtcSend.load(std::memory_order_relaxed));
}
} // namespace KorvaExt::StandAlonePlugin
