#include "Korva/Audio/VST3Host/Processing/CVST3AudioProcessor.h"

#include "Korva/Audio/DSP/Composites/IOConfigurationFunctions.h"
#include "Korva/Audio/VST3Host/Processing/VST3IOConfigurationProbe.h"
#include "Korva/System/Invokers/IThreadInvoker.h"
#include "Korva/System/Threads/RealtimeScope.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Korva::Audio::VST3Host {
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {
int CountSpeakers(SpeakerArrangement arrangement)
{
  return __builtin_popcountll(arrangement);
}

bool Differs(double current, double sent)
{
  return std::isnan(current) || std::isnan(sent) || current != sent;
}
} // namespace

void CVST3AudioProcessor::SBusBuffers::Resize(int count)
{
  buses.assign(static_cast<size_t>(count), AudioBusBuffers{});
  channels.assign(static_cast<size_t>(count), {});
  slots.clear();
}

void CVST3AudioProcessor::SBusBuffers::IndexChannels()
{
  slots.clear();
  for (auto& pointers : channels)
    for (Sample32*& pointer : pointers)
      slots.push_back(&pointer);
}

void CVST3AudioProcessor::SBusBuffers::SetChannels(int bus, int count)
{
  auto& pointers = channels[static_cast<size_t>(bus)];
  pointers.assign(static_cast<size_t>(count), nullptr);
  AudioBusBuffers& buffers = buses[static_cast<size_t>(bus)];
  buffers.numChannels = count;
  buffers.silenceFlags = 0;
  buffers.channelBuffers32 = pointers.empty() ? nullptr : pointers.data();
}

CVST3AudioProcessor::CVST3AudioProcessor(Steinberg::Vst::IAudioProcessor* processor, IComponent* component,
                                         IEditController* controller, const std::string& classId,
                                         Core::ICommand* idleListener)
    : m_params(controller)
{
  std::fill(std::begin(m_programChangeParameter), std::end(m_programChangeParameter), -1);
  std::fill(std::begin(m_programChangeSteps), std::end(m_programChangeSteps), 0);
  m_params.SetUpdateNotifier(this);
  m_processor = processor;
  if (m_processor != nullptr)
    m_processor->addRef();
  m_component = component;
  if (m_component != nullptr)
    m_component->addRef();
  m_controller = controller;
  if (m_controller != nullptr)
    m_controller->addRef();
  void* midiMapping = nullptr;
  if (controller != nullptr && controller->queryInterface(IMidiMapping::iid, &midiMapping) == kResultOk)
    m_midiMapping = static_cast<IMidiMapping*>(midiMapping);
  m_inputEvents = TVST3Ptr<CVST3EventList>(new CVST3EventList(kEventsPerBlock));
  m_outputEvents = TVST3Ptr<CVST3EventList>(new CVST3EventList(kEventsPerBlock));
  m_inputChanges = TVST3Ptr<CVST3ParameterChanges>(new CVST3ParameterChanges(m_params.GetParameterIds()));
  m_outputChanges = TVST3Ptr<CVST3ParameterChanges>(new CVST3ParameterChanges(m_params.GetParameterIds()));
  m_midiTarget.SetEventList(m_inputEvents.Get());
  if (m_component != nullptr && m_processor != nullptr)
  {
    CountBuses();
    m_processInfo = ProbeIOConfigurations(classId, m_component, m_processor);
  }
  FillBlockData();
  FindSpecialParameters();
  ReadLatency();
  m_lastSent.resize(static_cast<size_t>(m_params.GetTotalCount()));
  for (int i = 0; i < m_params.GetTotalCount(); ++i)
    m_lastSent[static_cast<size_t>(i)] = m_params.GetNormalizedValue(i);
  m_lastSentStateChanges = m_params.GetStateChangesCount();
  if (m_bypassParameter >= 0)
  {
    OnBypassParameterChanged();
    m_params.GetParam(m_bypassParameter).GetValueChangedEvent().AddListener(m_bypassListener);
  }
  if (idleListener != nullptr)
    m_idleEvent.AddListener(idleListener);
  m_loop = m_messageLoop.Get();
  m_loop->AddTimer(kIdlePeriodMs, &m_idleCommand);
  m_loop->AddTimer(kUpdatePeriodMs, &m_updateCommand);
  m_timersAdded = true;
}

CVST3AudioProcessor::~CVST3AudioProcessor()
{
  ReleaseInterfaces();
  if (m_bypassParameter >= 0)
    m_params.GetParam(m_bypassParameter).GetValueChangedEvent().RemoveListener(&m_bypassListener);
  m_messageLoop.Release();
}

void CVST3AudioProcessor::StopTimers()
{
  if (m_timersAdded)
  {
    m_loop->RemoveTimer(&m_idleCommand, false);
    m_loop->RemoveTimer(&m_updateCommand, false);
    m_timersAdded = false;
  }
}

void CVST3AudioProcessor::ReleaseInterfaces()
{
  KORVA_ASSERT_NOT_REALTIME("CVST3AudioProcessor::ReleaseInterfaces");
  StopTimers();
  m_params.ReleaseController();
  m_updateGate.Close();
  for (FUnknown** held : {reinterpret_cast<FUnknown**>(&m_processor), reinterpret_cast<FUnknown**>(&m_component),
                          reinterpret_cast<FUnknown**>(&m_midiMapping), reinterpret_cast<FUnknown**>(&m_controller)})
    if (*held != nullptr)
    {
      (*held)->release();
      *held = nullptr;
    }
}

void CVST3AudioProcessor::CountBuses()
{
  m_audioInputs = m_component->getBusCount(kAudio, kInput);
  m_audioOutputs = m_component->getBusCount(kAudio, kOutput);
  m_eventInputs = m_component->getBusCount(kEvent, kInput);
  m_eventOutputs = m_component->getBusCount(kEvent, kOutput);
  m_inputBuses.Resize(m_audioInputs);
  m_nullInputBuses.Resize(m_audioInputs);
  m_outputBuses.Resize(m_audioOutputs);
  m_nullOutputBuses.Resize(m_audioOutputs);
}

// Nothing the record holds changes after construction but the mode and the
// piece's length: the bus records and the lists stay where they are.
void CVST3AudioProcessor::FillBlockData()
{
  m_blockData = ProcessData{};
  m_blockData.processMode = kRealtime;
  m_blockData.symbolicSampleSize = kSample32;
  m_blockData.numSamples = 0;
  m_blockData.numInputs = m_audioInputs;
  m_blockData.numOutputs = m_audioOutputs;
  m_blockData.inputs = m_inputBuses.buses.empty() ? nullptr : m_inputBuses.buses.data();
  m_blockData.outputs = m_outputBuses.buses.empty() ? nullptr : m_outputBuses.buses.data();
  m_blockData.inputParameterChanges = m_inputChanges.Get();
  m_blockData.outputParameterChanges = m_outputChanges.Get();
  m_blockData.inputEvents = m_inputEvents.Get();
  m_blockData.outputEvents = m_outputEvents.Get();
  m_blockData.processContext = &m_context;
}

// The bypass parameter (the last one flagged wins) and the program-change
// parameter of each MIDI channel (the first one of the channel's unit). The
// program-change step counts are read here, once, so that the audio thread
// does not ask the controller for them.
void CVST3AudioProcessor::FindSpecialParameters()
{
  if (m_controller == nullptr)
    return;
  UnitID channelUnits[16] = {};
  bool channelUnitKnown[16] = {};
  if (auto units = TVST3Ptr<IUnitInfo>::Query(m_controller))
    for (int channel = 0; channel < 16; ++channel)
      channelUnitKnown[channel] = units->getUnitByBus(kEvent, kInput, 0, channel, channelUnits[channel]) == kResultOk;
  const int32 count = m_controller->getParameterCount();
  for (int32 i = 0; i < count; ++i)
  {
    ParameterInfo info{};
    if (m_controller->getParameterInfo(i, info) != kResultOk)
      continue;
    if ((info.flags & ParameterInfo::kIsBypass) != 0)
      m_bypassParameter = i;
    if ((info.flags & ParameterInfo::kIsProgramChange) == 0)
      continue;
    for (int channel = 0; channel < 16; ++channel)
      if (m_programChangeParameter[channel] == -1 && channelUnitKnown[channel] && channelUnits[channel] == info.unitId)
      {
        m_programChangeParameter[channel] = i;
        m_programChangeSteps[channel] = info.stepCount;
        break;
      }
  }
}

const DSP::IProcessInfo& CVST3AudioProcessor::GetProcessInfo() const
{
  return m_processInfo != nullptr ? static_cast<const DSP::IProcessInfo&>(*m_processInfo) : m_emptyProcessInfo;
}

const DSP::IIOConfiguration& CVST3AudioProcessor::GetCurrentIOConfiguration() const
{
  if (m_currentConfiguration != nullptr)
    return *m_currentConfiguration;
  return GetProcessInfo();
}

int CVST3AudioProcessor::GetTailSize() const
{
  return m_processor != nullptr ? static_cast<int>(m_processor->getTailSamples()) : 0;
}

// A plug-in answers in samples, unsigned; an answer past int's range counts
// as none.
void CVST3AudioProcessor::ReadLatency()
{
  const Steinberg::uint32 samples = m_processor != nullptr ? m_processor->getLatencySamples() : 0;
  m_latency.store(samples <= static_cast<Steinberg::uint32>(INT32_MAX) ? static_cast<int>(samples) : 0,
                  std::memory_order_relaxed);
}

void CVST3AudioProcessor::RequestLatencyRefresh()
{
  // A report from inside a block waits for the pass even where the update
  // thread also runs blocks (a test, a single-threaded host).
  if (IsUpdateThread() && !System::kAudioRole.IsHeld())
  {
    m_latencyRefreshRequested.store(false);
    ReadLatency();
    return;
  }
  m_latencyRefreshRequested.store(true);
  RequestUpdate();
}

void CVST3AudioProcessor::Initialize(const Plugin::ProcessingSettings& settings, double sampleRate)
{
  m_processedSinceTick.store(true);
  m_processing.Lock();
  m_processing.Value = true;
  m_processMode.store(settings.final ? kOffline : kRealtime);
  if (m_component != nullptr && m_processor != nullptr)
    Prepare(settings, sampleRate);
  m_prepared.store(true);
  m_processing.Unlock();
  m_processedSinceTick.store(true);
}

void CVST3AudioProcessor::Prepare(const Plugin::ProcessingSettings& settings, double sampleRate)
{
  Stop();
  m_component->setActive(false);
  m_sampleRate = sampleRate;
  m_maxBlockSize = settings.maxBlockSize > 0 ? settings.maxBlockSize : 0;
  const int blockSize = settings.maxBlockSize >= 1 ? settings.maxBlockSize : kDefaultBlockSize;
  ProcessSetup setup{m_processMode.load(), kSample32, blockSize, sampleRate};
  (void)m_processor->setupProcessing(setup);

  const CVST3ProcessInfo::CArrangementSet* chosen = ChooseArrangements(settings.ioConfigurationIndex);
  CVST3ProcessInfo::CArrangementSet set =
      chosen != nullptr ? *chosen : CVST3ProcessInfo::CArrangementSet(static_cast<size_t>(m_audioInputs + m_audioOutputs));
  std::vector<SpeakerArrangement> arrangements(set.size());
  for (size_t i = 0; i < set.size(); ++i)
    arrangements[i] = set[i].arrangement;
  (void)m_processor->setBusArrangements(arrangements.data(), m_audioInputs, arrangements.data() + m_audioInputs,
                                        m_audioOutputs);
  // What the plug-in took, whatever it said to the proposal.
  for (int i = 0; i < m_audioInputs + m_audioOutputs; ++i)
  {
    const bool input = i < m_audioInputs;
    SpeakerArrangement actual = 0;
    if (m_processor->getBusArrangement(input ? kInput : kOutput, input ? i : i - m_audioInputs, actual) == kResultOk)
      set[static_cast<size_t>(i)].arrangement = actual;
  }
  m_mappingKept = false;
  m_totalInputs = ActivateBuses(kInput, m_audioInputs, settings.inputChannels, set, 0);
  m_totalOutputs = ActivateBuses(kOutput, m_audioOutputs, settings.outputChannels, set, m_audioInputs);
  m_keptSlots.clear();
  m_keptSlots.reserve(m_inputBuses.slots.size() + m_outputBuses.slots.size());
  m_keptCleared.clear();
  m_keptCleared.reserve(m_inputBuses.slots.size());

  m_scratchSize = blockSize;
  m_scratch.resize(static_cast<size_t>(std::max(m_totalInputs, m_totalOutputs)));
  for (auto& stream : m_scratch)
  {
    if (stream == nullptr)
      stream = std::make_unique<DSP::CDynamicAudioStream>();
    stream->SetSize(blockSize);
  }
  m_latencyDelay.Configure(0, std::min(m_totalInputs, m_totalOutputs));
  m_delayFeed.SetCapacity(m_latencyDelay.GetCount());
  m_component->setActive(true);
  Start();
  ReadLatency();
  m_latencyDelay.SetDelay(GetLatency());
}

const CVST3ProcessInfo::CArrangementSet* CVST3AudioProcessor::ChooseArrangements(int configurationIndex)
{
  m_currentConfiguration = nullptr;
  if (m_processInfo == nullptr)
    return nullptr;
  const int count = m_processInfo->GetConfigurationsCount();
  if (configurationIndex >= 0 && configurationIndex < count)
  {
    m_currentConfiguration = m_processInfo->GetIOConfigurations().GetAt(configurationIndex);
    return m_processInfo->GetArrangementSet(configurationIndex);
  }
  const int best = DSP::FindBestIOConfiguration(*m_processInfo, -1, -1, m_audioInputs, m_audioOutputs);
  if (const CVST3ProcessInfo::CArrangementSet* set = m_processInfo->GetArrangementSet(best))
    return set;
  return m_processInfo->GetArrangementSet(0);
}

// Buses are used in order while the channels before them stay below the
// caller's limit; every bus keeps its channel pointers, used or not.
int CVST3AudioProcessor::ActivateBuses(BusDirection direction, int count, int channelLimit,
                                       const CVST3ProcessInfo::CArrangementSet& set, int first)
{
  SBusBuffers& buses = direction == kInput ? m_inputBuses : m_outputBuses;
  SBusBuffers& nullBuses = direction == kInput ? m_nullInputBuses : m_nullOutputBuses;
  int total = 0;
  for (int i = 0; i < count; ++i)
  {
    const SBusArrangement& entry = set[static_cast<size_t>(first + i)];
    const bool active = entry.active && (channelLimit < 0 || total < channelLimit);
    m_component->activateBus(kAudio, direction, i, active);
    const int channels = CountSpeakers(entry.arrangement);
    buses.SetChannels(i, channels);
    nullBuses.SetChannels(i, channels);
    total += channels;
  }
  buses.IndexChannels();
  nullBuses.IndexChannels();
  return total;
}

void CVST3AudioProcessor::Start()
{
  if (m_started)
    return;
  m_started = true;
  if (m_processor != nullptr)
    m_processor->setProcessing(true);
}

void CVST3AudioProcessor::Stop()
{
  if (!m_started)
    return;
  m_started = false;
  if (m_processor != nullptr)
    m_processor->setProcessing(false);
}

void CVST3AudioProcessor::Reset()
{
  Stop();
  Start();
}

void CVST3AudioProcessor::SetBypass(bool bypassed)
{
  m_settingBypass.store(true);
  const bool was = m_bypassed.exchange(bypassed);
  if (m_bypassParameter >= 0 && m_controller != nullptr)
  {
    CVST3HostParamAdapter& parameter = m_params.GetParam(m_bypassParameter);
    parameter.SetValue(bypassed ? parameter.GetInfo().GetMax() : parameter.GetInfo().GetMin());
  }
  m_settingBypass.store(false);
  if (was != bypassed)
    m_bypassChanged.Notify();
}

void CVST3AudioProcessor::OnBypassParameterChanged()
{
  if (m_settingBypass.load() || m_bypassParameter < 0 || m_controller == nullptr)
    return;
  // The value the processing side will get, so this holds on any thread.
  const bool bypassed = m_params.GetNormalizedValue(m_bypassParameter) > 0.5;
  if (m_bypassed.exchange(bypassed) != bypassed)
    m_bypassChanged.Notify();
}

// The plain value converted by the controller, then made a normalised value
// a plug-in can take: controllers convert without checking (JUCE's passes
// any number through), and a NaN would poison the plug-in's state for good.
void CVST3AudioProcessor::SetParameterValueAt(int index, int, double value)
{
  if (index < 0 || index >= m_params.GetCount() || std::isnan(value))
    return;
  CVST3HostParamAdapter& parameter = m_params.GetParam(index);
  IEditController* controller = parameter.GetController();
  if (controller == nullptr)
    return;
  const double normalized = controller->plainParamToNormalized(parameter.GetId(), value);
  if (!std::isnan(normalized))
    parameter.SetNormalizedValue(/*notify=*/false, std::clamp(normalized, 0.0, 1.0));
}

void CVST3AudioProcessor::SetUpdateThread(System::IThreadInvoker* updateThread)
{
  m_updateThread.store(updateThread);
}

// The count is an atomic of its own, read without the processing lock: the
// reader never waits for a block.
std::int64_t CVST3AudioProcessor::GetDroppedMIDIEventsCount() const
{
  return m_midiTarget.GetDroppedSysExCount();
}

bool CVST3AudioProcessor::IsUpdateThread() const
{
  System::IThreadInvoker* updateThread = m_updateThread.load();
  return updateThread != nullptr ? updateThread->IsCurrentThread() : m_loop->IsCurrentThread();
}

void CVST3AudioProcessor::OnIdleTimer()
{
  KORVA_ASSERT_THREAD_ROLE(System::kMessageLoopRole, "CVST3AudioProcessor::OnIdleTimer");
  if (m_prepared.load())
  {
    CheckWatchdog();
    FlushWhileIdle();
  }
  m_idleEvent.Notify();
}

// Processing counts as stopped after kWatchdogMs without a block or a
// preparation; the lock is only tried, a busy one waits for the next tick.
void CVST3AudioProcessor::CheckWatchdog()
{
  if (m_processedSinceTick.exchange(false))
  {
    m_idleTicks = 0;
    return;
  }
  if (!m_processing.TryLock())
    return;
  if (!m_processing.Value)
    m_idleTicks = 0;
  else if (++m_idleTicks * kIdlePeriodMs >= kWatchdogMs)
  {
    m_idleTicks = 0;
    m_processing.Value = false;
  }
  m_processing.Unlock();
}

// While no block runs, changed values reach the plug-in's processor through
// a call without samples.
void CVST3AudioProcessor::FlushWhileIdle()
{
  if (!m_processing.TryLock())
    return;
  if (!m_processing.Value && m_processor != nullptr)
  {
    m_inputChanges->Clear();
    if (QueueChangedParameters())
      FlushParameterChanges(m_inputChanges.Get());
  }
  m_processing.Unlock();
}

// Under the processing lock: every value stored since the last look that
// differs from the last one sent is queued at offset 0; true when one was.
// A value read again after the plug-in's state changed goes whatever was
// sent before: the processor took that state, so the last value sent says
// nothing of what it holds, and a value equal to it may be a change. So does
// any value set after a state began to go in, before the values were read
// again: the host's set of what it held before the state is no repeat.
bool CVST3AudioProcessor::QueueChangedParameters()
{
  bool queued = false;
  if (const std::uint32_t stateChanges = m_params.GetStateChangesCount(); stateChanges != m_lastSentStateChanges)
  {
    m_lastSentStateChanges = stateChanges;
    std::fill(m_lastSent.begin(), m_lastSent.end(), std::numeric_limits<double>::quiet_NaN());
  }
  // The lambdas run inside this call, under the lock, which the analysis
  // does not follow into them.
  double* const lastSent = m_lastSent.data();
  const auto queue = [&](int i, bool always) {
    const double current = m_params.GetNormalizedValue(i);
    double& sent = lastSent[i];
    if (!always && !Differs(current, sent))
      return;
    sent = current;
    const ParamID id = m_params.GetParameterId(i);
    if (id != kNoParamId)
      queued = m_inputChanges->AddPoint(id, 0, current) || queued;
  };
  m_params.GetRereadValues().TakeMarked([&](int i) { queue(i, true); });
  m_params.GetChangedValues().TakeMarked([&](int i) { queue(i, false); });
  return queued;
}

void CVST3AudioProcessor::OnUpdateTimer()
{
  KORVA_ASSERT_THREAD_ROLE(System::kMessageLoopRole, "CVST3AudioProcessor::OnUpdateTimer");
  if (m_updateRequested.exchange(0) == 0 || m_updatePosted.exchange(1) == 1)
    return;
  System::IThreadInvoker* updateThread = m_updateThread.load();
  if (!m_updateGate.Post(updateThread != nullptr ? *updateThread : *m_loop, m_mainThreadUpdate))
    m_updatePosted.store(0);
}

void CVST3AudioProcessor::OnMainThreadUpdate()
{
  m_updatePosted.store(0);
  if (m_latencyRefreshRequested.exchange(false))
    ReadLatency();
  m_params.RunUpdatePass();
}
} // namespace Korva::Audio::VST3Host
