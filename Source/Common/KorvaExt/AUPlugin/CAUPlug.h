#pragma once

#include "Korva/Audio/DSP/Streams/CAudioStream.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/Plugin/Factories/AudioPluginModuleServices.h"
#include "Korva/Audio/Plugin/Internals/CHostParamAdapter.h"
#include "Korva/Audio/Plugin/Internals/CPluginExtensionRequests.h"
#include "Korva/Audio/Plugin/MIDI/CDroppedMIDIReport.h"
#include "Korva/Containers/TPointersVectorView.h"
#include "Korva/Core/Buffers/Array.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Processes/CModuleInfo.h"
#include "Platform/AudioUnit/CAUBase.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio::DSP {
class IIOConfiguration;
} // namespace Korva::Audio::DSP

namespace Korva::Audio::Plugin {
class CAudioPluginFromCore;
class IAudioProcessor;
struct PluginCreationRecord;
} // namespace Korva::Audio::Plugin

namespace KorvaExt::AUPlugin {

// The product as an Audio Unit: elements and formats from the core's I/O
// configurations, the configuration chosen at initialisation from the
// host's element formats, one block per render cycle with the host's MIDI
// in and the core's MIDI out, the plug-in state under one key of the
// class-info dictionary, factory presets, and one AU parameter per
// host-facing parameter ("Bypass" is id 0, then the inputs, then the
// read-only outputs). The three AU deliverables differ only in the
// component type and the creation record.
//
// Threads: the host's main thread calls everything but RenderBus and the
// MIDI calls, which come on its render thread between renders. The render
// path allocates nothing (streams, scratch buffers and 4096 events each way
// are sized outside it) and takes no blocking lock of its own: the
// processor serialises preparation and processing. The plug-in's gestures
// reach the host's event listeners from the timer (OnTimer), never from
// inside a block.
//
// With one element on each side and as many channels in as out, the unit
// processes in place: when the host asks for the unit's own buffers, the
// core writes over the input element's and the host gets those. Inside
// Live, whose executable name begins "Live" or "live", the elements answer
// the channel-layout properties (TAUPlugElement); other hosts get the AU
// base's elements, which have none.
class CAUPlug : public AU::CAUBase, public Korva::Audio::Plugin::IHostParamEdits
{
public:
  static constexpr int kReservedEvents = 4096;
  // The private property through which the view factory finds the editor.
  static constexpr AU::AudioUnitPropertyID kEditorProperty = 64000;
  static constexpr AU::AudioUnitPropertyID kExtensionIdentification = 0x07EAFFFF;
  static constexpr AU::AudioUnitPropertyID kExtensionRequestFirst = 0x07EA0000;
  static constexpr AU::AudioUnitPropertyID kExtensionRequestLast = 0x07EA0005;
  // The class-info key of the plug-in state document.
  static constexpr const char* kStateKey = "VTA_PluginState";
  // "Infinite" tail, more than a day.
  static constexpr double kInfiniteTailSeconds = 86401.0;
  static constexpr int kTimerPeriodMs = 100;

  // hostExecutable: the path of the host's program (whose name tells Live).
  CAUPlug(const AU::AudioComponentDescription& description, const Korva::Audio::Plugin::PluginCreationRecord& record,
          bool hasExtraMonoLayout,
          const std::string& hostExecutable = Korva::System::CModuleInfo(nullptr).GetPath());
  ~CAUPlug() override;

  // AU base.
  uint32_t Version() override;
  AU::OSStatus Initialize() override;
  void Cleanup() override {}
  AU::OSStatus Reset(AU::AudioUnitScope scope, AU::AudioUnitElement element) override;
  AU::OSStatus GetPropertyInfo(AU::AudioUnitPropertyID id, AU::AudioUnitScope scope, AU::AudioUnitElement element,
                               uint32_t& size, bool& writable) override;
  AU::OSStatus GetProperty(AU::AudioUnitPropertyID id, AU::AudioUnitScope scope, AU::AudioUnitElement element,
                           void* data) override;
  AU::OSStatus SetProperty(AU::AudioUnitPropertyID id, AU::AudioUnitScope scope, AU::AudioUnitElement element,
                           const void* data, uint32_t size) override;
  AU::OSStatus GetParameter(AU::AudioUnitParameterID id, AU::AudioUnitScope scope, AU::AudioUnitElement element,
                            AU::AudioUnitParameterValue& value) override;
  AU::OSStatus SetParameter(AU::AudioUnitParameterID id, AU::AudioUnitScope scope, AU::AudioUnitElement element,
                            AU::AudioUnitParameterValue value, uint32_t offset) override;
  AU::OSStatus RenderBus(AU::AudioUnitRenderActionFlags& flags, const AU::AudioTimeStamp& timeStamp, uint32_t bus,
                         uint32_t frames) override;
  AU::OSStatus GetParameterInfo(AU::AudioUnitScope scope, AU::AudioUnitParameterID id,
                                AU::AudioUnitParameterInfo& info) override;
  AU::OSStatus SaveState(AU::CAUDictionary& state) override;
  AU::OSStatus RestoreState(const AU::CAUDictionary& state) override;
  AU::OSStatus GetPresets(std::vector<AU::AUPreset>* presets) override;
  AU::OSStatus NewFactoryPresetSet(const AU::AUPreset& preset) override;
  double GetLatency() override;
  double GetTailTime() override;
  bool SupportsTail() override { return true; }
  uint32_t SupportedNumChannels(const AU::AUChannelInfo** list) override;
  AU::OSStatus ChangeStreamFormat(AU::AudioUnitScope scope, AU::AudioUnitElement element,
                                  const AU::AudioStreamBasicDescription& previous,
                                  const AU::AudioStreamBasicDescription& format) override;
  void SetBypassEffect(bool bypass) override;
  AU::OSStatus HandleMIDIEvent(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2,
                               uint32_t startFrame) override;
  AU::OSStatus HandleSysEx(const uint8_t* bytes, uint32_t length) override;
  std::unique_ptr<AU::CAUElement> CreateElement(AU::AudioUnitScope scope, AU::AudioUnitElement element) override;

  // Whether the program at path is Live: its file name begins "Live" or
  // "live".
  static bool IsHostLive(const std::string& path);
  // What the timer runs (tests call it to stand for a tick): the plug-in's
  // gestures go to the host's event listeners, and the MIDI out the host
  // could not be given to the message log.
  void OnTimer();
  // The render-context observer handed out as property 60 (any render
  // thread): hands the thread's work group to the worker pool.
  static void ObserveRenderContext(const AU::AudioUnitRenderContext* context);
  int GetPreparationCount() const { return m_preparations; }
  int GetProcessedBlocks() const { return m_processedBlocks; }
  int GetInputParameterCount() const { return m_inputCount; }
  int GetOutputParameterCount() const { return m_outputCount; }
  Korva::Audio::Plugin::IAudioProcessor& GetProcessor() { return m_processor; }
  Korva::Audio::Plugin::CAudioPluginFromCore& GetPlugin() { return *m_plugin; }

private:
  // IHostParamEdits: the plug-in's gestures as the toolbox's events.
  // Called by the adapters' flush, which OnTimer runs under the flush lock;
  // the analysis cannot see through the shared adapter's calls.
  void BeginEdit(int index) override KORVA_NO_THREAD_SAFETY_ANALYSIS;
  void Automate(int index, double normalized) override KORVA_NO_THREAD_SAFETY_ANALYSIS;
  void EndEdit(int index) override KORVA_NO_THREAD_SAFETY_ANALYSIS;
  void RequestFlush() override { m_flushRequested.store(true); }

  // The chosen layout of the core's description (the default one until a
  // choice); the core itself keeps all its channels whatever the layout.
  const Korva::Audio::DSP::IIOConfiguration& CurrentConfiguration() const;
  void SetElementFormatsFromDefault();
  int ChooseConfiguration();
  void Prepare(int index);
  void SizeStreams();
  void NameElements();
  AU::OSStatus HandleOwnProperty(AU::AudioUnitPropertyID id, AU::AudioUnitElement element, void* data);
  Korva::Audio::Plugin::CHostParamAdapter* AdapterOf(AU::AudioUnitParameterID id);
  // The core's description of a parameter, whose metadata may rename it,
  // give it another unit or another default; null for the bypass.
  const Korva::DataModel::Objects::IConstParamInfo* CoreInfoOf(AU::AudioUnitParameterID id) const;

  // Render steps.
  bool BindInputs(const AU::AudioTimeStamp& timeStamp, AU::AudioUnitRenderActionFlags incoming, uint32_t frames);
  // Whether this render of bus processes in place (see the class).
  bool RendersInPlace(uint32_t bus);
  // Output element 0 takes input element 0's buffers, pulled now when no
  // input bus was; -1 when they do not fit the output's format.
  AU::OSStatus BindInPlace(const AU::AudioTimeStamp& timeStamp, AU::AudioUnitRenderActionFlags incoming,
                           bool inputBound, uint32_t frames);
  AU::OSStatus BindOutputs(uint32_t bus, uint32_t frames);
  void BindMIDIProcessorStreams(uint32_t frames);
  void ProcessCoreBlock(uint32_t frames);
  void SendMIDIOutput();
  AU::OSStatus CopyThroughWithoutOutputs(uint32_t frames);
  AU::OSStatus FinishBus(AU::AudioUnitRenderActionFlags& flags, uint32_t bus, uint32_t frames);
  void UpdateLatency();

  std::unique_ptr<Korva::Audio::Plugin::CAudioPluginFromCore> m_plugin;
  Korva::Audio::Plugin::IAudioProcessor& m_processor;
  const bool m_hasExtraMonoLayout;
  const bool m_hostIsLive;
  // The layout tags the elements of each direction offer (Live's only).
  std::vector<AU::AudioChannelLayoutTag> m_inputLayoutTags;
  std::vector<AU::AudioChannelLayoutTag> m_outputLayoutTags;
  std::vector<AU::AUChannelInfo> m_channelList;
  int m_inputCount = 0;
  int m_outputCount = 0;
  bool m_somePersistenceOff = false;
  std::vector<std::unique_ptr<Korva::Audio::Plugin::CHostParamAdapter>> m_adapters;
  std::atomic<bool> m_flushRequested{false};
  // One flush at a time: the timer's and a caller's of OnTimer.
  Korva::System::CCriticalSection m_flushLock;
  // Ids of the gestures the host has been told of.
  std::vector<bool> m_openGestures KORVA_GUARDED_BY(m_flushLock);
  // The core's MIDI out dropped on the render thread (past the block's
  // 4096 events, or from the host's first refusal on), told to the log.
  Korva::Audio::Plugin::CDroppedMIDIReport m_outputDropsReport KORVA_GUARDED_BY(m_flushLock){"on the way to the host"};
  std::vector<AU::AUPreset> m_factoryPresets;
  Korva::Audio::Plugin::CPluginExtensionRequests m_extension;

  // Main thread (sized while the host does not render).
  int m_configuration = -1;
  bool m_prepared = false;
  int m_preparations = 0;
  bool m_offline = false;

  // Render thread.
  float m_zero = 0.0f;
  std::vector<Korva::Audio::DSP::CAudioStream> m_inputStreams;
  std::vector<Korva::Audio::DSP::CAudioStream> m_outputStreams;
  std::vector<std::vector<float>> m_scratch;
  Korva::Containers::TPointersVectorView<Korva::Audio::DSP::IAudioStream, Korva::Audio::DSP::IAudioStream*>
      m_inputView;
  Korva::Containers::TPointersVectorView<Korva::Audio::DSP::IAudioStream, Korva::Audio::DSP::IAudioStream*>
      m_outputView;
  AU::AUMIDIOutputCallbackStruct m_midiOutput;
  AU::AudioTimeStamp m_renderTime;
  Korva::Core::Array<Korva::Audio::MIDI::CMIDIEvent> m_events;
  // Fixed at its reserve: what does not fit is dropped and counted.
  Korva::Audio::MIDI::CBufferMIDITarget m_coreMIDIOutput{kReservedEvents};
  // The events of a block the host's MIDI callback did not take: the one it
  // refused and those after it. Written by the render thread only.
  std::atomic<std::int64_t> m_refusedMIDIOutput{0};
  int m_processedBlocks = 0;
  // Written by the render thread, read by the host's main thread.
  std::atomic<int> m_latency{0};
  std::atomic<int> m_tail{0};

  Korva::Audio::Plugin::CAudioPluginMessageLoopInstance m_loop;
  Korva::Core::TCommand<CAUPlug> m_timer{this, &CAUPlug::OnTimer};
};
} // namespace KorvaExt::AUPlugin
