/*
 * Puts rate conversion around a plug-in's processing, so that the host sees host-rate samples,
 * latency and tail while the plug-in works at a higher rate. Initialize has to come first: it sets
 * up the wrapped processor, builds the converters, sizes the buffers and primes the active pair,
 * in that order. Process then upsamples the audio, retimes the MIDI, runs the plug-in, hands back
 * the events that are due and downsamples. Samples and events that do not fit a block wait in
 * m_pending, m_midiIn and m_midiOut for the next. At ratio 1 there are no converters and the
 * host's record goes straight through.
 */
#include "Korva/Audio/PluginHost/Values/CAudioPluginWrapper.h"

#include "Korva/Audio/DSP/FilterBase/COversampledTransportInfo.h"
#include "Korva/Audio/DSP/Buffers/CResampler.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Korva::Audio::PluginHost {

namespace {

// Halves away from zero.
int RoundToInt(double value)
{
  // The cast cuts towards zero, so half a unit is added away from zero first: 2.5 becomes 3 and
  // -2.5 becomes -3.
  return static_cast<int>(value + (value < 0 ? -0.5 : 0.5));
}

int InputsOf(const DSP::IIOConfiguration& configuration)
{
  return configuration.GetInputsInfo().GetCount();
}

int OutputsOf(const DSP::IIOConfiguration& configuration)
{
  return configuration.GetOutputsInfo().GetCount();
}

// At a ratio that is not whole the downsampler may hand over a sample more or
// less than a block asks (the converters' positions carry a fraction). The
// output then runs this many host-rate samples behind, so such a block still
// plays continuously; the delay is part of the reported latency. At whole
// ratios the primed converters hand over exactly the block.
constexpr int kFractionalRatioGuard = 2;

int OutputGuard(double ratio)
{
  // Ratio 2.0 gives 0 and ratio 1.5 gives 2. PrimeConverters, GetLatency and PassMIDIOutput all
  // take the delay from here, which keeps the audio, the reported latency and the MIDI times in
  // step.
  return ratio == std::floor(ratio) ? 0 : kFractionalRatioGuard;
}
// Room beyond the block size for what the converters hand over early.
constexpr int kSlack = 16;
// Stands in for the block size in SizeBuffers when the settings hold a negative one.
constexpr int kDefaultBlockSize = 512;

} // namespace

// ---------------------------------------------------------------------------
// CAudioPluginWrapper

CAudioPluginWrapper::CAudioPluginWrapper(Plugin::IAudioPlugin* plugin, int quality, double ratio)
    : m_plugin(plugin), m_processor(std::make_unique<CAudioProcessorWrapper>(plugin->GetAudioProcessor(), quality, ratio))
{}

CAudioPluginWrapper::~CAudioPluginWrapper()
{
  // The plug-in goes first: its processor is borrowed by the wrapper's.
  delete m_plugin;
  // The processor still holds its borrowed pointer here, but its destructor is defaulted and does
  // not use it.
  m_processor.reset();
}

void CAudioPluginWrapper::SetOfflineOversampling(int quality, double ratio)
{
  m_processor->SetOfflineOversampling(quality, ratio);
}

bool CAudioPluginWrapper::SerializeTo(Serialization::IWriteDataStream& stream) const { return m_plugin->SerializeTo(stream); }
const DSP::IConstFilterProductInfo& CAudioPluginWrapper::GetProductInfo() const { return m_plugin->GetProductInfo(); }
const char* CAudioPluginWrapper::GetTypeName() const { return m_plugin->GetTypeName(); }
// Hands out the wrapping processor, not the plug-in's own, so that callers go through the rate
// conversion.
Plugin::IAudioProcessor& CAudioPluginWrapper::GetAudioProcessor() { return *m_processor; }
Plugin::IPluginEditor* CAudioPluginWrapper::GetEditor() { return m_plugin->GetEditor(); }
Containers::IVector<Plugin::IPreset>& CAudioPluginWrapper::GetPresets() { return m_plugin->GetPresets(); }
System::IFileLoader* CAudioPluginWrapper::GetPresetLoader() { return m_plugin->GetPresetLoader(); }
System::IFileSaver* CAudioPluginWrapper::GetPresetSaver() { return m_plugin->GetPresetSaver(); }
Plugin::IPresetsManager* CAudioPluginWrapper::GetPresetsManager() { return m_plugin->GetPresetsManager(); }
DataModel::IObjectStateLock* CAudioPluginWrapper::GetStateLock() { return m_plugin->GetStateLock(); }
Core::IEventProvider* CAudioPluginWrapper::GetNotificationEvent() { return m_plugin->GetNotificationEvent(); }
Core::ICapture* CAudioPluginWrapper::GetStatusCapture() { return m_plugin->GetStatusCapture(); }
bool CAudioPluginWrapper::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  return m_plugin->DeSerializeFrom(stream);
}

// ---------------------------------------------------------------------------
// CAudioProcessorWrapper: settings

using CProcessorWrapper = CAudioPluginWrapper::CAudioProcessorWrapper;

// The processor is borrowed and must stay alive as long as calls are made here. Counting drops is
// optional for it: without that interface the cast gives null, and GetDroppedMIDIEventsCount
// leaves it out.
CProcessorWrapper::CAudioProcessorWrapper(Plugin::IAudioProcessor& processor, int quality, double ratio)
    : m_processor(&processor), m_droppingProcessor(dynamic_cast<const Plugin::IDroppedMIDIEvents*>(&processor)),
      m_ratio(ratio), m_quality(quality)
{
  // These settings hold until Initialize replaces them as a whole. A negative block size means
  // none is given: InitializeProcessor passes it on unscaled and SizeBuffers falls back to its
  // default.
  m_init.resetToDefaults = true;
  m_init.maxBlockSize = -1;
  m_init.changeSlots = 2;
  m_init.ioConfigurationIndex = -1;
  m_init.inputChannels = -1;
  m_init.outputChannels = -1;
  m_init.final = false;
}

CProcessorWrapper::~CAudioProcessorWrapper() = default;

std::int64_t CProcessorWrapper::GetDroppedMIDIEventsCount() const
{
  std::int64_t dropped = m_midiIn.GetDroppedCount() + m_midiOut.GetDroppedCount();
  if (m_droppingProcessor != nullptr)
    dropped += m_droppingProcessor->GetDroppedMIDIEventsCount();
  return dropped;
}

// Only stores the pair. Its converters and buffer sizes are made in Initialize, so a changed pair
// needs an Initialize after it.
void CProcessorWrapper::SetOfflineOversampling(int quality, double ratio)
{
  m_offQuality = quality;
  m_offRatio = ratio;
}

// Keeps the plug-in from running below the host rate: 0.5 and 0 both become exactly 1.0, the value
// BuildConverters tests for.
double CProcessorWrapper::EffectiveRatio(double ratio) { return ratio < 1.0 ? 1.0 : ratio; }
int CProcessorWrapper::EffectiveQuality(int quality) { return std::clamp(quality, 0, 2); }
double CProcessorWrapper::OfflineRatio() const { return m_offRatio != 0.0 ? m_offRatio : m_ratio; }
int CProcessorWrapper::OfflineQuality() const { return m_offQuality >= 0 ? m_offQuality : m_quality; }

// Compares the stored values before clamping, so qualities 2 and 3 count as different although
// both run as 2. The answer decides whether a second converter pair is built and whether an
// offline switch re-initializes the plug-in.
bool CProcessorWrapper::OfflinePairDiffers() const
{
  return !((m_offQuality == -1 || m_offQuality == m_quality) && (m_offRatio == 0.0 || m_offRatio == m_ratio));
}

double CProcessorWrapper::GetEffectiveRatio() const
{
  return EffectiveRatio(m_offline ? OfflineRatio() : m_ratio);
}

int CProcessorWrapper::GetEffectiveQuality() const
{
  return EffectiveQuality(m_offline ? OfflineQuality() : m_quality);
}

// ---------------------------------------------------------------------------
// CAudioProcessorWrapper: forwarded

const DSP::IProcessInfo& CProcessorWrapper::GetProcessInfo() const { return m_processor->GetProcessInfo(); }
const DSP::IIOConfiguration& CProcessorWrapper::GetCurrentIOConfiguration() const
{
  return m_processor->GetCurrentIOConfiguration();
}
void CProcessorWrapper::Start() { m_processor->Start(); }
void CProcessorWrapper::Reset() { m_processor->Reset(); }
void CProcessorWrapper::Stop() { m_processor->Stop(); }
void CProcessorWrapper::SetBypass(bool bypassed) { m_processor->SetBypass(bypassed); }
bool CProcessorWrapper::IsBypassed() const { return m_processor->IsBypassed(); }
Core::IEventProvider& CProcessorWrapper::GetBypassChangedEvent() { return m_processor->GetBypassChangedEvent(); }
const Containers::IConstVector<CProcessorWrapper::CParam>& CProcessorWrapper::GetConstParameters() const
{
  return m_processor->GetConstParameters();
}
CProcessorWrapper::CParams& CProcessorWrapper::GetParameters() { return m_processor->GetParameters(); }
const CProcessorWrapper::CConstParams* CProcessorWrapper::GetConstOutputParameters() const
{
  return m_processor->GetConstOutputParameters();
}
CProcessorWrapper::CConstParams* CProcessorWrapper::GetOutputParameters() { return m_processor->GetOutputParameters(); }
const Containers::IConstVector<CProcessorWrapper::CString>* CProcessorWrapper::GetConstStrings() const
{
  return m_processor->GetConstStrings();
}
CProcessorWrapper::CStrings* CProcessorWrapper::GetStrings() { return m_processor->GetStrings(); }
void CProcessorWrapper::SetParameterValueAt(int index, int sampleOffset, double value)
{
  m_processor->SetParameterValueAt(index, sampleOffset, value);
}

// ---------------------------------------------------------------------------
// CAudioProcessorWrapper: timing

int CProcessorWrapper::GetTailSize() const
{
  // The tail counts high-rate samples; the ratio in force converts it (a
  // stored ratio of 0 or below counts as 1).
  const int tail = m_processor->GetTailSize();
  // A negative tail is passed on unchanged, as it is no length to scale. At ratio 2 a tail of 4801
  // gives 2400.5 and is reported as 2401.
  return tail < 0 ? tail : RoundToInt(tail / GetEffectiveRatio());
}

int CProcessorWrapper::GetLatency() const
{
  // The converter latencies come from PrimeConverters and are already in host samples; only the
  // plug-in's own latency needs dividing. The result can change when Process switches to the other
  // pair.
  const SConverters& converters = ActiveConverters();
  const double latency = m_processor->GetLatency() / GetEffectiveRatio();
  if (converters.up == nullptr)
    return RoundToInt(latency);
  // Rounded once, on the sum, so that the fractions do not add up to an extra error. At ratio 1.5
  // a plug-in latency of 30 gives 20; with converter latencies of 10.25 and 12 and a guard of 2
  // the sum is 44.25, reported as 44.
  return RoundToInt(latency + converters.inputLatency + converters.outputLatency + OutputGuard(converters.ratio));
}

// ---------------------------------------------------------------------------
// CAudioProcessorWrapper: set-up

void CProcessorWrapper::Initialize(const Plugin::ProcessingSettings& settings, double sampleRate)
{
  // Kept in host terms, since Process initializes the plug-in again from this copy when the
  // offline setting switches. The offline flag must be set before InitializeProcessor, which picks
  // the ratio by it.
  m_init = settings;
  m_offline = settings.final;
  m_sampleRate = sampleRate;
  InitializeProcessor();

  // Both converter pairs exist from here on, so the offline switch in
  // Process only selects one and re-primes it.
  const int inputs = InputsOf(m_processor->GetCurrentIOConfiguration());
  // The channel counts are read after the plug-in has been initialized, because the settings it
  // just received carry an I/O configuration index.
  const int outputs = OutputsOf(m_processor->GetCurrentIOConfiguration());
  BuildConverters(m_converters, EffectiveRatio(m_ratio), EffectiveQuality(m_quality), inputs, outputs);
  if (OfflinePairDiffers())
    BuildConverters(m_offConverters, EffectiveRatio(OfflineRatio()), EffectiveQuality(OfflineQuality()), inputs,
                    outputs);
  else
    m_offConverters = {};
  // Sizing comes before priming: PrimeConverters writes the guard's silence into m_pending, which
  // must have its channels and length by then.
  SizeBuffers(inputs, outputs);
  PrimeConverters(ActiveConverters());
}

void CProcessorWrapper::InitializeProcessor()
{
  const double ratio = GetEffectiveRatio();
  // Scales a copy; scaling m_init itself would multiply the block size again at the next offline
  // switch.
  Plugin::ProcessingSettings scaled = m_init;
  // Rounds up so that the plug-in is prepared for the larger of the uneven blocks: 333 samples at
  // ratio 1.5 are 499.5, announced as 500.
  if (scaled.maxBlockSize >= 0)
    scaled.maxBlockSize = static_cast<int>(std::ceil(ratio * scaled.maxBlockSize) + 0.5);
  m_processor->Initialize(scaled, ratio * m_sampleRate);
}

void CProcessorWrapper::BuildConverters(SConverters& converters, double ratio, int quality, int inputs, int outputs)
{
  // Clears the latencies along with any earlier converters. At ratio 1 the pointers stay null, and
  // a null up is what the other methods test for to skip conversion.
  converters = {};
  converters.ratio = ratio;
  converters.quality = quality;
  if (ratio == 1.0)
    return;
  converters.up = std::make_unique<DSP::CResampler>(inputs, quality);
  converters.down = std::make_unique<DSP::CResampler>(outputs, quality);
}

void CProcessorWrapper::PrimeConverters(SConverters& converters)
{
  // Dropped even when the active pair has no converters, so that no samples made under another
  // setting are played later.
  m_pendingCount = 0;
  if (converters.up == nullptr)
    return;
  // Priming resets each converter before it fills it with silence.
  converters.inputLatency = std::max(converters.up->Prime(converters.ratio), 0.0) / converters.ratio;
  // The downsampler's figure is already in host samples, while the upsampler's counts high-rate
  // ones and was divided by the ratio: 48 at ratio 2 are 24. Negative results count as 0.
  converters.outputLatency = std::max(converters.down->Prime(1.0 / converters.ratio), 0.0);
  // The guard's delay is made of real zeros at the head of the queue. At ratio 1.5 the first block
  // starts with these two samples, and later blocks stay two samples behind.
  m_pendingCount = OutputGuard(converters.ratio);
  for (int c = 0; c < m_pending.GetCount(); ++c)
    std::fill_n(m_pending.GetItem(c).GetWriteData(), m_pendingCount, 0.0f);
}

void CProcessorWrapper::SizeBuffers(int inputs, int outputs)
{
  // Takes the larger of the realtime and offline ratios, because both settings share these
  // buffers. With ratios 2 and 4 and a block of 512 the high-rate streams hold 2048 + 16 samples.
  const double ratio = std::max(EffectiveRatio(m_ratio), EffectiveRatio(OfflineRatio()));
  const int block = m_init.maxBlockSize >= 0 ? m_init.maxBlockSize : kDefaultBlockSize;
  const int highBlock = RoundToInt(std::ceil(ratio * block)) + kSlack;
  const int hostBlock = block + kSlack;
  auto size = [](DSP::CDynamicAudioStreams& streams, int count, int samples) {
    streams.SetSize(count);
    for (int c = 0; c < count; ++c)
    {
      streams.GetItem(c).SetSize(samples);
      streams.GetItem(c).SetSilent(false);
    }
  };
  size(m_upInputs, inputs, highBlock);
  size(m_upOutputs, outputs, highBlock);
  size(m_copies, inputs, hostBlock);
  size(m_downOutputs, outputs, hostBlock);
  size(m_pending, outputs, hostBlock + kFractionalRatioGuard);
  m_inputSources.Items().SetSize(inputs);
  // Room for 2048 events up to a block of 512 and four per sample beyond that: 1024 gives 4096. A
  // negative block size gives 2048.
  const int events = std::max(2048, 4 * m_init.maxBlockSize);
  m_midiIn.Clear();
  m_midiOut.Clear();
  m_midiIn.Reserve(events);
  m_midiOut.Reserve(events);
}

// ---------------------------------------------------------------------------
// CAudioProcessorWrapper: processing

void CProcessorWrapper::Process(const DSP::FilterProcessRecord& record)
{
  if (record.offline != m_offline)
  {
    // Set before the calls below, since the effective ratio and the active converters are both
    // chosen by this flag.
    m_offline = record.offline;
    if (OfflinePairDiffers())
    {
      // The plug-in runs at the other rate from here on; the converters of
      // that setting were built by Initialize and are only re-primed.
      m_init.final = m_offline;
      InitializeProcessor();
      PrimeConverters(ActiveConverters());
      // Waiting events carry times counted at the old ratio and would land in the wrong place at
      // the new one.
      m_midiIn.Clear();
      m_midiOut.Clear();
    }
  }
  SConverters& converters = ActiveConverters();
  if (converters.up == nullptr)
  {
    m_processor->Process(record);
    return;
  }

  const int n = record.samplesCount;
  const int highCount = RoundToInt(std::ceil(converters.ratio * n));
  // The streams only grow here. A block within the size given to Initialize leaves them as they
  // are; a larger one enlarges them.
  for (int c = 0; c < m_upInputs.GetCount(); ++c)
    m_upInputs.GetItem(c).SetSize(std::max(highCount, m_upInputs.GetItem(c).GetSize()));
  for (int c = 0; c < m_upOutputs.GetCount(); ++c)
    m_upOutputs.GetItem(c).SetSize(std::max(highCount, m_upOutputs.GetItem(c).GetSize()));

  // The converter decides how many samples come out, and at a fractional ratio that may differ
  // from highCount. The steps below therefore work with produced.
  const int produced = UpsampleInputs(record, converters, highCount);
  RetimeMIDIInput(record, converters);

  DSP::COversampledTransportInfo transport(record.transport, converters.ratio, converters.inputLatency, m_sampleRate);
  // Starts as a copy, so fields not replaced below reach the plug-in as the host set them. A null
  // MIDI or transport pointer stays null, so the plug-in sees the same things absent as the host
  // left out.
  DSP::FilterProcessRecord high = record;
  high.inputs = &m_upInputs;
  high.outputs = &m_upOutputs;
  high.samplesCount = produced;
  high.midiInput = record.midiInput != nullptr ? &m_midiIn.GetEvents() : nullptr;
  high.midiOutput = record.midiOutput != nullptr ? &m_midiOut : nullptr;
  // Points to a local object, so it is valid only during this Process call.
  high.transport = record.transport != nullptr ? &transport : nullptr;
  m_processor->Process(high);

  PassMIDIOutput(record, converters, produced);
  DownsampleOutputs(record, converters, produced);
}

int CProcessorWrapper::UpsampleInputs(const DSP::FilterProcessRecord& record, SConverters& converters, int highCount)
{
  const int n = record.samplesCount;
  const int hostInputs = record.inputs != nullptr ? record.inputs->GetCount() : 0;
  const int inputs = m_upInputs.GetCount();
  if (inputs == 0 || hostInputs == 0)
  {
    // Nothing to convert: the high-rate count follows the ratio, carrying
    // the fraction; the plug-in's inputs are silent.
    for (int c = 0; c < inputs; ++c)
      m_upInputs.GetItem(c).SetSilent(true);
    return std::min(RoundToInt(n * converters.ratio), highCount);
  }
  for (int c = 0; c < inputs; ++c)
  {
    DSP::IAudioStream* source = c < hostInputs ? record.inputs->GetAt(c) : nullptr;
    // A contiguous, readable host stream that holds the whole block is lent to the converter
    // without copying.
    const bool inPlace = source != nullptr && source->GetStride() == 1 && source->GetReadData() != nullptr &&
                         source->GetSize() >= n;
    if (inPlace)
    {
      m_inputSources.Items()[c] = source;
      continue;
    }
    DSP::CDynamicAudioStream& copy = m_copies.GetItem(c);
    copy.SetSize(std::max(n, copy.GetSize()));
    // The source is null when the plug-in has more inputs than the host supplies; such a channel
    // is fed silence.
    if (source == nullptr || source->IsSilent() || source->GetReadData() == nullptr)
      copy.SetSilent(true);
    else
    {
      float* target = copy.GetWriteData();
      const float* samples = source->GetReadData();
      const int stride = source->GetStride();
      // Picks one channel out of interleaved data: with stride 2 it reads samples 0, 2, 4 and so
      // on.
      for (int k = 0; k < n; ++k)
        target[k] = samples[k * stride];
    }
    m_inputSources.Items()[c] = &copy;
  }
  return converters.up->Process(m_inputSources, m_upInputs, n, converters.ratio);
}

void CProcessorWrapper::RetimeMIDIInput(const DSP::FilterProcessRecord& record, const SConverters& converters)
{
  if (record.midiInput == nullptr)
    return;
  MIDI::CMIDIEvent event;
  for (int i = 0; i < record.midiInput->GetCount(); ++i)
  {
    const MIDI::IConstMIDIEvent* source = record.midiInput->GetAt(i);
    event = MIDI::CMIDIEvent(*source);
    // The upsampler delays the audio, so the event is delayed equally to stay with its sample.
    // With an input latency of 24 at ratio 2, host time 10 becomes (10 + 24) * 2 = 68. The result
    // may lie past this block; PassMIDIOutput trims the buffer after the plug-in has run.
    event.SetTime((source->GetTime() + converters.inputLatency) * converters.ratio);
    (void)m_midiIn.AddEvent(event);
  }
}

void CProcessorWrapper::PassMIDIOutput(const DSP::FilterProcessRecord& record, const SConverters& converters,
                                       int produced)
{
  // What the plug-in emits reaches the host when the audio it goes with
  // leaves the downsampler.
  const double deliverable = produced - converters.outputLatency * converters.ratio;
  // In a block shorter than the output latency the limit is negative: nothing is due yet and the
  // events wait.
  if (record.midiOutput != nullptr && deliverable >= 0)
  {
    m_midiOut.SeekTime(deliverable);
    const Containers::IConstVector<MIDI::IConstMIDIEvent>& events = m_midiOut.GetEvents();
    MIDI::CMIDIEvent event;
    for (int i = 0; i < events.GetCount(); ++i)
    {
      event = MIDI::CMIDIEvent(*events.GetAt(i));
      // Turns the high-rate time into the host time at which the matching audio leaves, guard
      // included. At ratio 2 with an output latency of 24, time 970 becomes 485 + 24 = 509.
      event.SetTime(event.GetTime() / converters.ratio + converters.outputLatency + OutputGuard(converters.ratio));
      (void)record.midiOutput->AddEvent(event);
    }
    m_midiOut.SeekTime(-1);
  }
  // What stays is rebased to the next block, which starts `produced`
  // high-rate samples later; its host time is then time / R + the output
  // latency as for any other event.
  m_midiOut.RemoveEventsBefore(deliverable);
  // The stored times now count from deliverable, so adding deliverable - produced makes them count
  // from the next block. With 1024 produced, latency 24 and ratio 2, deliverable is 976: an event
  // at 1000 is stored as 24 and becomes -24. The next block sends it at -12 + 24 = 12, which is
  // 524 minus the 512 samples of this block.
  Containers::IVector<MIDI::IMIDIEvent>& waiting = m_midiOut.GetWritableEvents();
  for (int i = 0; i < m_midiOut.GetStoredCount(); ++i)
    waiting.GetAt(i)->SetTime(waiting.GetAt(i)->GetTime() + deliverable - produced);
  m_midiIn.SeekTime(-1);
  // Drops the input events this block has used up; later ones remain for the blocks they belong
  // to.
  m_midiIn.RemoveEventsBefore(produced);
}

void CProcessorWrapper::DownsampleOutputs(const DSP::FilterProcessRecord& record, SConverters& converters,
                                          int produced)
{
  const int n = record.samplesCount;
  const int outputs = std::min(m_upOutputs.GetCount(), record.outputs != nullptr ? record.outputs->GetCount() : 0);
  int made = 0;
  // A plug-in without audio outputs has nothing to convert: made stays 0, and the host's outputs
  // are marked silent at the end.
  if (m_upOutputs.GetCount() > 0)
  {
    for (int c = 0; c < m_downOutputs.GetCount(); ++c)
      m_downOutputs.GetItem(c).SetSize(std::max(n + kSlack, m_downOutputs.GetItem(c).GetSize()));
    made = converters.down->Process(m_upOutputs, m_downOutputs, produced, 1.0 / converters.ratio);
  }
  // The block is the pending samples, then what the downsampler made. When
  // they fall short, the block starts with silence, never with what an
  // earlier block left in the buffers; beyond the block they wait.
  const int available = m_pendingCount + made;
  // The three parts together fill exactly n samples. With n = 512, 2 pending and 511 made, the
  // block takes 2 + 510 and one sample waits. With none pending and 510 made, it starts with 2
  // zeros.
  const int silence = std::max(n - available, 0);
  const int fromPending = std::min(m_pendingCount, n - silence);
  const int fromMade = std::min(made, n - silence - fromPending);
  const int leftPending = m_pendingCount - fromPending;
  const int leftMade = made - fromMade;
  // Runs over all the plug-in's outputs, also those the host does not take or gives no buffer for,
  // because m_pendingCount is shared and their queues must advance alike.
  for (int c = 0; c < m_upOutputs.GetCount(); ++c)
  {
    float* pending = m_pending.GetItem(c).GetWriteData();
    const float* fresh = m_downOutputs.GetItem(c).GetReadData();
    if (c < outputs)
    {
      DSP::IAudioStream& target = *record.outputs->GetAt(c);
      float* out = target.GetWriteData();
      const int stride = target.GetStride();
      if (out != nullptr)
      {
        int k = 0;
        for (; k < silence; ++k)
          out[k * stride] = 0.0f;
        for (int i = 0; i < fromPending; ++i, ++k)
          out[k * stride] = pending[i];
        for (int i = 0; i < fromMade; ++i, ++k)
          out[k * stride] = fresh[i];
      }
    }
    // Source and target overlap when more samples stay than were taken, hence memmove. The unused
    // new samples are appended behind them, so the queue stays in time order.
    std::memmove(pending, pending + fromPending, sizeof(float) * static_cast<size_t>(leftPending));
    const int room = m_pending.GetItem(c).GetSize() - leftPending;
    std::memcpy(pending + leftPending, fresh + fromMade, sizeof(float) * static_cast<size_t>(std::min(leftMade, room)));
  }
  // Capped like the copy above, so the count does not exceed what was stored. Channel 0 speaks for
  // the rest, as SizeBuffers gives them one length; without channels the count is 0.
  m_pendingCount = std::min(leftPending + leftMade, m_pending.GetCount() > 0 ? m_pending.GetItem(0).GetSize() : 0);
  // Host outputs the plug-in does not feed are silent.
  for (int c = outputs; record.outputs != nullptr && c < record.outputs->GetCount(); ++c)
    record.outputs->GetAt(c)->SetSilent(true);
}

} // namespace Korva::Audio::PluginHost
