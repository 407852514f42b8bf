/*
 * Runs a plug-in core as a VST3 component: it answers the host's bus and setup calls, prepares the
 * processor, and feeds it blocks. Bus and setup calls only collect into m_settings;
 * PrepareIfChanged compares that with what the processor was last initialized with and starts it
 * again when they differ. In process, parameter queues and events become one list of MIDI events,
 * the host's buffers are mapped to the core's channels, the processor runs, and the leftover
 * outputs are filled. The mapping is kept from block to block until the host's buffers differ or
 * ForgetMapping marks it stale. A timer on the message-loop thread sends latency changes, renamed
 * parameters and owed edits to the host.
 */
#include "KorvaExt/VST3Plugin/CVST3Plug.h"
#include "Korva/System/Threads/CThread.h"

#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/DSP/Composites/IOConfigurationFunctions.h"
#include "Korva/Audio/MIDI/BlockEventCapacity.h"
#include "Korva/Audio/MIDI/SortMIDIEvents.h"
#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternals.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIController.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/Plugin/Editor/ICustomPluginGUI.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/Audio/Plugin/MIDI/SysExPieces.h"
#include "Korva/Audio/VST3Host/Module/VST3Strings.h"
#include "Korva/Audio/VST3Host/Processing/VST3MIDIConversion.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/System/Threads/CMessageLoopThread.h"
#include "KorvaExt/VST3Plugin/CVST3Controller.h"
#include "KorvaExt/VST3Plugin/CVST3TransportInfo.h"
#include "KorvaExt/VST3Plugin/VST3AddedParamEvents.h"
#include "KorvaExt/VST3Plugin/VST3IOMatching.h"
#include "KorvaExt/VST3Plugin/VST3StateStream.h"
#include "Platform/Lifetime/ClosedAtUnload.h"

#include <string>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace KorvaExt::VST3Plugin {
using namespace Steinberg;
using namespace Steinberg::Vst;
using Korva::Audio::DSP::IBusInfo;
using Korva::Audio::DSP::IIOConfiguration;
using Korva::Audio::MIDI::CMIDIEvent;
using Korva::Audio::Plugin::CAudioPluginFromCore;
using Korva::Audio::Plugin::CAudioPluginInternals;

namespace {
// The block's events as the core reads them.
class CEventsView : public Korva::Containers::IConstVector<Korva::Audio::MIDI::IConstMIDIEvent>
{
public:
  // Holds a reference and copies nothing, so it must not outlive the list or the block it is made
  // for.
  explicit CEventsView(const Korva::Core::Array<CMIDIEvent>& events) : m_events(events) {}
  int GetCount() const override { return m_events.GetSize(); }
  const Korva::Audio::MIDI::IConstMIDIEvent* GetAt(int index) const override { return &m_events[index]; }

private:
  const Korva::Core::Array<CMIDIEvent>& m_events;
};

// Whether the host's setup is the same; the return to "Init" is a choice
// of the first preparation only, not something the host changed.
bool SameSettings(const Korva::Audio::Plugin::ProcessingSettings& a,
                  const Korva::Audio::Plugin::ProcessingSettings& b)
{
  // The sample rate is not part of these settings; PrepareIfChanged compares it separately.
  return a.maxBlockSize == b.maxBlockSize &&
         a.changeSlots == b.changeSlots && a.ioConfigurationIndex == b.ioConfigurationIndex &&
         a.inputChannels == b.inputChannels && a.outputChannels == b.outputChannels && a.final == b.final;
}

void ReportError(const char* what, const char* detail)
{
  Korva::System::AddThreadLogMessage(Korva::Core::IMessageLog::kError, (std::string("VST3 plug-in: ") + what + ": " + detail).c_str());
}

// A bus's channel count in a configuration; a configuration that lists no
// buses has one bus per direction holding all its channels.
int BusChannels(const Korva::Containers::IConstVector<IBusInfo>& buses, int totalChannels, int index)
{
  // A configuration of 2 channels without a bus list answers 2 for bus 0 and 0 for any other
  // index.
  if (buses.GetCount() == 0)
    return index == 0 ? totalChannels : 0;
  const IBusInfo* bus = index < buses.GetCount() ? buses.GetAt(index) : nullptr;
  return bus != nullptr ? bus->GetChannelsCount() : 0;
}

int BusCount(const Korva::Containers::IConstVector<IBusInfo>& buses, int totalChannels)
{
  // Without a list, a direction that has channels counts as one bus, and a direction with none has
  // no bus.
  return buses.GetCount() > 0 ? buses.GetCount() : (totalChannels > 0 ? 1 : 0);
}

void FillBus(BusInfo& info, BusDirection direction, int index, int channels, const char* name)
{
  // The record goes to the host as it is, so no field may keep an old value.
  std::memset(&info, 0, sizeof(info));
  info.mediaType = kAudio;
  info.direction = direction;
  info.channelCount = channels;
  // Only inputs after the first are auxiliary; each output bus is a main bus.
  info.busType = (direction == kInput && index > 0) ? kAux : kMain;
  std::string text = name != nullptr ? name : "";
  // A bus without a name is called "Main" at index 0; input 1 becomes "Aux In 1" and output 1 "Aux
  // Out 1".
  if (text.empty())
    text = index == 0 ? "Main" : std::string(direction == kInput ? "Aux In " : "Aux Out ") + std::to_string(index);
  Korva::Audio::VST3Host::ToUTF16(text.c_str(), info.name, 128);
}

// Runs a host call's body and turns an exception into the given failure value, because none may
// cross the plug-in's binary interface. Logging builds strings, so process has its own handler,
// which stays silent on the audio thread.
template <class T>
T CallSafely(T failure, auto&& call)
{
  try
  {
    return call();
  }
  catch (const std::exception& error)
  {
    ReportError("a host call failed", error.what());
  }
  catch (...)
  {
    ReportError("a host call failed", "unknown exception");
  }
  return failure;
}
} // namespace

// Gives a speaker mask whose number of set bits equals the channel count, since setBusArrangements
// reads a channel count back from a mask by counting bits. For example, 0x3f has six bits and
// stands for 6 channels.
SpeakerArrangement CVST3Plug::DefaultArrangement(int channels)
{
  switch (channels)
  {
  case 0:
    return 0;
  case 1:
    return 0x80000;
  case 2:
    return 0x3;
  case 3:
    return 0x7;
  case 4:
    return 0x107;
  case 5:
    return 0x37;
  case 6:
    return 0x3f;
  case 7:
    return 0x13f;
  case 8:
    return 0xff;
  case 9:
    return 0x2d037;
  case 10:
    return 0x2d03f;
  case 11:
    return 0x2d83f;
  case 12:
    return 0x2f83f;
  case 13:
    return 0x2fe37;
  case 14:
    return 0x2fe3f;
  case 24:
    return 0x7307ffff;
  default:
    // Other counts take the lowest bits: 16 channels give 0xffff. A shift by 64 would be
    // undefined, so 64 channels and more get all bits.
    return channels >= 64 ? ~SpeakerArrangement{0} : (SpeakerArrangement{1} << channels) - 1;
  }
}

// The order matters. The bus records are sized before they are filled, the controller is built on
// the finished processor, and the timer starts only once the controller and streams exist, because
// OnTimer uses the controller from the loop's thread.
CVST3Plug::CVST3Plug(const Korva::Audio::Plugin::PluginCreationRecord& record)
    : m_plugin(std::make_unique<CAudioPluginFromCore>(std::make_unique<CAudioPluginInternals>(record, "VST3"))),
      m_processor(m_plugin->GetAudioProcessor()), m_extension(*m_plugin)
{
  const auto& processInfo = m_processor.GetProcessInfo();
  // Sized once for the configuration with the most buses and at least one. Later configurations
  // refill these records without changing their number, so the host sees a constant bus count.
  m_inputBuses.resize(static_cast<size_t>(std::max(1, Korva::Audio::DSP::GetMaxInputBusesCount(processInfo))));
  m_outputBuses.resize(static_cast<size_t>(std::max(1, Korva::Audio::DSP::GetMaxOutputBusesCount(processInfo))));
  SetBusesFromConfiguration(Korva::Audio::DSP::GetIOConfigurationAt(processInfo, -1));
  // Stays at -1 until setBusArrangements finds a configuration that matches the host's buses.
  m_settings.ioConfigurationIndex = -1;
  m_preparedSettings = m_settings;
  // The controller's count starts at 1, and that reference is the component's own;
  // ReleaseController gives it back.
  m_controller =
      new CVST3Controller(m_processor, &m_plugin->GetInternals().GetMIDIController().GetOutputCCSettings());
  m_controller->SetUpdateNotifier(this);
  m_controller->SetDisplayInfos(m_plugin->GetInternals().GetCore());
  m_controller->SetFactoryPresets(&m_plugin->GetInternals().GetFactoryPresets());
  m_controller->SetEditor(m_plugin->GetInternals().GetEditor(), static_cast<IComponent*>(this));
  // Room for events until the first preparation reserves it by block size.
  m_events.SetCapacity(Korva::Audio::MIDI::kFewestBlockEvents);
  m_latency.store(m_processor.GetLatency());
  // Asked without reading: a read has the grid publish after every block.
  m_tailPublished = m_processor.PublishesTailSize();
  m_tail.store(m_processor.GetTailSize());
  SizeStreams();
  m_loop.Get()->AddTimer(kTimerPeriodMs, &m_timer);
  Korva::Platform::RegisterOpenObject(this, &CloseLeftOpen);
}

CVST3Plug::~CVST3Plug()
{
  // Unregistered first, so that CloseLeftOpen is not called for an object already being destroyed.
  Korva::Platform::UnregisterOpenObject(this);
  // The timer goes before the controller it uses. It is a member of this object, hence deleteIt is
  // false.
  m_loop.Get()->RemoveTimer(&m_timer, /*deleteIt=*/false);
  ReleaseController(false);
  // The extension works on the plug-in, so its lock is given up while the plug-in still exists.
  m_extension.ReleaseHeldLock();
  m_plugin.reset();
}

void CVST3Plug::ReleaseController(bool everyReference)
{
  // The member is cleared first, which makes a second call harmless: after CloseLeftOpen the
  // destructor comes here again and finds null.
  CVST3Controller* controller = std::exchange(m_controller, nullptr);
  if (controller == nullptr)
    return;
  // The host may keep its own reference to the controller after the component is gone. The
  // notifier is this object and must not be called any more, and the handler is dropped so that no
  // further edit is sent.
  controller->SetUpdateNotifier(nullptr);
  controller->DetachComponentHandler();
  // Used at unload, when references the host never returned are dropped as well. The release that
  // returns 0 has deleted the controller, so the loop must not touch it again.
  if (everyReference)
    while (controller->release() > 0)
    {
    }
  else
    controller->release();
}

// Called for a component that was still registered when the module unloads. The pointer is the
// CVST3Plug pointer the constructor registered, so the cast back is exact.
void CVST3Plug::CloseLeftOpen(void* component)
{
  auto* plug = static_cast<CVST3Plug*>(component);
  // The timer first: it reaches the controller from its thread.
  plug->m_loop.Get()->RemoveTimer(&plug->m_timer, /*deleteIt=*/false);
  plug->ReleaseController(true);
  // Drops the references the host left behind until the component deletes itself; plug is dangling
  // once the loop ends.
  while (plug->release() > 0)
  {
  }
}

// Component and controller are offered as one object: requests for the edit controller, MIDI
// mapping or units go to m_controller, which counts its own reference, so that path returns before
// the addRef here. The other interfaces are bases of this class, each needing its own cast.
tresult PLUGIN_API CVST3Plug::queryInterface(const TUID iid, void** object)
{
  if (object == nullptr)
    return kInvalidArgument;
  *object = nullptr;
  if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, IPluginBase::iid) ||
      FUnknownPrivate::iidEqual(iid, IComponent::iid))
    *object = static_cast<IComponent*>(this);
  else if (FUnknownPrivate::iidEqual(iid, IAudioProcessor::iid))
    *object = static_cast<IAudioProcessor*>(this);
  else if (FUnknownPrivate::iidEqual(iid, IProcessContextRequirements::iid))
    *object = static_cast<IProcessContextRequirements*>(this);
  else if (FUnknownPrivate::iidEqual(iid, ChannelContext::IInfoListener::iid))
    *object = static_cast<ChannelContext::IInfoListener*>(this);
  else if (FUnknownPrivate::iidEqual(iid, Korva::Audio::VST3Host::IVTAExtensionInterface::iid))
    *object = static_cast<Korva::Audio::VST3Host::IVTAExtensionInterface*>(this);
  else if (FUnknownPrivate::iidEqual(iid, IEditController::iid) ||
           FUnknownPrivate::iidEqual(iid, IMidiMapping::iid) || FUnknownPrivate::iidEqual(iid, IUnitInfo::iid))
    return m_controller->queryInterface(iid, object);
  if (*object == nullptr)
    return kNoInterface;
  addRef();
  return kResultOk;
}

uint32 PLUGIN_API CVST3Plug::release()
{
  // The count is copied because the object may be deleted before the return.
  const uint32 left = --m_references;
  if (left == 0)
    delete this;
  return left;
}

tresult PLUGIN_API CVST3Plug::Invoke(int32 request, void* data, int32* size)
{
  return CallSafely<tresult>(kInternalError, [&]() -> tresult {
    // A missing size is passed on as -1, which distinguishes it from a size of 0.
    return m_extension.Handle(request, size != nullptr ? *size : -1, data) ? kResultOk : kResultFalse;
  });
}

// ---- Buses ----

std::vector<CVST3Plug::SBusRecord>* CVST3Plug::GetRecords(BusDirection dir)
{
  // A direction that is neither input nor output gives null, which callers must check before using
  // the result.
  if (dir == kInput)
    return &m_inputBuses;
  if (dir == kOutput)
    return &m_outputBuses;
  return nullptr;
}

void CVST3Plug::SetBusesFromConfiguration(const IIOConfiguration& configuration)
{
  // The records below change which channels are active, so the buffer mapping of earlier blocks no
  // longer holds.
  ForgetMapping();
  const int inputs = configuration.GetInputsInfo().GetCount();
  const int outputs = configuration.GetOutputsInfo().GetCount();
  for (BusDirection dir : {kInput, kOutput})
  {
    const bool input = dir == kInput;
    const auto& buses = input ? configuration.GetInputBusesInfo() : configuration.GetOutputBusesInfo();
    const int total = input ? inputs : outputs;
    const int count = BusCount(buses, total);
    std::vector<SBusRecord>& records = *GetRecords(dir);
    // Walks all records, not only the configuration's buses. With 3 records and a configuration of
    // 1 bus, records 1 and 2 stay visible to the host as inactive two-channel buses named
    // "Unused".
    for (size_t b = 0; b < records.size(); ++b)
    {
      SBusRecord& record = records[b];
      const int index = static_cast<int>(b);
      if (index < count)
      {
        // Null when the configuration lists no buses; BusChannels then gives bus 0 all channels
        // and FillBus supplies the name.
        const IBusInfo* bus = index < buses.GetCount() ? buses.GetAt(index) : nullptr;
        FillBus(record.info, dir, index, BusChannels(buses, total, index), bus != nullptr ? bus->GetName() : nullptr);
        record.info.flags = BusInfo::kDefaultActive;
        record.active = true;
      }
      else
      {
        FillBus(record.info, dir, index, 2, "Unused");
        record.info.busType = (index == 0 || !input) ? kMain : kAux;
        record.active = false;
      }
      // Set after FillBus, whose channel count it depends on.
      record.arrangement = DefaultArrangement(record.info.channelCount);
    }
  }
}

int32 PLUGIN_API CVST3Plug::getBusCount(MediaType type, BusDirection dir)
{
  // There is one event bus in each direction. The audio count is the fixed number of records,
  // unused ones included.
  if (type == kEvent)
    return 1;
  const auto* records = type == kAudio ? GetRecords(dir) : nullptr;
  return records != nullptr ? static_cast<int32>(records->size()) : 0;
}

tresult PLUGIN_API CVST3Plug::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& info)
{
  std::memset(&info, 0, sizeof(info));
  if (type == kEvent)
  {
    info.mediaType = kEvent;
    info.direction = dir;
    info.channelCount = 16;
    Korva::Audio::VST3Host::ToUTF16(dir == kInput ? "MIDI In" : "MIDI Out", info.name, 128);
    info.busType = kMain;
    info.flags = BusInfo::kDefaultActive;
    return kResultOk;
  }
  if (type != kAudio)
    return kResultOk;
  const auto* records = GetRecords(dir);
  if (records == nullptr || index < 0 || static_cast<size_t>(index) >= records->size())
    return kResultFalse;
  info = (*records)[static_cast<size_t>(index)].info;
  return kResultOk;
}

tresult PLUGIN_API CVST3Plug::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
  auto* records = type == kAudio ? GetRecords(dir) : nullptr;
  if (records == nullptr)
    return kResultOk;
  if (index < 0 || static_cast<size_t>(index) >= records->size())
    return kResultFalse;
  (*records)[static_cast<size_t>(index)].active = state != 0;
  // MapStreams reads the active flags, but IsMappedAlready compares only what the host hands over
  // and would not notice this change.
  ForgetMapping();
  return kResultOk;
}

tresult PLUGIN_API CVST3Plug::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                                 int32 numOuts)
{
  return CallSafely<tresult>(kInternalError, [&]() -> tresult {
    if ((numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr) || numIns < 0 || numOuts < 0)
      return kInvalidArgument;
    m_settings.ioConfigurationIndex = -1;
    std::vector<int> inChannels(static_cast<size_t>(numIns));
    std::vector<int> outChannels(static_cast<size_t>(numOuts));
    // An arrangement is a mask with one bit per speaker, so its channel count is the number of set
    // bits: 0x3 gives 2 and 0x3f gives 6.
    for (int32 i = 0; i < numIns; ++i)
      inChannels[static_cast<size_t>(i)] = std::popcount(static_cast<uint64_t>(inputs[i]));
    for (int32 i = 0; i < numOuts; ++i)
      outChannels[static_cast<size_t>(i)] = std::popcount(static_cast<uint64_t>(outputs[i]));
    const SIOMatch match =
      MatchIOConfiguration(m_processor.GetProcessInfo(), inChannels, outChannels,
                           static_cast<int>(m_inputBuses.size()), static_cast<int>(m_outputBuses.size()));
    if (match.index < 0)
      return kResultFalse;
    m_settings.ioConfigurationIndex = match.index;
    // Refills every record with the configuration's defaults, so it has to run before the host's
    // arrangements are applied on top.
    SetBusesFromConfiguration(Korva::Audio::DSP::GetIOConfigurationAt(m_processor.GetProcessInfo(), match.index));
    // An exact match takes the host's arrangements; otherwise only those
    // whose channel count the bus already has.
    const bool exact = match.exact;
    const auto apply = [exact](std::vector<SBusRecord>& records, const SpeakerArrangement* wanted, int32 count) {
      for (size_t b = 0; b < records.size() && static_cast<int32>(b) < count; ++b)
      {
        const int channels = std::popcount(static_cast<uint64_t>(wanted[b]));
        SBusRecord& record = records[b];
        // A match that is not exact keeps the configuration's own count. If the host asks for 6
        // channels on a 2-channel bus, the bus stays at 2 with its default arrangement.
        if (exact)
          record.info.channelCount = channels;
        if (exact || record.info.channelCount == channels)
          record.arrangement = wanted[b];
      }
    };
    apply(m_inputBuses, inputs, numIns);
    apply(m_outputBuses, outputs, numOuts);
    // Follows the applied arrangements, because the counts depend on the channel counts just
    // stored.
    UpdateChannelCounts();
    // An inactive component waits: setActive or setupProcessing prepares it with the new settings.
    if (m_active)
      PrepareIfChanged();
    // After kResultFalse a VST3 host is expected to ask getBusArrangement for what the plug-in
    // took instead, which the records now hold.
    return exact ? kResultOk : kResultFalse;
  });
}

tresult PLUGIN_API CVST3Plug::setChannelContextInfos(IAttributeList* list)
{
  return CallSafely<tresult>(kInternalError, [&]() -> tresult {
    TChar name[128] = {};
    // getString takes the size of the buffer in bytes, not in characters. A missing list or name
    // clears the track name, so an old one does not linger.
    if (list != nullptr && list->getString(ChannelContext::kChannelNameKey, name, sizeof(name)) == kResultTrue)
      m_trackName = Korva::Audio::VST3Host::ToUTF8(name, 128);
    else
      m_trackName.clear();
    return kResultOk;
  });
}

tresult PLUGIN_API CVST3Plug::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arrangement)
{
  const auto* records = GetRecords(dir);
  if (records == nullptr || index < 0 || static_cast<size_t>(index) >= records->size())
    return kResultFalse;
  arrangement = (*records)[static_cast<size_t>(index)].arrangement;
  return kResultOk;
}

// Works out how many channels the processor is set up for: the active buses of the configuration,
// each limited to the smaller of its own and the host's channel count. A 2-channel bus the host
// arranged as mono adds 1, and an inactive bus adds 0.
void CVST3Plug::UpdateChannelCounts()
{
  const IIOConfiguration& configuration =
      Korva::Audio::DSP::GetIOConfigurationAt(m_processor.GetProcessInfo(), m_settings.ioConfigurationIndex);
  const auto count = [](const std::vector<SBusRecord>& records, const Korva::Containers::IConstVector<IBusInfo>& buses,
                        int total) {
    int channels = 0;
    // Records beyond the configuration's buses are the unused ones and are not counted.
    const int n = std::min(static_cast<int>(records.size()), BusCount(buses, total));
    for (int b = 0; b < n; ++b)
      if (records[static_cast<size_t>(b)].active)
        channels += std::min(BusChannels(buses, total, b), records[static_cast<size_t>(b)].info.channelCount);
    return channels;
  };
  m_settings.inputChannels =
      count(m_inputBuses, configuration.GetInputBusesInfo(), configuration.GetInputsInfo().GetCount());
  m_settings.outputChannels =
      count(m_outputBuses, configuration.GetOutputBusesInfo(), configuration.GetOutputsInfo().GetCount());
}

// ---- Preparation ----

tresult PLUGIN_API CVST3Plug::canProcessSampleSize(int32 size)
{
  // Only 32-bit float blocks are processed; process refuses any other size with the same test.
  return size == kSample32 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API CVST3Plug::setupProcessing(ProcessSetup& setup)
{
  return CallSafely<tresult>(kInternalError, [&]() -> tresult {
    // A rate nothing can run at is refused, and the setup kept as it was.
    if (!std::isfinite(setup.sampleRate) || setup.sampleRate <= 0.0)
      return kInvalidArgument;
    // The rate and settings are stored before PrepareIfChanged, which reads only the members.
    m_settings.maxBlockSize = setup.maxSamplesPerBlock;
    m_settings.final = setup.processMode == kOffline;
    m_sampleRate = setup.sampleRate;
    PrepareIfChanged();
    // The answer concerns the sample size alone; the block size and rate have been taken by then
    // either way.
    return canProcessSampleSize(setup.symbolicSampleSize);
  });
}

tresult PLUGIN_API CVST3Plug::setActive(TBool state)
{
  return CallSafely<tresult>(kInternalError, [&]() -> tresult {
    // Deactivating only clears the flag. The processor stays prepared, so activating again with
    // the same setup does not initialize it anew.
    m_active = state != 0;
    if (m_active)
      PrepareIfChanged();
    return kResultOk;
  });
}

// Initializes the processor if the rate or settings differ from the last time, and returns whether
// it did. Hosts call setupProcessing and setActive in a row: the first, at 48000 Hz with blocks of
// 512, prepares; the second finds nothing changed and keeps the processor's state. A later block
// size of 1024 prepares it again.
bool CVST3Plug::PrepareIfChanged()
{
  // No rate is known before the first setupProcessing, so an earlier change of buses is only
  // remembered in m_settings.
  if (m_sampleRate <= 0.0)
    return false;
  Korva::Audio::Plugin::ProcessingSettings settings = m_settings;
  // The first preparation returns to "Init" only when the host has not
  // restored a state of its own before it.
  settings.resetToDefaults = !m_prepared && !m_stateRestored;
  if (m_prepared && m_sampleRate == m_preparedRate && SameSettings(settings, m_preparedSettings))
    return false;
  m_processor.Initialize(settings, m_sampleRate);
  m_preparedSettings = settings;
  m_preparedRate = m_sampleRate;
  m_prepared = true;
  ++m_preparations;
  m_latency.store(m_processor.GetLatency());
  m_tail.store(m_processor.GetTailSize());
  // Runs after Initialize because the sizes come from the processor's current configuration.
  SizeStreams();
  // The host's events of a block get the block's room (never less than
  // they had): what does not fit is dropped, never made room for.
  Korva::Audio::MIDI::ReserveBlockEvents(m_events, Korva::Audio::MIDI::BlockEventCapacity(settings.maxBlockSize));
  return true;
}

void CVST3Plug::SizeStreams()
{
  const IIOConfiguration& configuration = m_processor.GetCurrentIOConfiguration();
  const size_t inputs = static_cast<size_t>(configuration.GetInputsInfo().GetCount());
  const size_t outputs = static_cast<size_t>(configuration.GetOutputsInfo().GetCount());
  // At least one frame, so that a block size of zero or less cannot wrap to a huge unsigned size.
  const size_t frames = static_cast<size_t>(std::max(1, m_settings.maxBlockSize));
  // The channels and scratch buffers may move: the next block lists and
  // points them again.
  m_inputChannels.Resize(static_cast<int>(inputs));
  m_outputChannels.Resize(static_cast<int>(outputs));
  // One buffer per core output, since any output may lack a host buffer and need its own.
  m_scratch.resize(outputs);
  for (auto& buffer : m_scratch)
    buffer.assign(frames, 0.0f);
  // The scratch buffers bound a block; without outputs nothing does.
  m_maxFrames = outputs > 0 ? static_cast<int32>(frames) : int32{1} << 30;
  ForgetMapping();
}

tresult PLUGIN_API CVST3Plug::setProcessing(TBool state)
{
  return CallSafely<tresult>(kInternalError, [&]() -> tresult {
    if (state != 0)
    {
      // The host may have changed its buffers while stopped, so the first block maps them anew.
      // The reset comes before the start, so that processing begins without the previous run's
      // state.
      ForgetMapping();
      m_processor.Reset();
      m_processor.Start();
    }
    else
    {
      // The outputs' long gestures end with processing.
      m_controller->EndOutputEdits();
      m_processor.Stop();
    }
    return kResultOk;
  });
}

uint32 PLUGIN_API CVST3Plug::getTailSamples()
{
  // A processor that publishes its tail is read here, on the host's thread;
  // any other as the last block left it.
  const int32 tail = m_tailPublished ? m_processor.GetPublishedTailSize().value_or(0) : m_tail.load();
  // A negative tail from the processor means one that does not end, for which VST3 has its own
  // constant.
  return tail < 0 ? kInfiniteTail : static_cast<uint32>(tail);
}

Korva::Audio::Plugin::CAudioPluginInternalsBase& CVST3Plug::GetInternals()
{
  return m_plugin->GetInternals();
}

void CVST3Plug::RequestUpdate()
{
  // Only sets an atomic flag; the edits themselves go out with the controller's next flush.
  m_controller->RequestHostFlush();
}

void CVST3Plug::OnTimer()
{
  // The processor keeps its latency where any thread may read it: a block
  // that changed it is seen here, not looked for in every block.
  // The exchange tells the host once, also when a test's tick meets the
  // loop's.
  int32 restart = 0;
  // Compares the latency with the value last stored as known. If another tick stores the new one
  // first, the exchange fails and this tick does not announce it.
  const int32 latency = m_processor.GetLatency();
  int32 told = m_latency.load(std::memory_order_relaxed);
  if (latency != told && m_latency.compare_exchange_strong(told, latency, std::memory_order_relaxed))
    restart |= kLatencyChanged;
  // A parameter's name, unit, steps or default changed (a macro renamed).
  if (m_plugin->GetInternals().TakeDisplayChanged())
    restart |= kParamTitlesChanged;
  // Runs on every tick, also with no flags, because this is what sends the adapters' owed edits.
  m_controller->FlushHostEdits(restart);
  // The audio thread only counts what its reserved room refused; the line
  // is written here, where allocating is allowed.
  const std::lock_guard<std::mutex> report(m_outputDropsLock);
  (void)m_outputDropsReport.Report(m_midiOutput.GetDroppedSysExCount() + m_midiOutput.GetRefusedCount());
}

// ---- State ----

tresult PLUGIN_API CVST3Plug::getState(IBStream* stream)
{
  return CallSafely<tresult>(kInternalError, [&]() -> tresult {
    if (stream == nullptr)
      return kInvalidArgument;
    Korva::Serialization::CXmlDataObject document(VST3StateStream::kRootName);
    if (!m_plugin->SerializeTo(document))
      return kResultFalse;
    char* text = nullptr;
    const bool printed = document.SaveToString(text) && text != nullptr;
    // The printed text is an array the caller must free. It is copied and freed before the stream
    // is written, so an exception in the host's stream leaks nothing.
    const std::string copy = printed ? text : "";
    delete[] text;
    if (!printed)
      return kResultFalse;
    return VST3StateStream::Write(stream, copy) ? kResultOk : kResultFalse;
  });
}

tresult PLUGIN_API CVST3Plug::setState(IBStream* stream)
{
  return CallSafely<tresult>(kInternalError, [&]() -> tresult {
    std::string text;
    // The state passes three gates: the stream is read, the document is parsed, and the plug-in
    // takes it. Until the third, the plug-in has not been touched, so a damaged stream leaves its
    // current state alone.
    const VST3StateStream::EReadResult read = VST3StateStream::Read(stream, text);
    if (read != VST3StateStream::EReadResult::kOk)
    {
      ReportError("the host's state was refused", VST3StateStream::Describe(read));
      return kInvalidArgument;
    }
    Korva::Serialization::CXmlDataObject document;
    if (!document.LoadFromString(text.c_str(), text.size()))
    {
      ReportError("the host's state was refused", "the document does not load");
      return kInvalidArgument;
    }
    if (!m_plugin->DeSerializeFrom(document))
    {
      ReportError("the host's state was refused", "the plug-in could not read it");
      return kInvalidArgument;
    }
    // Set only after the state was accepted. It keeps the first preparation from returning to
    // "Init" and discarding what the host restored.
    m_stateRestored = true;
    m_latency.store(m_processor.GetLatency());
    m_tail.store(m_processor.GetTailSize());
    return kResultOk;
  });
}

// ---- Processing ----

void CVST3Plug::AppendEvent(const CMIDIEvent& event)
{
  // The store is reserved; a block bringing more events than it holds
  // loses the excess rather than allocating on the audio thread.
  if (m_events.GetSize() >= m_events.GetCapacity())
    return;
  const int index = m_events.GetSize();
  m_events.SetSize(index + 1);
  m_events[index] = event;
}

// Splits the host's queues by id: input parameters go to the processor, while MIDI controller and
// program change parameters become MIDI events. Queues for other ids are skipped.
void CVST3Plug::ReadParameterChanges(IParameterChanges* changes)
{
  if (changes == nullptr)
    return;
  const CVST3ParamLayout& layout = m_controller->GetLayout();
  CMIDIEvent event;
  const int32 queues = changes->getParameterCount();
  for (int32 q = 0; q < queues; ++q)
  {
    IParamValueQueue* queue = changes->getParameterData(q);
    if (queue == nullptr)
      continue;
    const ParamID id = queue->getParameterId();
    const int32 points = queue->getPointCount();
    int32 offset = 0;
    ParamValue value = 0.0;
    if (layout.IsInput(id))
    {
      // Only the queue's last point is used. With 0.2 at sample 0 and 0.8 at sample 64, the
      // processor gets 0.8 at offset 64. Controllers, in contrast, turn each point into an event.
      if (points > 0 && queue->getPoint(points - 1, offset, value) == kResultOk)
        m_controller->SetInputFromHost(static_cast<int>(id), offset, value);
      continue;
    }
    int channel = 0;
    int controller = 0;
    const bool isController = layout.GetController(id, channel, controller);
    const int programChannel = layout.GetProgramChangeChannel(id);
    if (!isController && programChannel < 0)
      continue;
    for (int32 p = 0; p < points; ++p)
    {
      if (queue->getPoint(p, offset, value) != kResultOk)
        continue;
      if (isController)
        MakeControllerEvent(channel, controller, value, offset, event);
      else
        MakeProgramChangeEvent(programChannel, value, offset, event);
      AppendEvent(event);
      // Queues are read one after another, so times can run backwards: one queue may give samples
      // 10 and 300 and the next one 5.
      m_eventsNeedSorting = true;
    }
  }
}

void CVST3Plug::ReadEvents(IEventList* events)
{
  if (events == nullptr)
    return;
  CMIDIEvent converted;
  const int32 count = events->getEventCount();
  for (int32 i = 0; i < count; ++i)
  {
    Event event{};
    if (events->getEvent(i, event) != kResultOk)
      continue;
    if (event.type == Event::kDataEvent)
    {
      // System exclusive data may be longer than one event holds, so it is split into pieces
      // within the reserved capacity. Other kinds of data event are dropped.
      if (event.data.bytes != nullptr && event.data.type == DataEvent::kMidiSysEx)
        Korva::Audio::Plugin::AppendSysExPieces(event.data.bytes, static_cast<int>(event.data.size),
                                                std::max(0, event.sampleOffset), m_events, m_events.GetCapacity());
      continue;
    }
    if (VST3Utils::ConvertVST3EventToMIDI(event, converted))
    {
      // A negative offset is moved to the block's first sample, since event times count from
      // there.
      converted.SetTime(std::max(0, event.sampleOffset));
      AppendEvent(converted);
    }
  }
}

namespace {
// The buses a block hands in one direction: none without a list.
int32 HostBusCount(const AudioBusBuffers* buses, int32 count)
{
  // A null list counts as no buses whatever number comes with it, so IsSame and Remember do not
  // index a null pointer.
  return buses != nullptr ? std::max<int32>(0, count) : 0;
}
} // namespace

// Compares the host's buses with the words Remember stored: for each bus its channel count, its
// silence flags, then one word per channel pointer. A stereo bus takes four words, {2, flags,
// left, right}. A stored count of -1 equals no count of HostBusCount, so nothing matches it.
bool CVST3Plug::SMappedBuses::IsSame(const AudioBusBuffers* hostBuses, int32 count, bool withSilence) const
{
  if (count != buses)
    return false;
  const std::uint64_t* known = words.data();
  for (int32 b = 0; b < count; ++b)
  {
    const AudioBusBuffers& bus = hostBuses[b];
    const auto channels = static_cast<int32>(known[0]);
    // Silence flags matter for inputs, whose channels were mapped with them. Outputs are compared
    // without, because the plug-in itself writes theirs.
    if (bus.numChannels != channels || (withSilence && bus.silenceFlags != known[1]))
      return false;
    known += 2;
    float* const* host = bus.channelBuffers32;
    if (channels > 0 && host == nullptr)
      return false;
    for (int32 c = 0; c < channels; ++c)
      if (reinterpret_cast<std::uintptr_t>(host[c]) != known[c])
        return false;
    known += channels;
  }
  return true;
}

void CVST3Plug::SMappedBuses::Remember(const AudioBusBuffers* hostBuses, int32 count)
{
  // Invalid until the whole list has been stored. Buses that are malformed or do not fit in words
  // leave it at -1, and then each block is mapped again, which costs time but stays correct.
  buses = -1;
  size_t used = 0;
  for (int32 b = 0; b < count; ++b)
  {
    const AudioBusBuffers& bus = hostBuses[b];
    const int32 channels = bus.numChannels;
    if (channels < 0 || (channels > 0 && bus.channelBuffers32 == nullptr) ||
        used + 2 + static_cast<size_t>(channels) > words.size())
      return;
    words[used++] = static_cast<std::uint64_t>(channels);
    words[used++] = bus.silenceFlags;
    for (int32 c = 0; c < channels; ++c)
      words[used++] = reinterpret_cast<std::uintptr_t>(bus.channelBuffers32[c]);
  }
  buses = count;
}

bool CVST3Plug::IsMappedAlready(const ProcessData& data) const
{
  // The frame count belongs to the mapping, since each channel was pointed at its buffer with that
  // length.
  return data.numSamples == m_mappedFrames && !m_mappingStale.load(std::memory_order_acquire) &&
         m_mappedInputs.IsSame(data.inputs, HostBusCount(data.inputs, data.numInputs), /*withSilence=*/true) &&
         m_mappedOutputs.IsSame(data.outputs, HostBusCount(data.outputs, data.numOutputs), /*withSilence=*/false);
}

void CVST3Plug::MapStreams(ProcessData& data)
{
  // Cleared before the mapping starts, so a ForgetMapping arriving while it runs marks it stale
  // again for the next block.
  m_mappingStale.store(false, std::memory_order_relaxed);
  // Until this mapping's first FinishOutputs has looked.
  m_outputsNeedFinishing = true;
  const int32 frames = data.numSamples;
  int next = 0;
  for (int32 b = 0; b < data.numInputs && data.inputs != nullptr; ++b)
  {
    const AudioBusBuffers& bus = data.inputs[b];
    const bool active = static_cast<size_t>(b) < m_inputBuses.size() && m_inputBuses[static_cast<size_t>(b)].active;
    // Inputs are packed: a channel that is inactive or has no buffer takes no place, and later
    // ones move up. With an inactive stereo bus 0 and an active stereo bus 1, bus 1 fills channels
    // 0 and 1.
    for (int32 c = 0; c < bus.numChannels && next < m_inputChannels.GetCapacity(); ++c)
    {
      if (!active || bus.channelBuffers32 == nullptr || bus.channelBuffers32[c] == nullptr)
        continue;
      // Bit c of the flags marks channel c of this bus as silent; flags of 0x2 mark the second
      // one. The field has 64 bits, so channels beyond are taken as not silent.
      m_inputChannels[next++].Point(bus.channelBuffers32[c], frames,
                                    c < 64 && (bus.silenceFlags & (uint64{1} << c)) != 0);
    }
  }
  m_inputChannels.SetCount(next);
  next = 0;
  for (int32 b = 0; b < data.numOutputs && data.outputs != nullptr; ++b)
  {
    const AudioBusBuffers& bus = data.outputs[b];
    const bool active = static_cast<size_t>(b) < m_outputBuses.size() && m_outputBuses[static_cast<size_t>(b)].active;
    // Unlike inputs, each host channel takes a place even when it is inactive. The core's outputs
    // thus keep their positions, and next also picks the scratch buffer belonging to that place.
    for (int32 c = 0; c < bus.numChannels && next < m_outputChannels.GetCapacity(); ++c)
    {
      // Channels the host does not take are written into scratch buffers.
      float* buffer = (active && bus.channelBuffers32 != nullptr) ? bus.channelBuffers32[c] : nullptr;
      if (buffer == nullptr)
        buffer = m_scratch[static_cast<size_t>(next)].data();
      m_outputChannels[next++].Point(buffer, frames, /*hostSilent=*/false);
    }
  }
  m_outputChannels.SetCount(next);
  // Remembered last, from the very pointers and flags mapped above, so the next block is compared
  // with what the channels now point at.
  m_mappedInputs.Remember(data.inputs, HostBusCount(data.inputs, data.numInputs));
  m_mappedOutputs.Remember(data.outputs, HostBusCount(data.outputs, data.numOutputs));
  m_mappedFrames = frames;
}

// Handles the outputs the core did not write and returns whether there were any. The result is
// kept in m_outputsNeedFinishing: blocks reusing this mapping repeat the work only if it was
// needed, because the same buffers leave the same gaps.
bool CVST3Plug::FinishOutputs(ProcessData& data)
{
  const size_t bytes = static_cast<size_t>(data.numSamples) * sizeof(float);
  const int coreOutputs = m_outputChannels.GetCapacity();
  bool wrote = false;
  int channel = 0;
  for (int32 b = 0; b < data.numOutputs && data.outputs != nullptr; ++b)
  {
    AudioBusBuffers& bus = data.outputs[b];
    bus.silenceFlags = 0;
    // channel runs over all buses and also advances past missing buffers, as MapStreams does for
    // its places, so both number the channels alike; c restarts with each bus.
    for (int32 c = 0; c < bus.numChannels; ++c, ++channel)
    {
      float* out = bus.channelBuffers32 != nullptr ? bus.channelBuffers32[c] : nullptr;
      if (out == nullptr)
        continue;
      if (coreOutputs == 0)
      {
        // A configuration without outputs passes the host's inputs through.
        const AudioBusBuffers* in = (data.inputs != nullptr && b < data.numInputs) ? &data.inputs[b] : nullptr;
        const float* source = (in != nullptr && in->channelBuffers32 != nullptr && c < in->numChannels)
                                  ? in->channelBuffers32[c]
                                  : nullptr;
        // The host may process in place: the same buffer needs no copy, and memmove allows buffers
        // that overlap. An output without a matching input is zeroed.
        if (source != nullptr && source != out)
          std::memmove(out, source, bytes);
        else if (source == nullptr)
          std::memset(out, 0, bytes);
        wrote = true;
        continue;
      }
      // Host channels beyond the core's outputs hold old data and are zeroed. With 2 core outputs
      // and one bus of 4 channels, channels 2 and 3 are cleared and the bus's flags become 0xC.
      if (channel >= std::min(coreOutputs, m_outputChannels.GetCount()))
      {
        std::memset(out, 0, bytes);
        if (c < 64)
          bus.silenceFlags |= uint64{1} << c;
        wrote = true;
      }
    }
  }
  return wrote;
}

// Used for blocks that are not processed, including refused 64-bit ones, so the sample size
// decides which pointer list is used and how many bytes are cleared.
void CVST3Plug::SilenceOutputs(ProcessData& data)
{
  if (data.outputs == nullptr || data.numSamples <= 0)
    return;
  const bool doubles = data.symbolicSampleSize == kSample64;
  const size_t bytes = static_cast<size_t>(data.numSamples) * (doubles ? sizeof(double) : sizeof(float));
  for (int32 b = 0; b < data.numOutputs; ++b)
  {
    AudioBusBuffers& bus = data.outputs[b];
    void** channels = doubles ? reinterpret_cast<void**>(bus.channelBuffers64)
                              : reinterpret_cast<void**>(bus.channelBuffers32);
    if (channels == nullptr)
      continue;
    for (int32 c = 0; c < bus.numChannels; ++c)
      if (channels[c] != nullptr)
        std::memset(channels[c], 0, bytes);
    // Marks each channel of the bus silent: 2 channels give 0x3. From 64 channels on all bits are
    // set, as a shift by 64 would be undefined.
    bus.silenceFlags = bus.numChannels < 64 ? (uint64{1} << bus.numChannels) - 1 : ~uint64{0};
  }
}

void CVST3Plug::ClearEvents()
{
  m_events.SetSize(0);
}

void CVST3Plug::ReadHostInput(ProcessData& data)
{
  // Starts false for each block, since only points read from parameter queues can break the time
  // order.
  m_eventsNeedSorting = false;
  // The bypass is parameter 0: the host's changes of it reach the
  // processor with the other parameters.
  ReadParameterChanges(data.inputParameterChanges);
  ReadEvents(data.inputEvents);
  // Sorted once after both sources are in, because the parameter points are appended ahead of the
  // host's own events. Without such points the event list keeps the host's order and the sort is
  // skipped.
  if (m_eventsNeedSorting)
    Korva::Audio::MIDI::SortMIDIEvents(m_events.GetData(), m_events.GetSize());
}

tresult PLUGIN_API CVST3Plug::process(ProcessData& data)
{
  try
  {
    if (data.symbolicSampleSize != kSample32 || data.numSamples < 0 || !m_prepared) [[unlikely]]
    {
      // The host's buffers hold whatever it left there: a refused block
      // hands back silence.
      SilenceOutputs(data);
      return kResultFalse;
    }
    // Cleared however the block ends (an exception included).
    struct SBlockScope
    {
      std::atomic<std::thread::id>& thread;
      // Only the calling thread compares its own id with it (IsUpdateThread).
      explicit SBlockScope(std::atomic<std::thread::id>& t) : thread(t)
      {
        thread.store(std::this_thread::get_id(), std::memory_order_relaxed);
      }
      ~SBlockScope() { thread.store(std::thread::id{}, std::memory_order_relaxed); }
    } scope(m_blockThread);
    if (BringsHostInput(data)) [[unlikely]]
      ReadHostInput(data);
    // A block of no samples only carries parameter changes and events.
    if (data.numSamples == 0 || data.numSamples > m_maxFrames) [[unlikely]]
    {
      // A block longer than m_maxFrames would overrun the scratch buffers, so it is refused with
      // silence. For zero samples SilenceOutputs returns at once.
      SilenceOutputs(data);
      ClearEvents();
      return data.numSamples == 0 ? kResultOk : kResultFalse;
    }
    // Decided once and used twice: to keep the channel pointers here and, after processing, to
    // skip finishing the outputs.
    const bool mappedAlready = IsMappedAlready(data);
    if (mappedAlready) [[likely]]
    {
      // The pointers still hold from the last block, but the core may have changed the channels'
      // silence marks while processing it.
      m_inputChannels.RestoreHostSilence();
      m_outputChannels.RestoreHostSilence();
    }
    else
      MapStreams(data);
    CEventsView events(m_events);
    CVST3TransportInfo transport(data.processContext);
    // The output's musical positions come from the context, worked out
    // only for a block that sends MIDI.
    m_midiOutput.BeginBlock(data.outputEvents, data.processContext, m_sampleRate);
    Korva::Audio::DSP::FilterProcessRecord record;
    record.inputs = &m_inputChannels;
    record.outputs = &m_outputChannels;
    record.samplesCount = data.numSamples;
    record.midiInput = &events;
    record.midiOutput = &m_midiOutput;
    // The core sees null when the host gives no context, rather than a transport without data
    // behind it.
    record.transport = data.processContext != nullptr ? &transport : nullptr;
    record.offline = data.processMode == kOffline;
    m_processor.Process(record);
    m_midiOutput.EndBlock();
    // The host's event list is valid for this call only, so the pointer must not stay behind.
    m_midiOutput.SetEventList(nullptr);
    if (m_events.GetSize() != 0) [[unlikely]]
      ClearEvents();
    // With the last block's buffers, the outputs need only what that block's
    // finishing found (most often just their silence flags cleared).
    if (mappedAlready && !m_outputsNeedFinishing) [[likely]]
    {
      for (int32 b = 0; b < data.numOutputs && data.outputs != nullptr; ++b)
        data.outputs[b].silenceFlags = 0;
    }
    else
      m_outputsNeedFinishing = FinishOutputs(data);
    // The host may ask for the tail at any time, and a core that does not
    // publish it is read on the audio thread only. The latency is the
    // timer's to look at.
    if (!m_tailPublished)
      m_tail.store(m_processor.GetTailSize(), std::memory_order_relaxed);
    return kResultOk;
  }
  catch (...)
  {
    // A block that threw leaves its events and the host's list in place. Both are dropped, or the
    // next block would replay old events or write to a list that no longer exists.
    ClearEvents();
    m_midiOutput.SetEventList(nullptr);
    return kInternalError;
  }
}
} // namespace KorvaExt::VST3Plugin
