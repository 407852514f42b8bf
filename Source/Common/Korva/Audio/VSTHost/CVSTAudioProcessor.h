#pragma once

#include "Korva/Audio/DSP/Composites/CIOConfiguration.h"
#include "Korva/Audio/DSP/Buffers/CLatencyDelay.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/DSP/Streams/CAudioStreamsWatch.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/Plugin/MIDI/IDroppedMIDIEvents.h"
#include "Korva/Audio/Plugin/Processing/IOwnInputsProcessor.h"
#include "Korva/Audio/VSTHost/CVSTHostParamsAdapter.h"
#include "Korva/Audio/VSTHost/CVSTMIDITarget.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Invokers/CMTEventProvider.h"
#include "Platform/VST2/VST2Interface.h"

#include <atomic>
#include <thread>
#include <vector>

namespace Korva::Audio::VSTHost {

// The processor of a hosted VST2 plug-in. A block takes this road:
//  1. the process level follows the block's offline flag;
//  2. the time record is filled from the transport (when the plug-in reads it);
//  3. MIDI the plug-in sent between blocks goes to the block's output target;
//  4. bypassed by the host: the input, delayed by the latency, is the output,
//     MIDI passes through, the plug-in is not called;
//  5. the block's MIDI goes to the plug-in as one VstEvents block;
//  6. processReplacing runs in slices of at most the prepared size, on the
//     host's buffers where they are contiguous and on scratch buffers where
//     not; a block in place on the one counted set of the block before,
//     unchanged since, gets the pointers found then (RestoreKeptInPlace);
//  7. the MIDI output target is closed.
//
// Audio thread: nothing allocates while the block stays within the prepared
// size and the plug-in's channel counts stay as they were at Initialize; a
// longer block is cut into slices, so no buffer is ever resized there. The
// only lock taken is the MIDI output lock, held for the hand-over of the
// output target and of the events buffered between blocks.
//
// Latency: the effect's initialDelay is read when the plug-in is opened,
// prepared and started (effMainsChanged, where plug-ins settle it) and when
// it reports a change (audioMasterIOChanged, on whatever thread it calls).
// GetLatency serves the value read last, an atomic load; a plug-in that
// changes initialDelay without reporting it is seen at its next start.
// A block's input streams past the effect's numInputs are never read (a
// mono input is spread from the first), so hosts may give it the whole set
// (IOwnInputsProcessor).
// MIDI: the block's events reach the plug-in through a target of fixed room;
// what it drops is counted for the host's report (IDroppedMIDIEvents).
class CVSTAudioProcessor : public Plugin::IAudioProcessor,
                           public Plugin::IOwnInputsProcessor,
                           public Plugin::IDroppedMIDIEvents
{
public:
  // IDroppedMIDIEvents: the block's events and SysEx messages the plug-in
  // could not be given for want of room; any thread.
  std::int64_t GetDroppedMIDIEventsCount() const override { return m_midiTarget.GetDroppedCount(); }

  // The block size announced when the caller gives none.
  static constexpr int kDefaultBlockSize = 1024;
  static constexpr int kOfflineProcessLevel = 4;

  CVSTAudioProcessor(VST2::AEffect* effect, VST2::HostCallback host);
  CVSTAudioProcessor(const CVSTAudioProcessor&) = delete;
  CVSTAudioProcessor& operator=(const CVSTAudioProcessor&) = delete;
  ~CVSTAudioProcessor() override;

  const DSP::IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  const DSP::IIOConfiguration& GetCurrentIOConfiguration() const override { return m_currentConfiguration; }
  SChannelCounts GetCurrentChannelCounts() const override
  {
    return {m_currentInputs.load(std::memory_order_relaxed), m_currentOutputs.load(std::memory_order_relaxed)};
  }
  int GetTailSize() const override;
  // The initialDelay read last (see the class comment); any thread.
  int GetLatency() const override { return m_latency.load(std::memory_order_relaxed); }
  void Initialize(const Plugin::ProcessingSettings& settings, double sampleRate) override;
  void Start() override;
  void Process(const DSP::FilterProcessRecord& record) override;
  void Reset() override {}
  void Stop() override;
  void SetBypass(bool bypassed) override;
  bool IsBypassed() const override;
  // What Process checks, without IsBypassed's question to one of our own
  // plug-ins (a dispatcher call).
  bool LeavesThePluginOut() const override
  {
    return m_bypassed.load(std::memory_order_relaxed) && !m_pluginBypassesItself;
  }
  Core::IEventProvider& GetBypassChangedEvent() override { return m_bypassChanged; }
  const Containers::IConstVector<CParam>& GetConstParameters() const override { return m_params; }
  CParams& GetParameters() override { return m_params; }
  const CConstParams* GetConstOutputParameters() const override { return nullptr; }
  CConstParams* GetOutputParameters() override { return nullptr; }
  const Containers::IConstVector<CString>* GetConstStrings() const override { return nullptr; }
  CStrings* GetStrings() override { return nullptr; }
  // Straight to setParameter, clamped into 0..1; a NaN is not sent.
  void SetParameterValueAt(int index, int sampleOffset, double value) override;

  // For the host callback.
  double GetSampleRate() const { return m_sampleRate; }
  int GetBlockSizeAnswer() const { return m_maxBlockSize > 0 ? m_maxBlockSize : kDefaultBlockSize; }
  int GetProcessLevel() const { return m_processLevel.load(std::memory_order_relaxed); }
  // audioMasterGetTime: from now on the record is filled every block.
  VST2::VstTimeInfo* RequestTimeInfo();
  bool IsTimeInfoRequested() const { return m_timeInfoRequested.load(std::memory_order_relaxed); }
  // audioMasterProcessEvents: the plug-in's MIDI output. True when every
  // event was taken.
  bool ReceiveEvents(const VST2::VstEvents* events);
  // audioMasterIOChanged: the plug-in changed its latency or channels; any
  // thread. The latency is read again; changed channel counts are met by the
  // next block (see Process).
  void OnIOChanged();
  CVSTHostParamsAdapter& GetParamsAdapter() { return m_params; }
  void SetExtensionLevel(int level) { m_extensionLevel = level; }
  bool IsStarted() const { return m_started; }
  // The size each slice of processReplacing is limited to.
  int GetPreparedSize() const { return m_maxBlockSize > 0 ? m_maxBlockSize : kDefaultBlockSize; }

private:
  void NameChannels();
  void ReadLatency();
  void SetSpeakerArrangements(int inputs, int outputs);
  void KeepChannelCounts();
  // Sizes the pointer arrays and scratch buffers for the plug-in's current
  // channel counts and the prepared size, and the bypass delay lines.
  void PrepareBuffers();
  // Checked every block, so kept inline.
  bool BuffersFit() const
  {
    return static_cast<int>(m_inputPointers.size()) >= m_effect->numInputs &&
           static_cast<int>(m_outputPointers.size()) >= m_effect->numOutputs;
  }
  // The block's MIDI output window. Every block opens one, so the opening
  // stays inline; what other threads left waiting is taken out of line.
  void OpenMIDIOutput(const DSP::FilterProcessRecord& record)
  {
    m_midiOutputTarget = record.midiOutput;
    m_blockThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    m_inProcess.store(true, std::memory_order_release);
    if (m_midiOutputWaiting.load(std::memory_order_acquire))
      TakeWaitingMIDIOutput();
  }
  void TakeWaitingMIDIOutput();
  void CloseMIDIOutput()
  {
    m_inProcess.store(false, std::memory_order_release);
    m_midiOutputTarget = nullptr;
  }
  void KeepBypassHistory(const DSP::FilterProcessRecord& record);
  // The usual block (see PointInPlace) in one call of the plug-in; false,
  // before the plug-in is called, for any other block.
  bool ProcessInPlace(const DSP::FilterProcessRecord& record);
  // Any block: slices of at most the prepared size, each channel on its
  // host stream where it can be and on scratch buffers where not.
  void ProcessInSlices(const DSP::FilterProcessRecord& record);
  void BypassBlock(const DSP::FilterProcessRecord& record);
  // The block's events timed inside [offset, offset + count) (the last
  // slice also takes later ones), retimed to the slice.
  void SendMIDIInput(const DSP::FilterProcessRecord& record, int offset, int count, bool lastSlice);
  // The host's stream counts, read once a block.
  struct SBlockStreams
  {
    int inputs = 0;
    int outputs = 0;
  };
  // Returns whether every output the plug-in writes went straight into its
  // host stream (which GetWriteData has then marked as not silent).
  bool ProcessSlice(const DSP::FilterProcessRecord& record, SBlockStreams streams, int offset, int count);
  // The usual set: every plug-in channel has a contiguous host stream with
  // memory of its own, and no input is silent. Points the plug-in straight
  // at them in one pass; false leaves the rest to the channel by channel
  // road (what it already did it does again, to the same effect).
  bool PointAtStreams(const DSP::FilterProcessRecord& record, SBlockStreams streams, int offset, int inputs,
                      int outputs);
  // The usual set in place: plug-in output k writes host output stream k,
  // contiguous, with memory, and plug-in input k (there are no more inputs
  // than outputs) reads that same stream, not silent; the input set may be
  // a window on the first streams of the output set (a mono-input plug-in
  // in a stereo cell). One pass, each stream asked for its view and its
  // write memory; what it finds on one set it keeps (KeepInPlace). False
  // leaves the rest to the roads above (what it did they do again, to the
  // same effect).
  bool PointInPlace(DSP::IAudioStreams& inputs, DSP::IAudioStreams& outputs, int inputCount, int outputCount);
  // Most blocks in place bring the one set of the block before, unchanged:
  // its stamp (CAudioStreamsWatch) tells so in one look, and the plug-in
  // gets the pointers PointInPlace found then, with no call per stream.
  // True when they were given back; false for any other block.
  bool RestoreKeptInPlace(const DSP::FilterProcessRecord& record, int inputCount, int outputCount);
  // Keeps what PointInPlace found on one set, after it marked the outputs
  // written, so that the stamp is that of the streams as the plug-in gets
  // them.
  void KeepInPlace(const DSP::IAudioStreams& streams, int inputCount, int outputCount);
  void PointChannelByChannel(const DSP::FilterProcessRecord& record, SBlockStreams streams, int offset, int count,
                             bool& scratchUsed, bool& direct);
  const float* InputPointer(const DSP::FilterProcessRecord& record, int streams, int channel, int offset, int count);
  // scratchUsed is set when the channel goes to a scratch buffer, direct
  // cleared when it does not go into the host stream's own memory.
  float* OutputPointer(const DSP::FilterProcessRecord& record, int streams, int channel, int offset, bool& scratchUsed,
                       bool& direct);
  void CopyBackOutputs(const DSP::FilterProcessRecord& record, int streams, int offset, int count);
  void MarkOutputsWritten(const DSP::FilterProcessRecord& record, int streams);

  CVSTHostParamsAdapter m_params;
  VST2::AEffect* m_effect;
  DSP::CProcessInfo m_processInfo;
  DSP::CIOConfiguration m_currentConfiguration;
  // Its channel counts, set with every change of it.
  std::atomic<int> m_currentInputs{0};
  std::atomic<int> m_currentOutputs{0};
  double m_sampleRate = 44100.0;
  DSP::CLatencyDelay m_latencyDelay;
  std::vector<float*> m_inputPointers;
  // The host stream each plug-in input read in the current slice, and its
  // stride.
  struct SInputStream
  {
    const DSP::IAudioStream* stream = nullptr;
    int stride = 0;
  };
  std::vector<SInputStream> m_inputStreams;
  std::vector<float*> m_outputPointers;
  // The pointers of the last block in place on one set, given back while
  // the watch finds that set unchanged and the plug-in has the channel
  // counts it had then (see RestoreKeptInPlace). They are copied into the
  // arrays above every block, as the plug-in may write into what it is
  // given. Sized with the arrays above; the block's thread (and the
  // preparation, which forgets them, while no block runs).
  DSP::CAudioStreamsWatch m_keptSet;
  int m_keptInputCount = -1;
  int m_keptOutputCount = -1;
  std::vector<float*> m_keptInputPointers;
  std::vector<float*> m_keptOutputPointers;
  // Scratch: one buffer of the prepared size per plug-in input and output,
  // and one of silence.
  std::vector<std::vector<float>> m_inputScratch;
  std::vector<std::vector<float>> m_outputScratch;
  std::vector<float> m_silence;
  int m_maxBlockSize = -1;
  CVSTMIDITarget m_midiTarget;
  bool m_started = false;
  // Mutable: IsBypassed takes the plug-in's own answer when it gives one.
  // Written by state loads and the editor's thread, read by every block.
  mutable std::atomic<bool> m_bypassed{false};
  System::CMTEventProvider m_bypassChanged;
  std::atomic<int> m_processLevel{0};

  // The plug-in may send MIDI from any thread. Inside a block, on the
  // block's own thread, events go straight to the block's target with no
  // lock; from any other thread they wait in the buffer, under the lock,
  // for the next block to take them (by try-lock: a busy buffer waits a
  // block more).
  void ForwardMIDIEvents(const VST2::VstEvents& events, MIDI::IMIDITarget& destination, bool& all) const;
  bool IsBlockThread() const;
  System::CCriticalSection m_midiOutputLock;
  MIDI::CBufferMIDITarget m_midiOutputBuffer KORVA_GUARDED_BY(m_midiOutputLock);
  // Set and cleared under m_midiOutputLock when the buffer takes events and
  // is emptied; the block reads it first, without the lock.
  std::atomic<bool> m_midiOutputWaiting{false};
  // The block's target and thread; the target only the block's thread reads.
  MIDI::IMIDITarget* m_midiOutputTarget = nullptr;
  std::atomic<bool> m_inProcess{false};
  std::atomic<std::thread::id> m_blockThread{};
  bool m_pluginBypassesItself = false;
  std::atomic<bool> m_timeInfoRequested{false};
  // initialDelay as read last: written where the class comment says, read
  // by any thread.
  std::atomic<int> m_latency{0};
  // Written only by the block's time update (and at construction); the
  // plug-in reads it through the address audioMasterGetTime gives.
  VST2::VstTimeInfo m_timeInfo{};
  int m_previousPlayBits = 0;
  int m_extensionLevel = 0;
};

} // namespace Korva::Audio::VSTHost
