/*
 * Runs the core processor inside the host's audio callback. AlgorithmProcessProc passes each
 * context to Process, which reads the MIDI packets once, then for each piece binds streams,
 * selects events, runs the core and posts its MIDI, and finally fills the host outputs the core
 * does not drive. Prepare chooses the configuration from the host's channel counts, restarts the
 * processor and sizes the stores the pieces use. SetHostChannels therefore belongs before
 * AttachHost, which prepares. Streams, views and event stores are members reused by each piece, so
 * an instance can handle only one context at a time.
 */
#include "KorvaExt/AAXPlugin/CAAXPluginAlgo.h"

#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/MIDI/IConstMIDIEvent.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "KorvaExt/AAXPlugin/AAXStemFormats.h"
#include "KorvaExt/AAXPlugin/CAAXTransportInfo.h"

#include <algorithm>
#include <cstring>

namespace KorvaExt::AAXPlugin {
namespace {
using Korva::Audio::DSP::IIOConfiguration;
using Korva::Audio::MIDI::CMIDIEvent;

// Refers to the array without copying it, so it must not outlive the array, and a pointer from
// GetAt holds only while the array is unchanged.
class CEventsView : public Korva::Containers::IConstVector<Korva::Audio::MIDI::IConstMIDIEvent>
{
public:
  explicit CEventsView(const Korva::Core::Array<CMIDIEvent>& events) : m_events(events) {}
  int GetCount() const override { return m_events.GetSize(); }
  const Korva::Audio::MIDI::IConstMIDIEvent* GetAt(int index) const override { return &m_events[index]; }

private:
  const Korva::Core::Array<CMIDIEvent>& m_events;
};

int BusChannels(const Korva::Containers::IConstVector<Korva::Audio::DSP::IBusInfo>& buses, int bus)
{
  // Prepare relies on the 0 for a missing bus when it adds bus 1 unasked.
  return bus < buses.GetCount() ? buses.GetAt(bus)->GetChannelsCount() : 0;
}

// Sets all five properties each time, since a stream still carries the values of the previous
// piece. The offset is 0 because callers pass a pointer already moved to the piece.
void Bind(Korva::Audio::DSP::CAudioStream& stream, float* data, int length, int stride, bool silent)
{
  stream.SetBuffer(data);
  stream.SetOffset(0);
  stream.SetStride(stride);
  stream.SetSize(length);
  stream.SetSilent(silent);
}

void Append(Korva::Core::Array<CMIDIEvent>& events, const CMIDIEvent& event)
{
  // The store is reserved: a block bringing more loses the excess rather
  // than allocating on the audio thread.
  if (events.GetSize() >= events.GetCapacity())
    return;
  const int index = events.GetSize();
  events.SetSize(index + 1);
  events[index] = event;
}

// The widest configuration the core describes, per direction.
void WidestChannels(const Korva::Audio::DSP::IProcessInfo& info, int& inputs, int& outputs)
{
  // The process info's own counts take part too, because Configuration() can fall back to it.
  inputs = info.GetInputsInfo().GetCount();
  outputs = info.GetOutputsInfo().GetCount();
  const auto& list = info.GetIOConfigurations();
  for (int c = 0; c < list.GetCount(); ++c)
  {
    inputs = std::max(inputs, list.GetAt(c)->GetInputsInfo().GetCount());
    outputs = std::max(outputs, list.GetAt(c)->GetOutputsInfo().GetCount());
  }
}
} // namespace

// The input streams get their final number here and are not resized later; BindInputs limits
// itself to it. The capacity reserved for the two event stores is the limit at which Append starts
// to drop events.
CAAXPluginAlgo::CAAXPluginAlgo(Korva::Audio::Plugin::IAudioProcessor& processor) : m_processor(processor)
{
  int inputs = 0;
  int outputs = 0;
  WidestChannels(processor.GetProcessInfo(), inputs, outputs);
  m_inputStreams.resize(static_cast<size_t>(inputs));
  m_outputStreams.resize(static_cast<size_t>(outputs));
  m_events.SetCapacity(kReservedEvents);
  m_pieceEvents.SetCapacity(kReservedEvents);
}

// Binding uses the new counts at once, but the configuration and the scratch buffers follow only
// at the next Prepare. Negative counts become 0.
void CAAXPluginAlgo::SetHostChannels(int inputs, int outputs)
{
  m_hostInputs = std::max(0, inputs);
  m_hostOutputs = std::max(0, outputs);
}

void CAAXPluginAlgo::AttachHost(AAX::AAX_IController* controller, AAX::AAX_ITransport* transport, double sampleRate)
{
  m_controller = controller;
  m_transport = transport;
  // A rate of zero or less keeps the previous one, 44100 at first.
  if (sampleRate > 0.0)
    m_sampleRate = sampleRate;
  Prepare(true);
}

int CAAXPluginAlgo::FindIOConfiguration() const
{
  const auto& info = m_processor.GetProcessInfo();
  // Needed because the sorted list is {0} in this case, and there is no entry 0 to read.
  if (info.GetIOConfigurations().GetCount() == 0)
    return -1;
  // The first match wins: for a host with 2 and 2, a configuration of 0 inputs and 2 outputs is
  // found before one of 2 and 2.
  for (const int index : GetSortedIOConfigurations(info))
  {
    int inputs = 0;
    int outputs = 0;
    GetNormalisedCounts(*info.GetIOConfigurations().GetAt(index), inputs, outputs);
    if (inputs == m_hostInputs && outputs == m_hostOutputs)
      return index;
  }
  return -1;
}

const IIOConfiguration& CAAXPluginAlgo::Configuration() const
{
  const auto& info = m_processor.GetProcessInfo();
  const auto& list = info.GetIOConfigurations();
  // Without a match the core's default index is tried, and if that is out of range the process
  // info itself is the configuration.
  int index = m_configuration >= 0 ? m_configuration : info.GetDefaultIOConfigurationIndex();
  return index >= 0 && index < list.GetCount() ? *list.GetAt(index) : static_cast<const IIOConfiguration&>(info);
}

void CAAXPluginAlgo::Prepare(bool initialize)
{
  // Must come first: Configuration() below depends on the index found here.
  m_configuration = FindIOConfiguration();
  const IIOConfiguration& configuration = Configuration();
  const auto& inBuses = configuration.GetInputBusesInfo();
  const auto& outBuses = configuration.GetOutputBusesInfo();
  int outputs = configuration.GetOutputsInfo().GetCount();
  // With buses, their widths are added up: a main bus of 2 and an auxiliary bus of 6 give 8
  // outputs.
  if (outBuses.GetCount() > 0)
  {
    outputs = 0;
    for (int b = 0; b < outBuses.GetCount(); ++b)
      outputs += BusChannels(outBuses, b);
  }
  // Without input buses the core is told the host's count; with them, the main bus plus the side
  // chain. Further buses are not counted.
  int inputs = m_hostInputs;
  if (inBuses.GetCount() > 0)
    inputs = BusChannels(inBuses, 0) + BusChannels(inBuses, 1);

  Korva::Audio::Plugin::ProcessingSettings settings;
  settings.resetToDefaults = initialize;
  settings.maxBlockSize = kMaxBlock;
  settings.changeSlots = 1;
  settings.ioConfigurationIndex = m_configuration;
  settings.inputChannels = inputs;
  settings.outputChannels = outputs;
  settings.final = m_offline.load();
  // Stopped only if an earlier Prepare has started it; the first call goes straight to Initialize.
  if (m_prepared)
    m_processor.Stop();
  m_processor.Initialize(settings, m_sampleRate);
  m_processor.Reset();
  m_processor.Start();
  m_prepared = true;
  ++m_preparations;

  // Every core output without a host buffer writes into a scratch buffer
  // of one piece; there is one per output stream, whatever the host has.
  const size_t outputStreams =
      std::max({m_outputStreams.size(), static_cast<size_t>(m_hostOutputs), static_cast<size_t>(outputs)});
  // The current size is part of the maximum, so the number of streams never shrinks when the host
  // changes its layout.
  m_outputStreams.resize(outputStreams);
  m_scratch.resize(outputStreams);
  for (auto& buffer : m_scratch)
    buffer.assign(kMaxBlock, 0.0f);
  // Each stream enters its view at most once per piece, so with this room push_back does not
  // allocate on the audio thread.
  m_inputView.items.reserve(m_inputStreams.size());
  m_outputView.items.reserve(m_outputStreams.size());
  ReportLatency();
}

void CAAXPluginAlgo::SetOffline(bool offline)
{
  // Only a real change prepares again. The flag is stored before Prepare reads it into the
  // settings, and false leaves resetToDefaults off.
  if (m_offline.exchange(offline) != offline)
    Prepare(false);
}

void CAAXPluginAlgo::ReportLatency()
{
  const int latency = m_processor.GetLatency();
  // The last value starts at 0, so a core without latency reports nothing at first. Without a
  // controller the value is not recorded, and the report is made once one is attached.
  if (m_controller != nullptr && latency != m_lastLatency)
  {
    m_lastLatency = latency;
    m_controller->SetSignalLatency(latency);
  }
}

void CAAXPluginAlgo::AlgorithmProcessProc(AAX::SAlgorithmContext* const* first, AAX::SAlgorithmContext* const* last)
{
  for (auto* const* at = first; at != last; ++at)
  {
    const AAX::SAlgorithmContext* context = *at;
    if (context == nullptr || context->algorithm == nullptr || *context->algorithm == nullptr)
      continue;
    // The cast checks nothing: the port must hold a pointer to a CAAXPluginAlgo.
    static_cast<CAAXPluginAlgo*>(*context->algorithm)->Process(*context);
  }
}

void CAAXPluginAlgo::ReadMIDIInput(AAX::AAX_IMIDINode* node)
{
  AAX::AAX_CMidiStream* stream = node != nullptr ? node->GetNodeBuffer() : nullptr;
  if (stream == nullptr || stream->mBuffer == nullptr)
    return;
  CMIDIEvent event;
  for (uint32_t p = 0; p < stream->mBufferSize; ++p)
  {
    const AAX::AAX_CMidiPacket& packet = stream->mBuffer[p];
    // An event holds at most four bytes: a longer packet gives its first
    // four, never a size past the data.
    const int size = static_cast<int>(std::min<uint32_t>(packet.mLength, sizeof(packet.mData)));
    std::memcpy(event.GetWritableData(), packet.mData, static_cast<size_t>(size));
    event.SetSize(size);
    // The timestamp is taken as a sample position within the host's block, which SelectPieceEvents
    // compares with the piece offsets.
    event.SetTime(packet.mTimestamp);
    Append(m_events, event);
  }
}

void CAAXPluginAlgo::BindInputs(const AAX::SAlgorithmContext& context, int offset, int length, int sideChain)
{
  const IIOConfiguration& configuration = Configuration();
  const auto& buses = configuration.GetInputBusesInfo();
  const int total = std::min(configuration.GetInputsInfo().GetCount(), static_cast<int>(m_inputStreams.size()));
  // With fewer than two buses all channels are main inputs and there is no side chain.
  const int main = buses.GetCount() >= 2 ? BusChannels(buses, 0) : total;
  const int side = buses.GetCount() >= 2 ? BusChannels(buses, 1) : 0;
  // A side-chain index is the host's: it must name one of its inputs.
  const bool sideConnected = sideChain > 0 && sideChain < m_hostInputs && context.inputs != nullptr &&
                             context.inputs[sideChain] != nullptr;
  m_inputView.items.clear();
  for (int i = 0; i < total; ++i)
  {
    auto& stream = m_inputStreams[static_cast<size_t>(i)];
    const float* host = nullptr;
    // Main streams take the host inputs of the same index, while every side-chain stream reads the
    // one buffer the host named: a side bus of two channels gets it twice.
    if (i < main && i < m_hostInputs && context.inputs != nullptr)
      host = context.inputs[i];
    else if (i >= main && i < main + side && sideConnected)
      host = context.inputs[sideChain];
    // An unconnected input reads one zero sample with stride 0, so no silent buffer of the piece's
    // length is needed. Inputs must be treated as read-only: a write would land in the host's
    // input, or in the zero that all unconnected inputs share.
    if (host != nullptr)
      Bind(stream, const_cast<float*>(host) + offset, length, 1, false);
    else
      Bind(stream, &m_zero, length, 0, true);
    m_inputView.items.push_back(&stream);
  }
}

void CAAXPluginAlgo::BindOutputs(const AAX::SAlgorithmContext& context, int offset, int length)
{
  const int outputs =
      std::min(Configuration().GetOutputsInfo().GetCount(), static_cast<int>(m_outputStreams.size()));
  m_outputView.items.clear();
  for (int i = 0; i < outputs; ++i)
  {
    auto& stream = m_outputStreams[static_cast<size_t>(i)];
    float* host = (i < m_hostOutputs && context.outputs != nullptr) ? context.outputs[i] : nullptr;
    // The host pointer moves with the piece, but scratch restarts at its beginning, so length must
    // not exceed kMaxBlock.
    if (host != nullptr)
      Bind(stream, host + offset, length, 1, false);
    else
      Bind(stream, m_scratch[static_cast<size_t>(i)].data(), length, 1, false);
    m_outputView.items.push_back(&stream);
  }
}

void CAAXPluginAlgo::SelectPieceEvents(int offset, int length)
{
  m_pieceEvents.SetSize(0);
  for (int i = 0; i < m_events.GetSize(); ++i)
  {
    const double time = m_events[i].GetTime();
    // The span is half open, so an event on a boundary belongs to the later piece only. With
    // offset 1024, an event at 1500 is passed on at 476. Events at or beyond the block's length
    // match no piece and are dropped.
    if (time < offset || time >= offset + length)
      continue;
    CMIDIEvent event(m_events[i]);
    event.SetTime(time - offset);
    Append(m_pieceEvents, event);
  }
}

void CAAXPluginAlgo::CompleteOutputs(const AAX::SAlgorithmContext& context, int length)
{
  if (context.outputs == nullptr)
    return;
  const int coreOutputs = Configuration().GetOutputsInfo().GetCount();
  const size_t bytes = static_cast<size_t>(length) * sizeof(float);
  for (int i = 0; i < m_hostOutputs; ++i)
  {
    float* out = context.outputs[i];
    if (out == nullptr)
      continue;
    // The core has already written its own outputs; those beyond them are silenced. With 2 core
    // and 6 host outputs, channels 2 to 5 become zero.
    if (coreOutputs > 0)
    {
      if (i >= coreOutputs)
        std::memset(out, 0, bytes);
      continue;
    }
    // A configuration without outputs passes the host's inputs through.
    const float* in = (context.inputs != nullptr && i < m_hostInputs) ? context.inputs[i] : nullptr;
    // The host may use one buffer for input and output, which needs no copy; memmove also copes
    // with partial overlap.
    if (in == nullptr)
      std::memset(out, 0, bytes);
    else if (in != out)
      std::memmove(out, in, bytes);
  }
}

void CAAXPluginAlgo::WriteMIDIOutput(AAX::AAX_IMIDINode* node, int offset)
{
  m_coreMIDIOutput.SeekTime(-1);
  const auto& events = m_coreMIDIOutput.GetEvents();
  for (int i = 0; node != nullptr && i < events.GetCount(); ++i)
  {
    const auto& event = *events.GetAt(i);
    AAX::AAX_CMidiPacket packet;
    // The core's times count from the start of the piece: 10 in the piece at 1024 is posted as
    // 1034. A negative time moves to the piece's start.
    packet.mTimestamp = static_cast<uint32_t>(std::max(0.0, event.GetTime()) + offset);
    packet.mLength = static_cast<uint32_t>(std::clamp(event.GetSize(), 0, 4));
    std::memcpy(packet.mData, event.GetData(), packet.mLength);
    if (node->PostMIDIPacket(&packet) != AAX::AAX_SUCCESS)
      break;
  }
  // Cleared even without a node or after a failed post; otherwise these events would be posted
  // again with the next piece's offset.
  m_coreMIDIOutput.Clear();
}

void CAAXPluginAlgo::Process(const AAX::SAlgorithmContext& context)
{
  if (!m_prepared || context.bufferLength == nullptr)
    return;
  const int length = std::max(0, *context.bufferLength);
  // 0 stands for no side chain, and BindInputs accepts only indexes above it.
  const int sideChain =
      (HasSideChain(Configuration()) && context.sideChain != nullptr) ? *context.sideChain : 0;
  ReadMIDIInput(context.midiInput);
  CAAXTransportInfo transport(m_transport, m_sampleRate, m_recording.load());
  // A block of 2500 samples runs as pieces of 1024, 1024 and 452. A length of 0 runs none, but the
  // events read are still discarded below.
  for (int offset = 0; offset < length; offset += kMaxBlock)
  {
    const int piece = std::min(kMaxBlock, length - offset);
    BindInputs(context, offset, piece, sideChain);
    BindOutputs(context, offset, piece);
    SelectPieceEvents(offset, piece);
    CEventsView events(m_pieceEvents);
    Korva::Audio::DSP::FilterProcessRecord record;
    record.inputs = &m_inputView;
    record.outputs = &m_outputView;
    record.samplesCount = piece;
    record.midiInput = &events;
    record.midiOutput = context.midiOutput != nullptr ? &m_coreMIDIOutput : nullptr;
    record.transport = m_transport != nullptr ? &transport : nullptr;
    record.offline = m_offline.load();
    m_processor.Process(record);
    // Must follow each core call directly, while the events still belong to this offset.
    WriteMIDIOutput(context.midiOutput, offset);
  }
  // Runs after all pieces because it covers the whole block: if a host output shares memory with
  // an input, silencing it earlier would erase samples the core has yet to read.
  CompleteOutputs(context, length);
  // Without this the next block would play the same events again.
  m_events.SetSize(0);
  // The latency can change while processing, so it is compared after each block.
  ReportLatency();
}

} // namespace KorvaExt::AAXPlugin
