/*
 * Drives a hosted Audio Unit as an audio processor. The constructor derives the I/O configurations
 * and registers the callbacks with this object as their context; Initialize then applies one
 * configuration and sizes the buffers, and Process renders. Samples go from the record's streams
 * to m_inputs, from where RenderInput serves them while the unit renders into m_outputs, and from
 * there back to the record. The transport and MIDI target pointers are set only while Process
 * runs, so the callbacks have an answer for null. Process does nothing until Initialize has
 * succeeded.
 */
#include "Korva/Audio/AUHost/CAUAudioProcessor.h"

#include "Korva/Audio/DSP/Composites/CIOConfiguration.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/MIDI/ITransportInfo.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Korva::Audio::AUHost {
using namespace AU;

namespace {
// At most this many channel pairs are read.
constexpr uint32_t kMaxChannelPairs = 128;
// Highest count listed for a unit that takes any equal number of inputs and outputs.
constexpr int kMaxPlainChannels = 8;

AudioStreamBasicDescription Format(double rate, int channels)
{
  AudioStreamBasicDescription format;
  format.mSampleRate = rate;
  format.mChannelsPerFrame = static_cast<uint32_t>(channels);
  return format;
}
} // namespace

// The unit is handed over first, as m_unit is declared before m_params, and the parameters are
// built on the member because the argument is empty after the move. The unit must not be null.
CAUAudioProcessor::CAUAudioProcessor(std::unique_ptr<CAUInstance> unit)
    : m_unit(std::move(unit)), m_params(std::make_unique<CAUHostParams>(*m_unit))
{
  m_inputElements = ElementCount(kAudioUnitScope_Input);
  m_outputElements = ElementCount(kAudioUnitScope_Output);
  DeriveConfigurations();
  uint32_t size = 0;
  // A property that exists with a non-zero size means the unit can bypass itself. Otherwise
  // Process does the bypass through m_bypassDelay.
  if (m_unit->GetPropertyInfo(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &size, nullptr) == noErr &&
      size > 0)
  {
    // Set before the listener is added, because OnBypassProperty ignores notifications while this
    // is false.
    m_bypassProperty = true;
    m_unit->AddPropertyListener(kAudioUnitProperty_BypassEffect, &OnBypassProperty, this);
    uint32_t value = 0;
    if (m_unit->Get(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, value) == noErr)
      m_bypassed.store(value != 0);
  }
  // Needs the list made by DeriveConfigurations. m_configuration is still -1 here, so the buffers
  // fit the first configuration until Initialize sizes them again.
  PrepareBuffers(kDefaultMaxFrames);
  const AURenderCallbackStruct input{&RenderInput, this};
  // The input elements share one callback, which tells them apart by the bus number it receives.
  for (int e = 0; e < m_inputElements; ++e)
    m_unit->Set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, static_cast<uint32_t>(e), input);
  const AUMIDIOutputCallbackStruct midi{&ReceiveMIDI, this};
  m_unit->Set(kAudioUnitProperty_MIDIOutputCallback, kAudioUnitScope_Global, 0, midi);
  HostCallbackInfo host;
  host.hostUserData = this;
  host.beatAndTempoProc = &BeatAndTempo;
  host.musicalTimeLocationProc = &MusicalTime;
  host.transportStateProc2 = &TransportState2;
  m_unit->Set(kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, host);
  // Marks the sample time as the valid field; it is the one Process advances after each slice.
  m_renderTime.mFlags = kAudioTimeStampSampleTimeValid;
}

CAUAudioProcessor::~CAUAudioProcessor()
{
  if (m_bypassProperty)
    m_unit->RemovePropertyListener(kAudioUnitProperty_BypassEffect, &OnBypassProperty, this);
  m_params.reset();
  // Released here on purpose: as the first member declared, the unit would otherwise be destroyed
  // last, after the buffers and the MIDI target that its callbacks use.
  m_unit.reset();
}

int CAUAudioProcessor::ElementCount(AudioUnitScope scope) const
{
  uint32_t count = 0;
  // A unit that does not answer, or answers 0, counts as having one element.
  if (m_unit->Get(kAudioUnitProperty_ElementCount, scope, 0, count) != noErr || count == 0)
    return 1;
  return static_cast<int>(count);
}

// Builds the list from the unit's channel pairs, or from its current stream formats when there is
// no usable pair list. If neither gives an entry, stereo in and out is used, so the list handed to
// m_processInfo is never empty.
void CAUAudioProcessor::DeriveConfigurations()
{
  std::vector<DSP::CIOConfiguration> list;
  AUChannelInfo pairs[kMaxChannelPairs];
  uint32_t size = sizeof(pairs);
  uint32_t needed = 0;
  // The size is asked for first, so a list that would not fit the local array is treated as not
  // listed instead of being cut.
  const bool listed =
      m_unit->GetPropertyInfo(kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0, &needed, nullptr) ==
          noErr &&
      needed > 0 && needed <= size &&
      m_unit->GetProperty(kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0, pairs, &size) == noErr;
  if (!listed)
  {
    AudioStreamBasicDescription in;
    AudioStreamBasicDescription out;
    if (m_unit->Get(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, in) == noErr &&
        m_unit->Get(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, out) == noErr)
      list.emplace_back(static_cast<int>(in.mChannelsPerFrame), static_cast<int>(out.mChannelsPerFrame));
  }
  else
  {
    const uint32_t count = std::min<uint32_t>(size / sizeof(AUChannelInfo), kMaxChannelPairs);
    // A pair of -1 and -1 means any channel count that is equal on both sides. It has no fixed
    // number to list, so it is written out as 1/1 up to 8/8.
    bool anyEqual = false;
    for (uint32_t i = 0; i < count; ++i)
      anyEqual = anyEqual || (pairs[i].inChannels == -1 && pairs[i].outChannels == -1);
    if (anyEqual)
      for (int c = 1; c <= kMaxPlainChannels; ++c)
        list.emplace_back(c, c);
    for (uint32_t i = 0; i < count; ++i)
    {
      const int in = pairs[i].inChannels;
      const int out = pairs[i].outChannels;
      // Pairs with a negative count name no fixed number and are skipped. With -1/-1 present, 2/2
      // is skipped too because the loop above already added it, while 10/10 and 1/2 are kept.
      if (in < 0 || out < 0 || (anyEqual && in == out && in <= kMaxPlainChannels))
        continue;
      list.emplace_back(in, out);
    }
  }
  if (list.empty())
    list.emplace_back(2, 2);
  m_processInfo = std::make_unique<DSP::CProcessInfo>(static_cast<int>(list.size()), list.data(), 0);
}

const DSP::IIOConfiguration& CAUAudioProcessor::GetCurrentIOConfiguration() const
{
  const auto& list = m_processInfo->GetIOConfigurations();
  // An index outside the list, such as the -1 held before Initialize, selects the first
  // configuration.
  if (m_configuration >= 0 && m_configuration < list.GetCount())
    return *list.GetAt(m_configuration);
  return list.GetCount() > 0 ? *list.GetAt(0) : static_cast<const DSP::IIOConfiguration&>(*m_processInfo);
}

double CAUAudioProcessor::SecondsProperty(AudioUnitPropertyID id, bool& infinite) const
{
  double seconds = 0.0;
  infinite = false;
  // A property the unit does not answer reads as 0 seconds and not infinite, so callers need no
  // error path.
  if (m_unit->Get(id, kAudioUnitScope_Global, 0, seconds) != noErr)
    return 0.0;
  infinite = std::isinf(seconds);
  return seconds;
}

int CAUAudioProcessor::GetTailSize() const
{
  bool infinite = false;
  const double seconds = SecondsProperty(kAudioUnitProperty_TailTime, infinite);
  // The value -1 stands for an endless tail. Infinity has to be caught here because it cannot be
  // converted to a sample count.
  if (infinite || seconds < 0.0)
    return -1;
  // Units mark an endless tail with a huge time; more than a day is endless.
  if (seconds > 86400.0)
    return -1;
  return static_cast<int>(seconds * m_sampleRate + 0.5);
}

int CAUAudioProcessor::GetLatency() const
{
  bool infinite = false;
  const double seconds = SecondsProperty(kAudioUnitProperty_Latency, infinite);
  if (infinite || seconds <= 0.0)
    return 0;
  // Adding 0.5 before the cut rounds to the nearest sample: 0.0016 s at 44100 Hz is 70.56, which
  // gives 71.
  return static_cast<int>(seconds * m_sampleRate + 0.5);
}

void CAUAudioProcessor::PrepareBuffers(int maxFrames)
{
  const auto& configuration = GetCurrentIOConfiguration();
  const size_t frames = static_cast<size_t>(std::max(1, maxFrames));
  m_inputs.assign(static_cast<size_t>(configuration.GetInputsInfo().GetCount()), std::vector<float>(frames, 0.0f));
  // Capped because Process uses the same index into the fixed array of m_outputList. Streams
  // beyond the cap get zeros in WriteOutputs.
  const size_t outputs = std::min<size_t>(static_cast<size_t>(configuration.GetOutputsInfo().GetCount()),
                                          AudioBufferList::kMaxBuffers);
  m_outputs.assign(outputs, std::vector<float>(frames, 0.0f));
}

// Applies the settings in the order the unit needs: uninitialise, set the properties, initialise,
// then size what depends on the result. It can be called again for new settings. On failure
// m_initialized stays false and Process returns at once.
void CAUAudioProcessor::Initialize(const Plugin::ProcessingSettings& settings, double sampleRate)
{
  // Stream formats and the maximum frames are meant to be set on an uninitialised unit, so a
  // running one is taken down first.
  if (m_initialized)
    m_unit->Uninitialize();
  // Written on a change only. m_offline starts as false, so a first set-up that is not final
  // leaves the property alone.
  if (settings.final != m_offline)
  {
    m_offline = settings.final;
    const uint32_t offline = m_offline ? 1 : 0;
    m_unit->Set(kAudioUnitProperty_OfflineRender, kAudioUnitScope_Global, 0, offline);
  }
  // A rate of 0 or less keeps the previous one, which starts at 44100.
  if (sampleRate > 0.0)
    m_sampleRate = sampleRate;
  m_maxFrames = settings.maxBlockSize >= 1 ? settings.maxBlockSize : kDefaultMaxFrames;
  const auto frames = static_cast<uint32_t>(m_maxFrames);
  m_unit->Set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, frames);
  const auto& list = m_processInfo->GetIOConfigurations();
  // An index out of range becomes -1, which GetCurrentIOConfiguration turns into the first entry.
  m_configuration = settings.ioConfigurationIndex >= 0 && settings.ioConfigurationIndex < list.GetCount()
                        ? settings.ioConfigurationIndex
                        : -1;
  const auto& configuration = GetCurrentIOConfiguration();
  m_initialized = true;
  const int inputs = configuration.GetInputsInfo().GetCount();
  const int outputs = configuration.GetOutputsInfo().GetCount();
  for (const auto& [scope, channels] : {std::pair{kAudioUnitScope_Input, inputs}, {kAudioUnitScope_Output, outputs}})
  {
    // A side without channels, such as the input of an instrument, has no format to set.
    if (channels <= 0)
      continue;
    // Only a refused format fails the set-up here. After other errors the unit's own Initialize
    // below decides.
    const OSStatus result = m_unit->Set(kAudioUnitProperty_StreamFormat, scope, 0, Format(m_sampleRate, channels));
    if (result == kAudioUnitErr_FormatNotSupported)
      m_initialized = false;
  }
  if (m_initialized && m_unit->Initialize() != noErr)
    m_initialized = false;
  PrepareBuffers(m_maxFrames);
  // Comes after the unit is initialised and the sample rate is stored, since GetLatency asks the
  // unit and converts with that rate. The delay covers the channels that exist on both sides.
  m_bypassDelay.Configure(GetLatency(), std::min(inputs, outputs));
  Start();
  Reset();
}

void CAUAudioProcessor::SetParameterValueAt(int index, int, double value)
{
  // An index for which there is no parameter is ignored.
  if (CParam* param = m_params->GetAt(index))
    param->SetValue(value);
}

void CAUAudioProcessor::Reset()
{
  m_unit->Reset(kAudioUnitScope_Global, 0);
}

void CAUAudioProcessor::SetBypass(bool bypassed)
{
  // The flag is exchanged before the property is written. If the unit then calls OnBypassProperty,
  // the value already matches and the change is not notified twice.
  const bool changed = m_bypassed.exchange(bypassed) != bypassed;
  if (m_bypassProperty)
  {
    const uint32_t value = bypassed ? 1 : 0;
    m_unit->Set(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, value);
  }
  if (changed)
    m_bypassChanged.Notify();
}

void CAUAudioProcessor::OnBypassProperty(void* self, AudioUnit, AudioUnitPropertyID id, AudioUnitScope scope,
                                         AudioUnitElement)
{
  // Follows a bypass switched from the unit's side, for example in its own editor. The
  // notification carries no value, so it is read back from the unit.
  auto& processor = *static_cast<CAUAudioProcessor*>(self);
  if (id != kAudioUnitProperty_BypassEffect || scope != kAudioUnitScope_Global || !processor.m_bypassProperty)
    return;
  uint32_t value = 0;
  if (processor.m_unit->Get(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, value) != noErr)
    return;
  if (processor.m_bypassed.exchange(value != 0) != (value != 0))
    processor.m_bypassChanged.Notify();
}

void CAUAudioProcessor::SendMIDI(const DSP::FilterProcessRecord& record, int offset, int frames)
{
  if (record.midiInput == nullptr)
    return;
  for (int i = 0; i < record.midiInput->GetCount(); ++i)
  {
    const MIDI::IConstMIDIEvent& event = *record.midiInput->GetAt(i);
    const double time = std::max(0.0, event.GetTime());
    // Each event goes with the slice its time falls in (the last one takes
    // times past the block).
    const bool last = offset + frames >= record.samplesCount;
    // In a block of 1500 samples with slices of 1024, an event at 1100 is passed over in the first
    // slice and sent in the second with the offset 1100 - 1024 = 76.
    if (time < offset || (time >= offset + frames && !last))
      continue;
    const uint8_t* bytes = event.GetData();
    const int size = event.GetSize();
    // System exclusive data has its own call, which takes no offset. Other events must have 1 to 3
    // bytes, with missing data bytes sent as 0; other sizes are dropped.
    if (MIDI::IsSysExData(event))
      m_unit->SysEx(bytes, static_cast<uint32_t>(size));
    else if (size >= 1 && size <= 3)
      m_unit->MIDIEvent(bytes[0], size > 1 ? bytes[1] : 0, size > 2 ? bytes[2] : 0,
                        static_cast<uint32_t>(time - offset));
  }
}

void CAUAudioProcessor::ReadInputs(const DSP::FilterProcessRecord& record, int offset, int frames)
{
  // Read from the record's streams whatever their stride; with a single
  // input stream every unit input hears it.
  const int streams = record.inputs != nullptr ? record.inputs->GetCount() : 0;
  for (size_t m = 0; m < m_inputs.size(); ++m)
  {
    float* into = m_inputs[m].data();
    const DSP::IAudioStream* stream =
        static_cast<int>(m) < streams ? record.inputs->GetAt(static_cast<int>(m))
                                      : (streams == 1 ? record.inputs->GetAt(0) : nullptr);
    const DSP::AudioStreamView view = stream != nullptr ? stream->GetReadView() : DSP::AudioStreamView{};
    for (int k = 0; k < frames; ++k)
    {
      const int at = offset + k;
      // The stride counts floats between samples, so with a stride of 2 sample 3 is read at index
      // 6. Missing, silent or short streams give zeros, which also overwrite what the previous
      // slice left in the buffer.
      into[k] = (view.data != nullptr && !view.silent && at < view.size)
                    ? view.data[static_cast<size_t>(at) * static_cast<size_t>(view.stride)]
                    : 0.0f;
    }
  }
}

void CAUAudioProcessor::WriteOutputs(const DSP::FilterProcessRecord& record, int offset, int frames, bool rendered)
{
  const int outStreams = record.outputs != nullptr ? record.outputs->GetCount() : 0;
  for (int c = 0; c < outStreams; ++c)
  {
    DSP::IAudioStream& stream = *record.outputs->GetAt(c);
    float* out = stream.GetWriteData();
    if (out == nullptr)
      continue;
    const size_t stride = static_cast<size_t>(stream.GetStride());
    // Read through the list and not from m_outputs, so a unit that replaced the data pointer while
    // rendering is followed. After a failed render, or for a stream beyond the unit's channels,
    // there is no buffer and the stream is filled with zeros.
    const AudioBuffer* buffer =
        rendered && static_cast<uint32_t>(c) < m_outputList.mNumberBuffers ? &m_outputList.mBuffers[c] : nullptr;
    const auto* from = buffer != nullptr ? static_cast<const float*>(buffer->mData) : nullptr;
    for (int k = 0; k < frames && offset + k < stream.GetSize(); ++k)
      out[static_cast<size_t>(offset + k) * stride] = from != nullptr ? from[k] : 0.0f;
  }
}

void CAUAudioProcessor::Process(const DSP::FilterProcessRecord& record)
{
  if (!m_initialized || record.samplesCount <= 0)
    return;
  // The callbacks have no access to the record, so what they need from it is kept in members until
  // the end of the block.
  m_transport = record.transport;
  m_midiTarget = record.midiOutput;
  // MIDI the unit sent between blocks is delivered first. Without a target it is discarded by the
  // Clear below, so it cannot pile up.
  if (m_midiTarget != nullptr)
    m_midiTarget->AddEvents(m_midiBuffer.GetEvents());
  m_midiBuffer.Clear();
  // Units with the property are rendered even while bypassed and do the bypass themselves.
  if (!m_bypassProperty && BypassWithoutProperty(record))
  {
    m_midiTarget = nullptr;
    m_transport = nullptr;
    return;
  }
  // A block longer than the unit's maximum is rendered in slices of it.
  for (int offset = 0; offset < record.samplesCount; offset += m_maxFrames)
  {
    // With a maximum of 1024, a block of 2500 samples gives slices of 1024, 1024 and 452.
    const int frames = std::min(m_maxFrames, record.samplesCount - offset);
    m_blockFrames = frames;
    SendMIDI(record, offset, frames);
    ReadInputs(record, offset, frames);
    // Filled again for each slice, because the last one can be shorter and the unit may change the
    // entries while rendering. There is one buffer per channel, with 4 bytes per float sample.
    m_outputList.mNumberBuffers = static_cast<uint32_t>(m_outputs.size());
    for (size_t c = 0; c < m_outputs.size(); ++c)
      m_outputList.mBuffers[c] = {1, static_cast<uint32_t>(frames) * 4, m_outputs[c].data()};
    AudioUnitRenderActionFlags flags = 0;
    const bool rendered = !m_outputs.empty() && m_unit->Render(&flags, &m_renderTime, 0, static_cast<uint32_t>(frames),
                                                               &m_outputList) == noErr;
    // Advances after a failed render too, so the unit's timeline keeps pace with the slices handed
    // to it.
    m_renderTime.mSampleTime += frames;
    WriteOutputs(record, offset, frames, rendered);
  }
  // From here on MIDI from the unit goes to m_midiBuffer again, and the pointers do not outlast
  // the record.
  m_midiTarget = nullptr;
  m_transport = nullptr;
}

bool CAUAudioProcessor::BypassWithoutProperty(const DSP::FilterProcessRecord& record)
{
  // The lines were sized at preparation; a latency that grew since resizes
  // them here, which only a unit changing its latency costs.
  m_bypassDelay.SetDelay(GetLatency());
  if (!m_bypassed.load())
  {
    // Fed while the unit renders, so that when the bypass is switched on the delay already holds
    // the most recent input and continues from it without a gap.
    if (record.inputs != nullptr)
      m_bypassDelay.Write(record.inputs, record.samplesCount);
    return false;
  }
  if (record.outputs != nullptr)
    m_bypassDelay.Process(record.inputs, record.outputs, record.samplesCount);
  if (record.midiInput != nullptr && record.midiOutput != nullptr)
    record.midiOutput->AddEvents(*record.midiInput);
  return true;
}

// ---- The unit's callbacks ----

OSStatus CAUAudioProcessor::RenderInput(void* self, AudioUnitRenderActionFlags* flags, const AudioTimeStamp*,
                                        uint32_t bus, uint32_t frames, AudioBufferList* data)
{
  auto& processor = *static_cast<CAUAudioProcessor*>(self);
  if (data == nullptr)
    return noErr;
  // Bus 0 carries the configuration's inputs; further buses get silence.
  const size_t first = bus == 0 ? 0 : processor.m_inputs.size();
  bool silent = false;
  for (uint32_t i = 0; i < data->mNumberBuffers; ++i)
  {
    AudioBuffer& buffer = data->mBuffers[i];
    if (buffer.mData == nullptr)
      continue;
    // Limited by both the request and the unit's buffer, so neither a large frame count nor a
    // small buffer leads to a write past its end.
    const size_t bytes = std::min<size_t>(static_cast<size_t>(frames) * 4, buffer.mDataByteSize);
    const size_t channel = first + i;
    // For buses above 0 the channel starts at m_inputs.size(), so this test fails and zeros are
    // written. It also fails when more frames are asked for than the input buffers hold, which
    // prevents a read past their end.
    if (channel < processor.m_inputs.size() && frames <= processor.m_inputs[channel].size())
      std::memcpy(buffer.mData, processor.m_inputs[channel].data(), bytes);
    else
    {
      std::memset(buffer.mData, 0, bytes);
      silent = true;
    }
  }
  if (silent && flags != nullptr)
    *flags |= kAudioUnitRenderAction_OutputIsSilence;
  return noErr;
}

OSStatus CAUAudioProcessor::ReceiveMIDI(void* self, const AudioTimeStamp* time, uint32_t, const MIDIPacketList* packets)
{
  auto& processor = *static_cast<CAUAudioProcessor*>(self);
  if (packets == nullptr || packets->numPackets == 0)
    return -1;
  // Events sent during a block go straight to its target; those sent outside one wait in
  // m_midiBuffer for the next Process.
  MIDI::IMIDITarget* target = processor.m_midiTarget != nullptr ? processor.m_midiTarget : &processor.m_midiBuffer;
  bool accepted = true;
  MIDI::CMIDIEvent event;
  const MIDIPacket* packet = &packets->packet[0];
  for (uint32_t p = 0; p < packets->numPackets; ++p)
  {
    if (packet->length > 0)
    {
      // A packet longer than the event can hold is cut to its capacity.
      const int size = std::min<int>(packet->length, MIDI::CMIDIEvent::kDataCapacity);
      std::memcpy(event.GetWritableData(), packet->data, static_cast<size_t>(size));
      event.SetSize(size);
      double at = static_cast<double>(packet->timeStamp);
      if (time != nullptr && (time->mFlags & kAudioTimeStampSampleTimeValid) != 0)
        at = time->mSampleTime - (processor.m_renderTime.mSampleTime - processor.m_blockFrames);
      event.SetTime(std::max(0.0, at));
      // AddEvent stands first in the condition, so the remaining packets are still added after one
      // was refused. A single refusal makes the result -1.
      accepted = target->AddEvent(event) && accepted;
    }
    // Packets follow at the record's alignment (Platform/AudioUnit/MIDIPackets).
    const auto* next = reinterpret_cast<const uint8_t*>(packet) +
                       ((offsetof(MIDIPacket, data) + packet->length + alignof(MIDIPacket) - 1) &
                        ~(alignof(MIDIPacket) - 1));
    // The step uses the packet's full length, not the cut size, so a shortened event does not
    // upset the walk. If the data began at byte 10 with an alignment of 4, a packet of 3 bytes
    // would end at 13 and the next one start at 16.
    packet = reinterpret_cast<const MIDIPacket*>(next);
  }
  return accepted ? 0 : -1;
}

OSStatus CAUAudioProcessor::BeatAndTempo(void* self, double* beat, double* tempo)
{
  // Null outside a block, in which case the answers are 0. The unit may pass null for a value it
  // does not want, so each pointer is tested.
  const auto* transport = static_cast<CAUAudioProcessor*>(self)->m_transport;
  if (beat != nullptr)
    *beat = transport != nullptr ? transport->GetQuarterNotePosition() : 0.0;
  if (tempo != nullptr)
    *tempo = transport != nullptr ? transport->GetTempo() : 0.0;
  return noErr;
}

OSStatus CAUAudioProcessor::MusicalTime(void* self, uint32_t* toNextBeat, float* numerator, uint32_t* denominator,
                                        double* downBeat)
{
  const auto& processor = *static_cast<CAUAudioProcessor*>(self);
  const auto* transport = processor.m_transport;
  const double tempo = transport != nullptr ? transport->GetTempo() : 0.0;
  const double beat = transport != nullptr ? transport->GetQuarterNotePosition() : 0.0;
  // The part of a beat left, converted to samples: at beat 4.25, 120 beats per minute and 48000 Hz
  // it is 0.75 * 60 * 48000 / 120 = 18000. Exactly on a beat it is 0, and a tempo of 0 is caught
  // to avoid the division.
  if (toNextBeat != nullptr)
    *toNextBeat =
        tempo != 0.0 ? static_cast<uint32_t>((std::ceil(beat) - beat) * 60.0 * processor.m_sampleRate / tempo) : 0;
  if (numerator != nullptr)
    *numerator = transport != nullptr ? static_cast<float>(transport->GetTimeSignatureNumerator()) : 0.0f;
  if (denominator != nullptr)
    *denominator = transport != nullptr ? static_cast<uint32_t>(transport->GetTimeSignatureDenominator()) : 0;
  if (downBeat != nullptr)
    *downBeat = transport != nullptr ? transport->GetBarStartPosition() : 0.0;
  return noErr;
}

OSStatus CAUAudioProcessor::TransportState2(void* self, bool* playing, bool* recording, bool* changed, double* sample,
                                            bool* cycling, double* cycleStart, double* cycleEnd)
{
  auto& processor = *static_cast<CAUAudioProcessor*>(self);
  const auto* transport = processor.m_transport;
  const bool nowPlaying = transport != nullptr && transport->IsPlaying();
  const bool nowRecording = transport != nullptr && transport->IsRecording();
  if (playing != nullptr)
    *playing = nowPlaying;
  if (recording != nullptr)
    *recording = nowRecording;
  // Compared with the state at the previous call, so this must come before the two members are
  // updated below.
  if (changed != nullptr)
    *changed = nowPlaying != processor.m_wasPlaying || nowRecording != processor.m_wasRecording;
  // Updated even when the unit did not ask for the change flag. A second call in the same block
  // therefore reports no change.
  processor.m_wasPlaying = nowPlaying;
  processor.m_wasRecording = nowRecording;
  if (sample != nullptr)
    *sample = transport != nullptr ? static_cast<double>(transport->GetSamplePosition()) : 0.0;
  if (cycling != nullptr)
    *cycling = transport != nullptr && transport->IsLooping();
  if (cycleStart != nullptr)
    *cycleStart = transport != nullptr ? transport->GetLoopStart() : 0.0;
  if (cycleEnd != nullptr)
    *cycleEnd = transport != nullptr ? transport->GetLoopEnd() : 0.0;
  return noErr;
}
} // namespace Korva::Audio::AUHost
