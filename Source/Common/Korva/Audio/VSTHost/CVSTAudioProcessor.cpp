/*
 * Drives one VST 2 effect: sets it up, feeds it blocks of audio and MIDI and takes back what it
 * plays. Initialize stops the effect, tells it the sample rate, block size and speaker layout,
 * starts it and sizes the buffers. Process then fills two pointer arrays and calls
 * processReplacing, preferably on the streams' own memory, else through scratch buffers and in
 * slices. Latency, bypass and channel counts are atomics, so other threads can read them during a
 * block. Events the effect sends within the block go straight to the target; those from other
 * threads wait in a locked buffer.
 */
#include "Korva/Audio/VSTHost/CVSTAudioProcessor.h"

#include "Korva/Audio/DSP/Composites/CBusInfo.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/VSTHost/VSTExtension.h"
#include "Korva/Audio/VSTHost/VSTParameterValue.h"
#include "Korva/Audio/VSTHost/VSTText.h"
#include "Korva/Audio/VSTHost/VSTTimeInfo.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace Korva::Audio::VSTHost {

namespace {

// Room for events that arrive outside the block and wait for the next one.
constexpr int kMIDIOutputCapacity = 32000;
constexpr int kSpeakersInRecord = 8;

// The plug-in's answer to effCanDo; it gets a copy of the text, since some
// plug-ins write into what they are given.
intptr_t CanDoAnswer(VST2::AEffect* effect, const char* text)
{
  // Holds 63 characters and the end mark; a longer text would be cut, not overrun.
  char copy[64];
  std::snprintf(copy, sizeof(copy), "%s", text);
  return effect->dispatcher(effect, VST2::effCanDo, 0, 0, copy, 0.0f);
}

bool AsksCanDo(VST2::AEffect* effect, const char* text)
{
  // Only exactly 1 is a yes; 0 and negative answers both count as no.
  return CanDoAnswer(effect, text) == 1;
}

int32_t ArrangementType(int channels)
{
  switch (channels)
  {
  case 0:
    return VST2::kSpeakerArrEmpty;
  case 1:
    return VST2::kSpeakerArrMono;
  case 2:
    return VST2::kSpeakerArrStereo;
  default:
    return VST2::kSpeakerArrUserDefined;
  }
}

// A speaker arrangement with room for at least 8 speakers; freed with
// std::free.
VST2::VstSpeakerArrangement* MakeArrangement(int channels)
{
  // Two channels need no extra entries, ten need two beyond the eight counted in the record.
  const size_t extra = channels > kSpeakersInRecord ? static_cast<size_t>(channels - kSpeakersInRecord) : 0;
  const size_t size = sizeof(VST2::VstSpeakerArrangement) + extra * sizeof(VST2::VstSpeakerProperties);
  auto* arrangement = static_cast<VST2::VstSpeakerArrangement*>(std::calloc(1, size));
  if (arrangement == nullptr)
    return nullptr;
  arrangement->type = ArrangementType(channels);
  arrangement->numChannels = channels;
  VST2::VstSpeakerProperties* speakers = VST2::SpeakerList(*arrangement);
  // With fewer than eight channels the unused entries are marked as well, so two channels still
  // set eight.
  for (int i = 0; i < std::max(channels, kSpeakersInRecord); ++i)
    speakers[i].type = VST2::kSpeakerUndefined;
  return arrangement;
}

int StreamCount(const DSP::IAudioStreams* streams)
{
  return streams != nullptr ? streams->GetCount() : 0;
}

} // namespace

CVSTAudioProcessor::CVSTAudioProcessor(VST2::AEffect* effect, VST2::HostCallback host)
    : m_params(effect, host, CanDoAnswer(effect, "hasCockosExtensions") != 0),
      m_effect(effect), m_processInfo(std::max(effect->numInputs, 0), std::max(effect->numOutputs, 0)),
      m_midiOutputBuffer(kMIDIOutputCapacity)
{
  // The names come before the copy, so the current configuration starts out with them.
  NameChannels();
  m_currentConfiguration.CopyConfiguration(m_processInfo);
  KeepChannelCounts();
  m_pluginBypassesItself = AsksCanDo(effect, "bypass");
  m_timeInfoRequested = AsksCanDo(effect, "receiveTimeInfo");
  // Filled once without a transport, so a plug-in that asks before the first block finds usable
  // values.
  UpdateVSTTimeInfo(m_timeInfo, m_sampleRate, nullptr, m_previousPlayBits, GetHostNanoseconds());
  // Must precede PrepareBuffers, which sizes the bypass delay from the latency.
  ReadLatency();
  // Blocks that come before Initialize still find their buffers.
  PrepareBuffers();
}

CVSTAudioProcessor::~CVSTAudioProcessor() = default;

void CVSTAudioProcessor::NameChannels()
{
  auto name = [this](int opcode, int channel, DataModel::CObjectInfo& info) {
    VST2::VstPinProperties pin{};
    // An answer of 0 leaves the channel its default name. The label is read with its size, as the
    // plug-in may fill it without an end mark.
    if (m_effect->dispatcher(m_effect, opcode, channel, 0, &pin, 0.0f) != 0)
      info.SetName(ValidUTF8FromBuffer(pin.label, sizeof(pin.label)).c_str());
  };
  auto& inputs = m_processInfo.GetInputs();
  for (int i = 0; i < inputs.GetCount(); ++i)
    name(VST2::effGetInputProperties, i, inputs.GetItem(i));
  auto& outputs = m_processInfo.GetOutputs();
  for (int i = 0; i < outputs.GetCount(); ++i)
    name(VST2::effGetOutputProperties, i, outputs.GetItem(i));
}

int CVSTAudioProcessor::GetTailSize() const
{
  // 0 is the published "not answered", 1 "no tail"; neither is an endless
  // tail (a cell that wants one says so in its own options).
  const intptr_t answer = m_effect->dispatcher(m_effect, VST2::effGetTailSize, 0, 0, nullptr, 0.0f);
  if (answer <= 1)
    return 0;
  // The answer can be wider than int: 44100 stays 44100, anything above INT_MAX becomes INT_MAX.
  return answer > INT_MAX ? INT_MAX : static_cast<int>(answer);
}

void CVSTAudioProcessor::ReadLatency()
{
  // A negative delay counts as none. Relaxed order is enough, because no other data is published
  // along with the number.
  m_latency.store(std::max(m_effect->initialDelay, 0), std::memory_order_relaxed);
}

// Takes over only the latency; a raised channel count is met by the next Process, which checks the
// buffers.
void CVSTAudioProcessor::OnIOChanged()
{
  ReadLatency();
}

// ---------------------------------------------------------------------------
// Settings

void CVSTAudioProcessor::SetSpeakerArrangements(int inputs, int outputs)
{
  VST2::VstSpeakerArrangement* in = MakeArrangement(inputs);
  VST2::VstSpeakerArrangement* out = MakeArrangement(outputs);
  // The inputs travel in the value argument and the outputs in the pointer argument. If either
  // record could not be allocated, the plug-in is not asked and the request counts as refused.
  const bool accepted = in != nullptr && out != nullptr &&
                        m_effect->dispatcher(m_effect, VST2::effSetSpeakerArrangement, 0,
                                             reinterpret_cast<intptr_t>(in), out, 0.0f) != 0;
  // The records live only for the call; free accepts the null of a failed allocation.
  std::free(in);
  std::free(out);
  // Starts from the plug-in's full channel set, so a refused request leaves that set and not the
  // one of an earlier call.
  m_currentConfiguration.CopyConfiguration(m_processInfo);
  if (accepted)
  {
    m_currentConfiguration.GetInputs().SetSize(inputs);
    m_currentConfiguration.GetOutputs().SetSize(outputs);
  }
  KeepChannelCounts();
}

// Mirrors the counts into atomics, so they can be read without touching the configuration while it
// changes. Has to follow each change of the configuration.
void CVSTAudioProcessor::KeepChannelCounts()
{
  m_currentInputs.store(m_currentConfiguration.GetInputsInfo().GetCount(), std::memory_order_relaxed);
  m_currentOutputs.store(m_currentConfiguration.GetOutputsInfo().GetCount(), std::memory_order_relaxed);
}

void CVSTAudioProcessor::Initialize(const Plugin::ProcessingSettings& settings, double sampleRate)
{
  // Rate, block size and speaker layout are changed only while the plug-in is switched off, as VST
  // 2 plug-ins expect.
  Stop();
  m_processLevel = settings.final ? kOfflineProcessLevel : 0;
  m_sampleRate = sampleRate;
  m_effect->dispatcher(m_effect, VST2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
  m_maxBlockSize = settings.maxBlockSize > 0 ? settings.maxBlockSize : 0;
  m_effect->dispatcher(m_effect, VST2::effSetBlockSize, 0, GetBlockSizeAnswer(), nullptr, 0.0f);
  int inputs = std::max(m_effect->numInputs, 0);
  int outputs = std::max(m_effect->numOutputs, 0);
  // A negative setting means no limit. A plug-in with 2 inputs gets 1 when 1 is asked for, and
  // stays at 2 when 8 are.
  if (settings.inputChannels >= 0)
    inputs = std::min(inputs, settings.inputChannels);
  if (settings.outputChannels >= 0)
    outputs = std::min(outputs, settings.outputChannels);
  SetSpeakerArrangements(inputs, outputs);
  // Comes before PrepareBuffers, because Start reads the latency again and the bypass delay is
  // sized from it.
  Start();
  PrepareBuffers();
}

void CVSTAudioProcessor::PrepareBuffers()
{
  // Sized by the plug-in's own counts and not by the accepted layout: processReplacing reads a
  // pointer for each channel the plug-in declares.
  const int inputs = std::max(m_effect->numInputs, 0);
  const int outputs = std::max(m_effect->numOutputs, 0);
  const auto size = static_cast<size_t>(GetPreparedSize());
  m_inputPointers.assign(static_cast<size_t>(inputs), nullptr);
  m_inputStreams.assign(static_cast<size_t>(inputs), SInputStream{});
  m_outputPointers.assign(static_cast<size_t>(outputs), nullptr);
  m_keptInputPointers.assign(static_cast<size_t>(inputs), nullptr);
  m_keptOutputPointers.assign(static_cast<size_t>(outputs), nullptr);
  // The kept pointers belong to the old arrays' contents. The count of -1 matches no real count,
  // so the next block has to find its pointers afresh.
  m_keptSet.Forget();
  m_keptInputCount = -1;
  m_keptOutputCount = -1;
  m_inputScratch.assign(static_cast<size_t>(inputs), std::vector<float>(size, 0.0f));
  m_outputScratch.assign(static_cast<size_t>(outputs), std::vector<float>(size, 0.0f));
  m_silence.assign(size, 0.0f);
  // Bypass passes input k to output k, so only the pairs need a delay line: 4 inputs and 2 outputs
  // make two.
  m_latencyDelay.Configure(GetLatency(), std::min(inputs, outputs));
}

void CVSTAudioProcessor::Start()
{
  // The flag keeps the on and off calls paired, however often Start and Stop are called.
  if (m_started)
    return;
  m_started = true;
  m_effect->dispatcher(m_effect, VST2::effMainsChanged, 0, 1, nullptr, 0.0f);
  // A plug-in may settle its delay only when it is switched on.
  ReadLatency();
}

void CVSTAudioProcessor::Stop()
{
  if (!m_started)
    return;
  m_started = false;
  m_effect->dispatcher(m_effect, VST2::effMainsChanged, 0, 0, nullptr, 0.0f);
}

void CVSTAudioProcessor::SetBypass(bool bypassed)
{
  // A plug-in with its own bypass is told on each call, also when the state stays the same;
  // listeners hear only of a change.
  if (m_pluginBypassesItself)
    m_effect->dispatcher(m_effect, VST2::effSetBypass, 0, bypassed ? 1 : 0, nullptr, 0.0f);
  // The exchange stores the new state and yields the old one in a single step, so a change made by
  // another thread in between is not missed.
  const bool changed = m_bypassed.exchange(bypassed, std::memory_order_relaxed) != bypassed;
  if (changed)
    m_bypassChanged.Notify();
}

bool CVSTAudioProcessor::IsBypassed() const
{
  // From extension level 2 the plug-in itself is asked, and its answer replaces the stored state
  // that Process reads. When the call fails, the last known state stands.
  if (m_extensionLevel >= 2)
  {
    int32_t answer = 0;
    if (CallVSTExtension(m_effect, EVSTExtensionOperation::kQueryBypass, &answer, sizeof(answer)))
      m_bypassed.store(answer != 0, std::memory_order_relaxed);
  }
  return m_bypassed.load(std::memory_order_relaxed);
}

void CVSTAudioProcessor::SetParameterValueAt(int index, int, double value)
{
  if (index < 0 || index >= m_params.GetCount())
    return;
  // A value for which the conversion gives no result is not sent at all.
  if (const std::optional<float> sent = VSTParameterValue(value))
    m_effect->setParameter(m_effect, index, *sent);
}

VST2::VstTimeInfo* CVSTAudioProcessor::RequestTimeInfo()
{
  // From the first request on, each block refreshes the record before the plug-in runs. The
  // pointer stays the same for the life of this object.
  m_timeInfoRequested.store(true, std::memory_order_relaxed);
  return &m_timeInfo;
}

// ---------------------------------------------------------------------------
// MIDI output

bool CVSTAudioProcessor::IsBlockThread() const
{
  // The thread id counts only while a block is running, so the flag is tested first, and its
  // acquire load keeps the read of the id behind it.
  return m_inProcess.load(std::memory_order_acquire) &&
         m_blockThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void CVSTAudioProcessor::ForwardMIDIEvents(const VST2::VstEvents& events, MIDI::IMIDITarget& destination,
                                         bool& all) const
{
  for (int i = 0; i < events.numEvents; ++i)
  {
    const VST2::VstEvent* event = VST2::EventList(events)[i];
    if (event == nullptr)
      continue;
    MIDI::CMIDIEvent message;
    message.SetTime(event->deltaFrames);
    if (event->type == VST2::kVstMidiType)
    {
      // All four bytes of the field are copied, but the message is declared as three long.
      std::memcpy(message.GetWritableData(), reinterpret_cast<const VST2::VstMidiEvent*>(event)->midiData, 4);
      message.SetSize(3);
      // The call stands to the left of the &&, so the remaining events are still delivered after
      // one was refused; the result only records that not all were taken.
      all = destination.AddEvent(message) && all;
    }
    else if (event->type == VST2::kVstSysExType)
    {
      const auto* sysEx = reinterpret_cast<const VST2::VstMidiSysexEvent*>(event);
      if (sysEx->sysexDump == nullptr || sysEx->dumpBytes <= 0)
        continue;
      // Pieces of four bytes; the last one holds only what is left, so no
      // zero bytes follow the F7.
      for (int32_t offset = 0; offset < sysEx->dumpBytes; offset += MIDI::CMIDIEvent::kDataCapacity)
      {
        // A dump of 10 bytes leaves as pieces of 4, 4 and 2.
        const int32_t size = std::min<int32_t>(MIDI::CMIDIEvent::kDataCapacity, sysEx->dumpBytes - offset);
        // The same message object is reused, so bytes of the previous piece are cleared first.
        std::memset(message.GetWritableData(), 0, MIDI::CMIDIEvent::kDataCapacity);
        std::memcpy(message.GetWritableData(), sysEx->sysexDump + offset, static_cast<size_t>(size));
        message.SetSize(size);
        all = destination.AddEvent(message) && all;
      }
    }
  }
}

bool CVSTAudioProcessor::ReceiveEvents(const VST2::VstEvents* events) KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  if (events == nullptr || events->numEvents < 1)
    return false;
  bool all = true;
  if (IsBlockThread())
  {
    // Events sent in a block that has no MIDI output are dropped and reported as not taken.
    if (m_midiOutputTarget == nullptr)
      return false;
    ForwardMIDIEvents(*events, *m_midiOutputTarget, all);
    return all;
  }
  // Another thread (or the block's thread outside its MIDI window): the
  // lock is held only while events are copied in or out.
  m_midiOutputLock.LockInRealtimeScope();
  ForwardMIDIEvents(*events, m_midiOutputBuffer, all);
  // Raised while the lock is still held. TakeWaitingMIDIOutput lowers it under the same lock, so a
  // new event cannot lose its flag.
  m_midiOutputWaiting.store(true, std::memory_order_release);
  m_midiOutputLock.Unlock();
  return all;
}

void CVSTAudioProcessor::TakeWaitingMIDIOutput()
{
  // What other threads sent since the last block; never waited for.
  if (!m_midiOutputLock.TryLock())
    return;
  // If the lock was busy the block goes on without the events, and they stay in the buffer for a
  // later one.
  m_midiOutputWaiting.store(false, std::memory_order_relaxed);
  if (m_midiOutputTarget != nullptr && m_midiOutputBuffer.GetStoredCount() > 0)
  {
    // Several threads may have added events in any order of time.
    m_midiOutputBuffer.SortEvents();
    (void)m_midiOutputTarget->AddEvents(m_midiOutputBuffer.GetEvents());
  }
  // Cleared even without a target, so old events do not turn up in a much later block.
  m_midiOutputBuffer.Clear();
  m_midiOutputLock.Unlock();
}

// ---------------------------------------------------------------------------
// The block

void CVSTAudioProcessor::BypassBlock(const DSP::FilterProcessRecord& record)
{
  // The dry signal is delayed by the plug-in's latency, so it stays in line with the processed one
  // when bypass is switched. The latency is set anew since it may have changed after the buffers
  // were made.
  m_latencyDelay.SetDelay(GetLatency());
  if (record.outputs != nullptr)
    (void)m_latencyDelay.Process(record.inputs, record.outputs, record.samplesCount);
  if (record.midiOutput != nullptr && record.midiInput != nullptr)
    (void)record.midiOutput->AddEvents(*record.midiInput);
}

void CVSTAudioProcessor::SendMIDIInput(const DSP::FilterProcessRecord& record, int offset, int count, bool lastSlice)
{
  if (record.midiInput != nullptr)
  {
    const int events = record.midiInput->GetCount();
    for (int i = 0; i < events; ++i)
    {
      const MIDI::IConstMIDIEvent& event = *record.midiInput->GetAt(i);
      const double time = event.GetTime();
      // Each event falls into exactly one slice. With 1000 samples in slices of 512, the first
      // takes all times below 512, negative ones included, and the second takes 512 and later,
      // even a time of 1000 or more.
      const bool inSlice = (offset == 0 && time < 0.0) || (time >= offset && (time < offset + count || lastSlice));
      if (!inSlice)
        continue;
      (void)m_midiTarget.AddEventAt(event, offset);
    }
  }
  if (m_midiTarget.GetCount() > 0)
    m_effect->dispatcher(m_effect, VST2::effProcessEvents, 0, 0, m_midiTarget.GetEvents(), 0.0f);
}

const float* CVSTAudioProcessor::InputPointer(const DSP::FilterProcessRecord& record, int streams, int channel,
                                              int offset, int count)
{
  const DSP::IAudioStream* stream = nullptr;
  if (channel < streams)
    stream = record.inputs->GetAt(channel);
  else if (streams == 1)
    stream = record.inputs->GetAt(0); // a mono input feeds every plug-in input
  // Remembered for OutputPointer, which reuses the stream when the block is processed in place.
  // The stride stays 0 until the view gives the real one.
  m_inputStreams[static_cast<size_t>(channel)] = {stream, 0};
  if (stream == nullptr)
    return m_silence.data();
  // One call for data, stride and silence: this runs for every channel of
  // every block.
  const DSP::AudioStreamView view = stream->GetReadView();
  m_inputStreams[static_cast<size_t>(channel)].stride = view.stride;
  // The silence buffer is used without the offset: it is as long as the largest slice and holds
  // only zeros. The stream's own memory is not read, as a silent stream need not contain zeros.
  if (view.silent || view.data == nullptr)
    return m_silence.data();
  if (view.stride == 1)
    return view.data + offset;
  float* scratch = m_inputScratch[static_cast<size_t>(channel)].data();
  // Gathers spread samples into a dense run: with stride 2 and offset 512, sample 0 comes from
  // data[1024].
  for (int n = 0; n < count; ++n)
    scratch[n] = view.data[static_cast<ptrdiff_t>(offset + n) * view.stride];
  return scratch;
}

float* CVSTAudioProcessor::OutputPointer(const DSP::FilterProcessRecord& record, int streams, int channel,
                                         int offset, bool& scratchUsed, bool& direct)
{
  // Outputs beyond the host's streams get scratch memory that is never copied back. The test also
  // keeps a mono input that was repeated for several channels from being taken for an output
  // stream.
  if (channel < streams)
  {
    // Processing in place (one set for both), input channel k is output
    // channel k: the stream found for the input serves.
    const bool inPlace = record.outputs == record.inputs && channel < static_cast<int>(m_inputStreams.size());
    const SInputStream* input = inPlace ? &m_inputStreams[static_cast<size_t>(channel)] : nullptr;
    DSP::IAudioStream* stream =
        input != nullptr ? const_cast<DSP::IAudioStream*>(input->stream) : record.outputs->GetAt(channel);
    const int stride = input != nullptr ? input->stride : (stream != nullptr ? stream->GetStride() : 0);
    if (stream != nullptr && stride == 1)
      if (float* data = stream->GetWriteData(); data != nullptr)
        return data + offset;
  }
  // Tells the caller that not all outputs went through stream memory, so the streams still have to
  // be marked as not silent.
  direct = false;
  scratchUsed = true;
  return m_outputScratch[static_cast<size_t>(channel)].data();
}

void CVSTAudioProcessor::CopyBackOutputs(const DSP::FilterProcessRecord& record, int streams, int offset, int count)
{
  // The smallest count wins: with 6 streams, 2 accepted outputs and 4 declared ones, two channels
  // are copied.
  const int written = std::min({streams, m_currentConfiguration.GetOutputsCount(), std::max(m_effect->numOutputs, 0)});
  for (int channel = 0; channel < written; ++channel)
  {
    DSP::IAudioStream* stream = record.outputs->GetAt(channel);
    // Streams with stride 1 were written directly and have nothing in scratch.
    if (stream == nullptr || stream->GetWriteData() == nullptr || stream->GetStride() < 2)
      continue;
    float* data = stream->GetWriteData();
    const int stride = stream->GetStride();
    const float* scratch = m_outputScratch[static_cast<size_t>(channel)].data();
    for (int n = 0; n < count; ++n)
      data[static_cast<ptrdiff_t>(offset + n) * stride] = scratch[n];
  }
}

bool CVSTAudioProcessor::PointAtStreams(const DSP::FilterProcessRecord& record, SBlockStreams streams, int offset,
                                        int inputs, int outputs)
{
  // Missing streams need the mono spread or the silence buffer, which only the channel-by-channel
  // way provides.
  if (inputs > streams.inputs || outputs > streams.outputs)
    return false;
  // Arrays read once: the stores through them would otherwise make the
  // compiler read them again for every channel.
  float** inputPointers = m_inputPointers.data();
  float** outputPointers = m_outputPointers.data();
  SInputStream* inputStreams = m_inputStreams.data();
  for (int i = 0; i < inputs; ++i)
  {
    const DSP::IAudioStream* stream = record.inputs->GetAt(i);
    if (stream == nullptr)
      return false;
    const DSP::AudioStreamView view = stream->GetReadView();
    // A false from here on may leave the arrays half filled; that does no harm, since
    // PointChannelByChannel sets each entry again.
    if (view.stride != 1 || view.silent || view.data == nullptr)
      return false;
    inputStreams[i] = {stream, 1};
    inputPointers[i] = const_cast<float*>(view.data) + offset;
  }
  // In place, output k is the stream input k read.
  const int sharedOutputs = record.outputs == record.inputs ? std::min(inputs, outputs) : 0;
  for (int k = 0; k < outputs; ++k)
  {
    DSP::IAudioStream* stream = k < sharedOutputs ? const_cast<DSP::IAudioStream*>(inputStreams[k].stream)
                                                  : record.outputs->GetAt(k);
    // For the shared outputs the stride was already found to be 1 when the inputs were read.
    if (stream == nullptr || (k >= sharedOutputs && stream->GetStride() != 1))
      return false;
    float* data = stream->GetWriteData();
    if (data == nullptr)
      return false;
    outputPointers[k] = data + offset;
  }
  return true;
}

bool CVSTAudioProcessor::ProcessSlice(const DSP::FilterProcessRecord& record, SBlockStreams streams, int offset,
                                      int count)
{
  const int inputs = m_effect->numInputs;
  const int outputs = m_effect->numOutputs;
  bool scratchUsed = false;
  bool direct = true;
  if (!PointAtStreams(record, streams, offset, inputs, outputs))
    PointChannelByChannel(record, streams, offset, count, scratchUsed, direct);
  m_effect->processReplacing(m_effect, m_inputPointers.data(), m_outputPointers.data(), count);
  // Can only follow the plug-in's call, which is what fills the scratch buffers.
  if (scratchUsed)
    CopyBackOutputs(record, streams.outputs, offset, count);
  return direct;
}

void CVSTAudioProcessor::PointChannelByChannel(const DSP::FilterProcessRecord& record, SBlockStreams streams,
                                               int offset, int count, bool& scratchUsed, bool& direct)
{
  const int inputs = m_effect->numInputs;
  const int outputs = m_effect->numOutputs;
  float** inputPointers = m_inputPointers.data();
  float** outputPointers = m_outputPointers.data();
  // Inputs go first: OutputPointer uses the streams recorded here, and asking for write data marks
  // a stream as not silent, which would hide a silent input processed in place.
  for (int i = 0; i < inputs; ++i)
    inputPointers[i] = const_cast<float*>(InputPointer(record, streams.inputs, i, offset, count));
  for (int k = 0; k < outputs; ++k)
    outputPointers[k] = OutputPointer(record, streams.outputs, k, offset, scratchUsed, direct);
}

void CVSTAudioProcessor::MarkOutputsWritten(const DSP::FilterProcessRecord& record, int streams)
{
  const int written = std::min(streams, m_effect->numOutputs);
  for (int channel = 0; channel < written; ++channel)
    if (DSP::IAudioStream* stream = record.outputs->GetAt(channel))
      stream->SetSilent(false);
}

// Out of line: the usual block finds its pointers kept.
bool CVSTAudioProcessor::PointInPlace(DSP::IAudioStreams& inputs, DSP::IAudioStreams& outputs, int inputCount,
                                      int outputCount)
{
  // With one set for both, the test of the outputs covers the inputs too, as the caller has made
  // sure that there are no more inputs than outputs.
  if (outputCount > outputs.GetCount() || (&inputs != &outputs && inputCount > inputs.GetCount()))
    return false;
  float** inputPointers = m_inputPointers.data();
  float** outputPointers = m_outputPointers.data();
  const bool oneSet = &inputs == &outputs;
  for (int k = 0; k < outputCount; ++k)
  {
    DSP::IAudioStream* stream = outputs.GetAt(k);
    if (stream == nullptr)
      return false;
    const DSP::AudioStreamView view = stream->GetReadView();
    if (view.stride != 1 || view.data == nullptr)
      return false;
    if (k < inputCount)
    {
      // Input k must be this very stream, with samples to read.
      if (view.silent || (!oneSet && inputs.GetAt(k) != stream))
        return false;
      inputPointers[k] = const_cast<float*>(view.data);
    }
    // The write marks an output the plug-in only writes as not silent.
    float* data = stream->GetWriteData();
    if (data == nullptr)
      return false;
    outputPointers[k] = data;
  }
  // Keeps the pointers for the next block only when one set serves both sides, the only case
  // RestoreKeptInPlace accepts.
  if (oneSet)
    KeepInPlace(outputs, inputCount, outputCount);
  return true;
}

void CVSTAudioProcessor::KeepInPlace(const DSP::IAudioStreams& streams, int inputCount, int outputCount)
{
  std::copy_n(m_inputPointers.data(), inputCount, m_keptInputPointers.data());
  std::copy_n(m_outputPointers.data(), outputCount, m_keptOutputPointers.data());
  m_keptInputCount = inputCount;
  m_keptOutputCount = outputCount;
  // Remembered last, once pointers and counts belong together.
  m_keptSet.Remember(&streams);
}

// The counts are the plug-in's now, which BuffersFit has checked against
// the kept arrays' size; the kept ones are those the pointers were found
// for. Only one set is kept: a separate input set (a window on the first
// streams) has no stamp of its own that would tell of its changes. The
// copies are loops: the counts are small, and a library copy costs a call.
inline bool CVSTAudioProcessor::RestoreKeptInPlace(const DSP::FilterProcessRecord& record, int inputCount,
                                                   int outputCount)
{
  // Any mismatch, including the -1 counts left by PrepareBuffers, sends the block through
  // PointInPlace. The working arrays are filled again on success, because a block taken in slices
  // in between has overwritten them.
  if (record.inputs != record.outputs || inputCount != m_keptInputCount || outputCount != m_keptOutputCount ||
      !m_keptSet.IsUnchanged(record.outputs))
    return false;
  float** inputPointers = m_inputPointers.data();
  float** outputPointers = m_outputPointers.data();
  float* const* keptInputs = m_keptInputPointers.data();
  float* const* keptOutputs = m_keptOutputPointers.data();
  for (int k = 0; k < inputCount; ++k)
    inputPointers[k] = keptInputs[k];
  for (int k = 0; k < outputCount; ++k)
    outputPointers[k] = keptOutputs[k];
  return true;
}

// Inline: Process takes the usual block with no call of its own.
inline bool CVSTAudioProcessor::ProcessInPlace(const DSP::FilterProcessRecord& record)
{
  const int frames = record.samplesCount;
  const int inputCount = m_effect->numInputs;
  const int outputCount = m_effect->numOutputs;
  // PointInPlace pairs each input with an output, hence no more inputs than outputs. A block
  // longer than the prepared size has to be sliced.
  if (frames <= 0 || frames > GetPreparedSize() || record.inputs == nullptr || record.outputs == nullptr ||
      inputCount > outputCount)
    return false;
  if (!RestoreKeptInPlace(record, inputCount, outputCount) &&
      !PointInPlace(*record.inputs, *record.outputs, inputCount, outputCount))
    return false;
  // Sent only once the pointers are settled: after a false return ProcessInSlices sends the events
  // itself, and the plug-in would get them twice.
  if (record.midiInput != nullptr)
    SendMIDIInput(record, 0, frames, true);
  m_effect->processReplacing(m_effect, m_inputPointers.data(), m_outputPointers.data(), frames);
  return true;
}

void CVSTAudioProcessor::Process(const DSP::FilterProcessRecord& record)
{
  m_processLevel.store(record.offline ? kOfflineProcessLevel : 0, std::memory_order_relaxed);
  // The plug-in announced more channels since Initialize (rare): the
  // buffers follow, which allocates once.
  if (!BuffersFit())
    PrepareBuffers();
  // Skipped until the plug-in has said that it wants the time or has asked for it.
  if (m_timeInfoRequested.load(std::memory_order_relaxed))
    UpdateVSTTimeInfo(m_timeInfo, m_sampleRate, record.transport, m_previousPlayBits, GetHostNanoseconds());
  OpenMIDIOutput(record);
  // A plug-in with its own bypass is still processed while bypassed, since it makes the dry signal
  // itself.
  if (m_bypassed.load(std::memory_order_relaxed) && !m_pluginBypassesItself)
    BypassBlock(record);
  else
  {
    // The bypass path keeps the input's recent history so that a bypass
    // starts in time; without latency there is none to keep.
    // The latency as GetLatency serves it, read without a virtual call.
    if (!m_pluginBypassesItself && m_latency.load(std::memory_order_relaxed) > 0)
      KeepBypassHistory(record);
    if (!ProcessInPlace(record))
      ProcessInSlices(record);
  }
  // A block that sent no event leaves the event list as it found it.
  if (m_midiTarget.HasBlockToEnd())
    m_midiTarget.EndBlock();
  // Comes last, so events the plug-in sends while processing still belong to this block.
  CloseMIDIOutput();
}

void CVSTAudioProcessor::KeepBypassHistory(const DSP::FilterProcessRecord& record)
{
  m_latencyDelay.SetDelay(GetLatency());
  if (record.inputs != nullptr)
    m_latencyDelay.Write(record.inputs, record.samplesCount);
}

void CVSTAudioProcessor::ProcessInSlices(const DSP::FilterProcessRecord& record)
{
  const SBlockStreams streams{StreamCount(record.inputs), StreamCount(record.outputs)};
  // Never more than the plug-in was prepared for in one call.
  const int prepared = GetPreparedSize();
  const int frames = record.samplesCount;
  bool direct = true;
  if (frames > 0 && frames <= prepared)
  {
    // In one call: the block's end closes it.
    SendMIDIInput(record, 0, frames, true);
    direct = ProcessSlice(record, streams, 0, frames);
  }
  else
    for (int offset = 0; offset < frames; offset += prepared)
    {
      // A block of 1000 with 512 prepared runs as 512 and 488; only the second counts as the last
      // slice.
      const int count = std::min(prepared, frames - offset);
      SendMIDIInput(record, offset, count, offset + count >= frames);
      // The slice is processed first in the expression, so an earlier indirect slice does not stop
      // the later ones.
      direct = ProcessSlice(record, streams, offset, count) && direct;
      // Ends each slice's events after the plug-in has used them, before the next slice adds its
      // own. The single-call branch leaves this to Process.
      m_midiTarget.EndBlock();
    }
  // Streams written through their own memory are marked already.
  if (!direct || frames <= 0)
    MarkOutputsWritten(record, streams.outputs);
}

} // namespace Korva::Audio::VSTHost
