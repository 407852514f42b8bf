#pragma once

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/MIDI/CHeldNotes.h"
#include "Korva/Audio/MIDI/ITransportInfo.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/MIDI/IMIDITarget.h"
#include "Korva/Audio/Plugin/MIDI/IDroppedMIDIEvents.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/PluginHost/Values/CProcessingFailureMark.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Lifetime/RefCountItem.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <sched.h>
#include <thread>
#include <vector>

namespace Korva::Testing {

// What a test plug-in does to a block: every output channel c is input
// min(c, inputs - 1) times the gain, delayed by the latency.
struct STestPluginShape
{
  int inputs = 2;
  int outputs = 2;
  float gain = 1.0f;
  int latency = 0;
  int tail = 0;
  // 1, 2 or 12: an instrument or generator.
  int productCode = 13;
  // Sends one note-on per block to its MIDI output.
  bool sendsMIDI = false;
  // An instrument that sounds each note it hears until its note off
  // (STestPluginLog::soundsNotes), and that bypassed skips its blocks, MIDI
  // and all, as the hosts' processors skip their plug-in.
  bool holdsNotes = false;
  // Busy work per block, for load tests and benchmarks.
  double workMicroseconds = 0.0;
  // The latency is told from inside the first block on (0 before), as a
  // plug-in that settles its latency while it processes; the block is
  // delayed by it all the same.
  bool tellsLatencyInFirstBlock = false;
};

// Records what happened to test plug-ins, shared by the plug-in and its
// value so that it outlives both.
struct STestPluginLog
{
  std::atomic<int> starts{0};
  std::atomic<int> stops{0};
  std::atomic<int> blocks{0};
  std::atomic<int> blocksWhileStopped{0};
  std::atomic<int> lastMIDIInputs{0};
  // The first MIDI input event of the last block, its bytes packed as
  // status | data1 << 8 | data2 << 16; 0 without one.
  std::atomic<std::uint32_t> firstMIDIInput{0};
  // An instrument's (holdsNotes): a note it heard still sounds.
  std::atomic<bool> soundsNotes{false};
  // The transport's sample position of the last block; -1 without one.
  std::atomic<int64_t> lastTransportPosition{-1};
  std::atomic<bool> destroyed{false};
  std::thread::id destroyingThread;
  // The tail the plug-in reports once a test sets it (its shape's until
  // then): a plug-in whose tail follows its own parameters.
  static constexpr int kShapeTail = std::numeric_limits<int>::min();
  std::atomic<int> reportedTail{kShapeTail};
  // How often the tail was asked for.
  std::atomic<int> tailReads{0};
  // The MIDI events the plug-in says it dropped (IDroppedMIDIEvents); a
  // test raises it.
  std::atomic<std::int64_t> droppedMIDIEvents{0};
  // When the last block's busy work began (steady clock, nanoseconds since
  // its epoch); 0 for a plug-in without work. A benchmark reads it to tell
  // when the thread that ran the block woke.
  std::atomic<int64_t> lastWorkStart{0};
  // The processor that began it (-1: unknown): a benchmark tells from it
  // whether a row's data could still be in that processor's caches.
  std::atomic<int> lastWorkProcessor{-1};
  // Read live: the next blocks write noise into their outputs and throw
  // STestPluginFault (after counting the block), as a plug-in with a fault
  // of its own may.
  std::atomic<bool> throwFromProcess{false};
  // The value's failure mark, as a hosted plug-in value answers it.
  Audio::PluginHost::CProcessingFailureMark failureMark;
  // The thread that ran the last block.
  std::atomic<std::thread::id> lastThread{};
};

// What a failing test plug-in throws: nothing the throw allocates with
// operator new, so that a test counts only the grid's own allocations.
struct STestPluginFault
{};

// The bytes of a block's first MIDI input event as STestPluginLog keeps them.
inline std::uint32_t FirstEventBytes(const Containers::IConstVector<Audio::MIDI::IConstMIDIEvent>* events)
{
  if (events == nullptr || events->GetCount() == 0 || events->GetAt(0)->GetSize() < 3)
    return 0;
  const uint8_t* data = events->GetAt(0)->GetData();
  return data[0] | static_cast<std::uint32_t>(data[1]) << 8 | static_cast<std::uint32_t>(data[2]) << 16;
}

// A plug-in of known gain, latency, channels and tail, processed in place or
// not, for the grid's tests. Realtime-safe: its block allocates nothing.
class CTestCellPlugin : public virtual Audio::Plugin::IAudioPlugin,
                        public Audio::Plugin::IAudioProcessor,
                        public Audio::Plugin::IDroppedMIDIEvents
{
public:
  CTestCellPlugin(const STestPluginShape& shape, std::shared_ptr<STestPluginLog> log)
      : m_shape(shape), m_log(std::move(log)), m_processInfo(shape.inputs, shape.outputs),
        m_productInfo("Tests", "Test Plug-in", "1.0", "", "", shape.productCode),
        m_history(static_cast<size_t>(shape.outputs), std::vector<float>(static_cast<size_t>(shape.latency + 1), 0.0f)),
        m_positions(static_cast<size_t>(shape.outputs), 0)
  {}
  ~CTestCellPlugin() override
  {
    m_log->destroyingThread = std::this_thread::get_id();
    m_log->destroyed = true;
  }

  // IAudioPlugin
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
  const Audio::DSP::IConstFilterProductInfo& GetProductInfo() const override { return m_productInfo; }
  const char* GetTypeName() const override { return "Test"; }
  IAudioProcessor& GetAudioProcessor() override { return *this; }
  Audio::Plugin::IPluginEditor* GetEditor() override { return nullptr; }
  Containers::IVector<Audio::Plugin::IPreset>& GetPresets() override { return m_presets; }
  System::IFileLoader* GetPresetLoader() override { return nullptr; }
  System::IFileSaver* GetPresetSaver() override { return nullptr; }
  Audio::Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }
  DataModel::IObjectStateLock* GetStateLock() override { return nullptr; }
  Core::IEventProvider* GetNotificationEvent() override { return nullptr; }
  Core::ICapture* GetStatusCapture() override { return nullptr; }

  // IAudioProcessor
  const Audio::DSP::IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  const Audio::DSP::IIOConfiguration& GetCurrentIOConfiguration() const override { return m_processInfo; }
  int GetTailSize() const override
  {
    ++m_log->tailReads;
    const int reported = m_log->reportedTail.load();
    return reported != STestPluginLog::kShapeTail ? reported : m_shape.tail;
  }
  int GetLatency() const override
  {
    return !m_shape.tellsLatencyInFirstBlock || m_processed.load() ? m_shape.latency : 0;
  }
  void Initialize(const Audio::Plugin::ProcessingSettings&, double) override {}
  void Start() override
  {
    ++m_log->starts;
    m_started = true;
  }
  void Process(const Audio::DSP::FilterProcessRecord& record) override
  {
    if (m_shape.holdsNotes && m_bypassed)
      return;
    ++m_log->blocks;
    if (!m_started)
      ++m_log->blocksWhileStopped;
    m_log->lastMIDIInputs = record.midiInput != nullptr ? record.midiInput->GetCount() : 0;
    m_log->firstMIDIInput = FirstEventBytes(record.midiInput);
    if (m_shape.holdsNotes)
      HearNotes(record.midiInput);
    m_log->lastTransportPosition = record.transport != nullptr ? record.transport->GetSamplePosition() : -1;
    m_log->lastThread = std::this_thread::get_id();
    m_processed = true;
    if (m_log->throwFromProcess.load())
      Fail(record);
    // The work comes first, so that a reader not ordered after this plug-in
    // would miss the event.
    Work();
    if (m_shape.sendsMIDI && record.midiOutput != nullptr)
    {
      Audio::MIDI::CMIDIEvent note;
      note.GetWritableData()[0] = 0x90;
      note.GetWritableData()[1] = 60;
      note.GetWritableData()[2] = 100;
      (void)record.midiOutput->AddEvent(note);
    }
    const int inputs = record.inputs != nullptr ? record.inputs->GetCount() : 0;
    const int outputs = record.outputs != nullptr ? record.outputs->GetCount() : 0;
    const int n = record.samplesCount;
    // In place: read every input before writing.
    float* scratch = m_scratch;
    for (int channel = outputs - 1; channel >= 0; --channel)
    {
      const Audio::DSP::IAudioStream* input = inputs > 0 ? record.inputs->GetAt(std::min(channel, inputs - 1)) : nullptr;
      const bool silent = input == nullptr || input->IsSilent() || input->GetReadData() == nullptr;
      for (int k = 0; k < n && k < kMaxBlock; ++k)
        scratch[k] = silent ? 0.0f : input->GetReadData()[k * input->GetStride()];
      Audio::DSP::IAudioStream& output = *record.outputs->GetAt(channel);
      float* out = output.GetWriteData();
      std::vector<float>& history = m_history[static_cast<size_t>(channel)];
      int& position = m_positions[static_cast<size_t>(channel)];
      const int size = static_cast<int>(history.size());
      for (int k = 0; k < n && k < kMaxBlock; ++k)
      {
        history[static_cast<size_t>(position)] = scratch[k] * m_shape.gain;
        const int read = (position + 1) % size;
        out[k * output.GetStride()] = history[static_cast<size_t>(m_shape.latency == 0 ? position : read)];
        position = read;
      }
    }
  }
  void Reset() override {}
  void Stop() override
  {
    ++m_log->stops;
    m_started = false;
  }
  void SetBypass(bool bypassed) override { m_bypassed = bypassed; }
  bool IsBypassed() const override { return m_bypassed; }
  Core::IEventProvider& GetBypassChangedEvent() override { return m_bypassChanged; }
  const Containers::IConstVector<CParam>& GetConstParameters() const override { return m_params; }
  CParams& GetParameters() override { return m_params; }
  const CConstParams* GetConstOutputParameters() const override { return nullptr; }
  CConstParams* GetOutputParameters() override { return nullptr; }
  const Containers::IConstVector<CString>* GetConstStrings() const override { return nullptr; }
  CStrings* GetStrings() override { return nullptr; }
  void SetParameterValueAt(int, int, double) override {}
  std::int64_t GetDroppedMIDIEventsCount() const override { return m_log->droppedMIDIEvents.load(); }

  bool IsStarted() const { return m_started; }
  const STestPluginLog& GetLog() const { return *m_log; }

private:
  static constexpr int kMaxBlock = 8192;
  template <class I>
  class CEmpty : public Containers::IVector<I>
  {
  public:
    int GetCount() const override { return 0; }
    const I* GetAt(int) const override { return nullptr; }
    I* GetAt(int) override { return nullptr; }
  };

  void HearNotes(const Containers::IConstVector<Audio::MIDI::IConstMIDIEvent>* events)
  {
    for (int i = 0; events != nullptr && i < events->GetCount(); ++i)
      m_notes.Note(*events->GetAt(i));
    m_log->soundsNotes = !m_notes.IsEmpty();
  }

  [[noreturn]] static void Fail(const Audio::DSP::FilterProcessRecord& record)
  {
    for (int channel = 0; record.outputs != nullptr && channel < record.outputs->GetCount(); ++channel)
    {
      Audio::DSP::IAudioStream& output = *record.outputs->GetAt(channel);
      float* out = output.GetWriteData();
      for (int k = 0; out != nullptr && k < record.samplesCount && k < kMaxBlock; ++k)
        out[k * output.GetStride()] = k % 2 == 0 ? 0.5f : -0.5f;
    }
    throw STestPluginFault{};
  }

  void Work() const
  {
    if (m_shape.workMicroseconds <= 0.0)
      return;
    const auto start = std::chrono::steady_clock::now();
    m_log->lastWorkStart.store(std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count(),
                               std::memory_order_relaxed);
    m_log->lastWorkProcessor.store(sched_getcpu(), std::memory_order_relaxed);
    const auto end = start + std::chrono::nanoseconds(static_cast<int64_t>(m_shape.workMicroseconds * 1000.0));
    while (std::chrono::steady_clock::now() < end)
    {
    }
  }

  STestPluginShape m_shape;
  std::shared_ptr<STestPluginLog> m_log;
  Audio::DSP::CProcessInfo m_processInfo;
  Audio::DSP::CFilterProductInfo m_productInfo;
  std::vector<std::vector<float>> m_history;
  std::vector<int> m_positions;
  float m_scratch[kMaxBlock] = {};
  bool m_started = false;
  std::atomic<bool> m_processed{false};
  std::atomic<bool> m_bypassed{false};
  Core::CEventProvider m_bypassChanged;
  Audio::MIDI::CHeldNotes m_notes;
  CEmpty<Audio::Plugin::IPreset> m_presets;
  CEmpty<CParam> m_params;
};

// The cell value of a test plug-in: a custom-property value that answers
// the plug-in interface id with its plug-in, as every plug-in value does.
class CTestCellValue : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
  explicit CTestCellValue(const STestPluginShape& shape = {},
                          std::shared_ptr<STestPluginLog> log = std::make_shared<STestPluginLog>())
      : m_shape(shape), m_log(log), m_plugin(std::make_shared<CTestCellPlugin>(shape, log))
  {}
  const void* GetInterface(const char* interfaceId) const override
  {
    if (std::strcmp(interfaceId, Audio::PluginHost::CProcessingFailureMark::GetInterfaceId()) == 0)
      return &m_log->failureMark;
    return std::strcmp(interfaceId, Audio::Plugin::IAudioPlugin::GetInterfaceId()) == 0
               ? static_cast<const Audio::Plugin::IAudioPlugin*>(m_plugin.get())
               : nullptr;
  }
  void* GetInterface(const char* interfaceId) override
  {
    return const_cast<void*>(static_cast<const CTestCellValue&>(*this).GetInterface(interfaceId));
  }
  // Clones share the plug-in.
  IDynamicPropertyValue* Clone() const override { return new CTestCellValue(*this); }
  bool IsEqual(const IDynamicPropertyValue& other) const override { return &other == this; }
  const char* GetTypeId() const override { return "{3C1F1E2A-7D55-4C43-9B2B-0E7A5D0C3B11}"; }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }

  CTestCellPlugin& GetPlugin() { return *m_plugin; }
  const std::shared_ptr<STestPluginLog>& GetLog() const { return m_log; }

  // A counted item holding a new value, as a property set carries it.
  static Audio::DSP::CustomPropertyItem* MakeItem(const STestPluginShape& shape,
                                                  std::shared_ptr<STestPluginLog> log = std::make_shared<STestPluginLog>())
  {
    return new Core::MTRefCountItem<DataModel::Objects::IDynamicPropertyValue*>(new CTestCellValue(shape, log));
  }

private:
  CTestCellValue(const CTestCellValue&) = default;

  STestPluginShape m_shape;
  std::shared_ptr<STestPluginLog> m_log;
  std::shared_ptr<CTestCellPlugin> m_plugin;
};

} // namespace Korva::Testing
