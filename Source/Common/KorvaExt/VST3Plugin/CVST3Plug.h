#pragma once

#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/Plugin/Factories/AudioPluginModuleServices.h"
#include "Korva/Audio/Plugin/Internals/CPluginExtensionRequests.h"
#include "Korva/Audio/Plugin/Internals/IThreadUpdateNotifier.h"
#include "Korva/Audio/Plugin/MIDI/CDroppedMIDIReport.h"
#include "Korva/Audio/Plugin/Processing/ProcessingSettings.h"
#include "Korva/Audio/VST3Host/Interfaces/VST3Interfaces.h"
#include "Korva/Audio/VST3Host/Module/IVTAExtensionInterface.h"
#include "Korva/Audio/VST3Host/Processing/CVST3MIDITarget.h"
#include "Korva/Core/Buffers/Array.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/GUI/Application/CPluginHostGUIHold.h"
#include "Korva/Audio/DSP/Streams/CHostBufferChannels.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Korva::Audio::DSP {
class IIOConfiguration;
} // namespace Korva::Audio::DSP

namespace Korva::Audio::Plugin {
class CAudioPluginFromCore;
class CAudioPluginInternalsBase;
class IAudioProcessor;
struct PluginCreationRecord;
} // namespace Korva::Audio::Plugin

namespace KorvaExt::VST3Plugin {

class CVST3Controller;

// The product as a VST3 component: audio buses from the core's I/O
// configurations and one event bus each way, preparation when the sample
// rate, block size, configuration or processing mode change, one block of
// audio, parameter changes and MIDI per process call, and the whole
// plug-in state as a length-prefixed XML text. It hands out its edit
// controller through queryInterface (no separate controller class).
//
// Threads: the host's main thread calls everything but process, which runs
// on its audio thread. process allocates nothing (the event store and the
// streams are sized up front), takes no blocking lock of its own (the
// processor serialises preparation and processing) and calls nothing of
// the host but the process data's own lists; the 20 ms timer sees a
// changed latency and turns it into restartComponent. No exception leaves
// a host call.
//
// It also answers the maker's extension (IVTAExtensionInterface, which our
// own VST3 host asks for) and tells the host it reads every field of the
// process context.
class CVST3Plug final : public Steinberg::Vst::IComponent,
                        public Steinberg::Vst::IAudioProcessor,
                        public Steinberg::Vst::IProcessContextRequirements,
                        public Steinberg::Vst::ChannelContext::IInfoListener,
                        public Korva::Audio::VST3Host::IVTAExtensionInterface,
                        private Korva::Audio::Plugin::IThreadUpdateNotifier
{
public:
  static constexpr int kTimerPeriodMs = 20;
  static constexpr Steinberg::uint32 kProcessContextNeeds = 0x7FF;

  explicit CVST3Plug(const Korva::Audio::Plugin::PluginCreationRecord& record);
  CVST3Plug(const CVST3Plug&) = delete;
  CVST3Plug& operator=(const CVST3Plug&) = delete;

  // FUnknown.
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return ++m_references; }
  Steinberg::uint32 PLUGIN_API release() override;
  // IPluginBase.
  Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown*) override { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API terminate() override { return Steinberg::kResultOk; }
  // IComponent.
  Steinberg::tresult PLUGIN_API getControllerClassId(Steinberg::TUID) override { return Steinberg::kNotImplemented; }
  Steinberg::tresult PLUGIN_API setIoMode(Steinberg::Vst::IoMode) override { return Steinberg::kNotImplemented; }
  Steinberg::int32 PLUGIN_API getBusCount(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir) override;
  Steinberg::tresult PLUGIN_API getBusInfo(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                           Steinberg::int32 index, Steinberg::Vst::BusInfo& info) override;
  Steinberg::tresult PLUGIN_API getRoutingInfo(Steinberg::Vst::RoutingInfo&, Steinberg::Vst::RoutingInfo&) override
  {
    return Steinberg::kNotImplemented;
  }
  Steinberg::tresult PLUGIN_API activateBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                            Steinberg::int32 index, Steinberg::TBool state) override;
  Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
  Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* stream) override;
  Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* stream) override;
  // IAudioProcessor.
  Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                                   Steinberg::Vst::SpeakerArrangement* outputs,
                                                   Steinberg::int32 numOuts) override;
  Steinberg::tresult PLUGIN_API getBusArrangement(Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                                  Steinberg::Vst::SpeakerArrangement& arrangement) override;
  Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 size) override;
  Steinberg::uint32 PLUGIN_API getLatencySamples() override { return static_cast<Steinberg::uint32>(m_latency.load()); }
  Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
  Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
  Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
  Steinberg::uint32 PLUGIN_API getTailSamples() override;
  // IProcessContextRequirements: every flag from system time to transport
  // state.
  Steinberg::uint32 PLUGIN_API getProcessContextRequirements() override { return kProcessContextNeeds; }
  // IInfoListener: the host's name of the track the plug-in sits on (empty
  // when the host gives none); the plug-in shows it nowhere yet.
  Steinberg::tresult PLUGIN_API setChannelContextInfos(Steinberg::Vst::IAttributeList* list) override;
  const std::string& GetTrackName() const { return m_trackName; }
  // IVTAExtensionInterface: kResultOk when the request was answered, else
  // kResultFalse; size null stands for no data.
  Steinberg::tresult PLUGIN_API Invoke(Steinberg::int32 request, void* data, Steinberg::int32* size) override;

  // What the timer runs (tests call it to stand for a tick): restarts the
  // host's view of the latency when processing changed it, and tells the
  // message log of MIDI out the host could not be given.
  void OnTimer();
  int GetPreparationCount() const { return m_preparations; }
  CVST3Controller& GetController() { return *m_controller; }
  Korva::Audio::Plugin::IAudioProcessor& GetProcessor() { return m_processor; }
  Korva::Audio::Plugin::CAudioPluginInternalsBase& GetInternals();

  // The default speaker arrangement of a bus of that many channels.
  static Steinberg::Vst::SpeakerArrangement DefaultArrangement(int channels);
  // At the module's unload, a component the host never let go: closed as by
  // its last release, and its controller with every reference the host
  // still holds to it.
  static void CloseLeftOpen(void* component);

private:
  struct SBusRecord
  {
    Steinberg::Vst::BusInfo info{};
    Steinberg::Vst::SpeakerArrangement arrangement = 0;
    bool active = false;
  };

  ~CVST3Plug();
  // Lets go of the controller; every reference to it, host's too, for one
  // the host left open. Its adapters go while the parameters they listen
  // to are still there.
  void ReleaseController(bool everyReference);

  // IThreadUpdateNotifier (any thread): the host's main thread is the one
  // that created the component; edits made there reach the host at once.
  // Never inside process, even where a host runs it on its main thread.
  bool IsUpdateThread() const override
  {
    const std::thread::id caller = std::this_thread::get_id();
    return caller == m_mainThread && caller != m_blockThread.load();
  }
  void RequestUpdate() override;

  std::vector<SBusRecord>* GetRecords(Steinberg::Vst::BusDirection dir);
  void SetBusesFromConfiguration(const Korva::Audio::DSP::IIOConfiguration& configuration);
  void UpdateChannelCounts();
  bool PrepareIfChanged();
  void SizeStreams();

  // The host's buffers of one direction as the last block mapped them, in
  // one run of words the block reads in a line or two: per bus its channel
  // count, its silence flags and its channels' pointers. buses is -1 when
  // nothing is remembered (a block with more than fit, or without a bus's
  // channel list).
  struct SMappedBuses
  {
    static constexpr int kMaxWords = 192;
    Steinberg::int32 buses = -1;
    std::array<std::uint64_t, kMaxWords> words{};

    // Whether the host's buses hold the same buffers (and, for inputs, the
    // same silence flags) as remembered. Inline, as IsMappedAlready: both
    // run in every block, where a call's frame costs more than the loop and
    // pushes the core's code out of the instruction cache.
    [[gnu::always_inline]] inline bool IsSame(const Steinberg::Vst::AudioBusBuffers* hostBuses,
                                              Steinberg::int32 count, bool withSilence) const;
    void Remember(const Steinberg::Vst::AudioBusBuffers* hostBuses, Steinberg::int32 count);
  };

  // process parts.
  // Whether the block brings parameter changes or events. Hosts hand lists
  // with every block, empty in most: asking their counts inline keeps the
  // readers' code out of the cache the core's block needs.
  static bool BringsHostInput(const Steinberg::Vst::ProcessData& data)
  {
    return (data.inputParameterChanges != nullptr && data.inputParameterChanges->getParameterCount() > 0) ||
           (data.inputEvents != nullptr && data.inputEvents->getEventCount() > 0);
  }
  // The host's parameter changes and events of the block, sorted by time.
  [[gnu::noinline]] void ReadHostInput(Steinberg::Vst::ProcessData& data);
  void ReadParameterChanges(Steinberg::Vst::IParameterChanges* changes);
  void ReadEvents(Steinberg::Vst::IEventList* events);
  void AppendEvent(const Korva::Audio::MIDI::CMIDIEvent& event);
  // Out of the block's road: most blocks bring no events.
  [[gnu::noinline]] void ClearEvents();
  // Silence in every output buffer of a block that is not processed.
  [[gnu::cold]] static void SilenceOutputs(Steinberg::Vst::ProcessData& data);
  // Hosts mostly hand the same buffers every block: a block with the last
  // one's buffers, channel counts, input silence flags and length keeps the
  // streams as they point and only has their silent flags set back (the
  // core may have changed them); any other block maps them in full.
  [[gnu::always_inline]] inline bool IsMappedAlready(const Steinberg::Vst::ProcessData& data) const;
  void MapStreams(Steinberg::Vst::ProcessData& data);
  // Zeroes the host's channels the core does not write (or passes the
  // inputs through a configuration without outputs) and sets the outputs'
  // silence flags. True when it had more to do than clearing the flags.
  bool FinishOutputs(Steinberg::Vst::ProcessData& data);
  // Main thread, while the host does not process: the buses or the streams
  // changed, the next block maps the streams in full.
  void ForgetMapping() { m_mappingStale.store(true, std::memory_order_release); }

  std::atomic<Steinberg::uint32> m_references{1};
  // Made before the plug-in and gone after it: its editor and its skin hold
  // handles of the display connection this keeps open.
  Korva::GUI::CPluginHostGUIHold m_guiHold;
  std::unique_ptr<Korva::Audio::Plugin::CAudioPluginFromCore> m_plugin;
  Korva::Audio::Plugin::IAudioProcessor& m_processor;
  CVST3Controller* m_controller = nullptr;
  const std::thread::id m_mainThread = std::this_thread::get_id();
  std::atomic<std::thread::id> m_blockThread{};

  // Main thread: buses and preparation.
  std::vector<SBusRecord> m_inputBuses;
  std::vector<SBusRecord> m_outputBuses;
  Korva::Audio::Plugin::ProcessingSettings m_settings;
  Korva::Audio::Plugin::ProcessingSettings m_preparedSettings;
  double m_sampleRate = 0.0;
  double m_preparedRate = 0.0;
  bool m_prepared = false;
  bool m_active = false;
  // The host's track name (main thread).
  std::string m_trackName;
  int m_preparations = 0;
  // A state the host restored before the first preparation: that
  // preparation must not return to the defaults over it.
  bool m_stateRestored = false;

  // Audio thread (sized on the main thread while the host does not process).
  // The core's channels (its configuration's count of each direction), the
  // host's channels the block maps listed first.
  Korva::Audio::DSP::CHostBufferChannels m_inputChannels;
  Korva::Audio::DSP::CHostBufferChannels m_outputChannels;
  std::vector<std::vector<float>> m_scratch;
  // The longest block the scratch buffers take.
  Steinberg::int32 m_maxFrames = 0;
  SMappedBuses m_mappedInputs;
  SMappedBuses m_mappedOutputs;
  Steinberg::int32 m_mappedFrames = -1;
  // The last full mapping's outputs needed more than their silence flags
  // cleared (zeroed channels, or inputs passed through).
  bool m_outputsNeedFinishing = true;
  // Raised by the main thread (ForgetMapping), taken by the next block.
  std::atomic<bool> m_mappingStale{true};
  Korva::Core::Array<Korva::Audio::MIDI::CMIDIEvent> m_events;
  bool m_eventsNeedSorting = false;
  VST3Utils::CVST3MIDITarget m_midiOutput;
  // The System Exclusive messages m_midiOutput dropped for want of its
  // reserved room and the events the host's list refused, told to the
  // message log by the timer; the lock lets a test's tick meet the loop's.
  // Never the audio thread.
  std::mutex m_outputDropsLock;
  Korva::Audio::Plugin::CDroppedMIDIReport m_outputDropsReport{"on the way to the host"};

  // The latency the host was last told of: written by preparation, setState
  // and the timer, read by the host on any thread.
  std::atomic<Steinberg::int32> m_latency{0};
  // Written by process, read by the host's main thread; unused when the
  // processor publishes its tail itself (m_tailPublished, set at
  // construction).
  std::atomic<Steinberg::int32> m_tail{0};
  bool m_tailPublished = false;

  // Any host thread; a locked section belongs to the thread that opened it.
  Korva::Audio::Plugin::CPluginExtensionRequests m_extension;

  Korva::Audio::Plugin::CAudioPluginMessageLoopInstance m_loop;
  Korva::Core::TCommand<CVST3Plug> m_timer{this, &CVST3Plug::OnTimer};
};
} // namespace KorvaExt::VST3Plugin
