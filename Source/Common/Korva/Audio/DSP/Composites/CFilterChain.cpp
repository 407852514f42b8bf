/*
 * Runs a row of filters over one audio block, each working on what the one before left in the
 * output buffers. Initialize works out the widest channel need and sizes the maps and scratch
 * channels, so it has to come before the block calls. Process runs each stage in full; ProcessIdle
 * asks stages for leftover sound first and switches to full processing once one delivers some.
 * Both narrow the shared maps for a stage and rebuild them afterwards, and both add up latency as
 * they go to shift the transport.
 */
#include "Korva/Audio/DSP/Composites/CFilterChain.h"

#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/Audio/DSP/FilterBase/CTransportInfoAdapter.h"

#include <algorithm>

namespace Korva::Audio::DSP {

namespace {

constexpr int kDefaultBlockSize = 256;

} // namespace

CFilterChain::CFilterChain(int capacity) : CAggregateFilter(capacity) {}

// The channel maps are not copied, since their entries point at the source's streams. The next
// processed block fills them anew.
CFilterChain::CFilterChain(const CFilterChain& source)
    : IFilter(), CAggregateFilter(source), m_channelsCount(source.m_channelsCount),
      m_firstStagePassThrough(source.m_firstStagePassThrough), m_latency(source.m_latency),
      m_latencyStale(source.m_latencyStale)
{
  m_extraChannels.SetSize(source.m_extraChannels.GetCount());
  for (int index = 0; index < source.m_extraChannels.GetCount(); ++index)
    m_extraChannels.GetItem(index) = source.m_extraChannels.GetItem(index);
}

const IIOConfiguration& CFilterChain::GetStageConfiguration(int position) const
{
  // A configuration stored in the item wins over the filter's current one. The filter is asked
  // only when none is stored, and must exist then.
  const CFilterItem& item = GetItem(position);
  return item.ioConfiguration != nullptr ? *item.ioConfiguration : item.GetFilter()->GetCurrentIOConfiguration();
}

int CFilterChain::GetStageInputsCount(int position) const
{
  return GetStageConfiguration(position).GetInputsInfo().GetCount();
}

int CFilterChain::GetStageOutputsCountOf(int position) const
{
  return GetStageConfiguration(position).GetOutputsInfo().GetCount();
}

int CFilterChain::GetConfiguredInputs() const
{
  return GetCurrentIOConfiguration().GetInputsInfo().GetCount();
}

int CFilterChain::GetConfiguredOutputs() const
{
  return GetCurrentIOConfiguration().GetOutputsInfo().GetCount();
}

void CFilterChain::Initialize(const FilterInitRecord& record, double sampleRate)
{
  CAggregateFilter::Initialize(record, sampleRate);
  const int in = GetConfiguredInputs();
  const int out = GetConfiguredOutputs();
  // Counts how many channels of the chain's input must survive stage 0: as many as the outputs or
  // any later stage read. Stage 0 is left out because it reads the input itself.
  int passThrough = GetOutputsCount();
  int widest = 0;
  for (int position = 0; position < GetItemsCount(); ++position)
  {
    if (GetItem(position).GetFilter() == nullptr)
      continue;
    const int inputs = GetStageInputsCount(position);
    widest = std::max({widest, inputs, GetStageOutputsCountOf(position)});
    if (position > 0)
      passThrough = std::max(passThrough, inputs);
  }
  // Channels beyond the configured input have nothing to pass on, so the input count caps the
  // value.
  m_firstStagePassThrough = std::min(passThrough, in);
  m_channelsCount = std::max({in, out, widest});
  m_inputMap.SetEntriesCount(m_channelsCount);
  m_outputMap.SetEntriesCount(m_channelsCount);
  // Sized by the narrower side, because that map needs the most filling up. With 2 inputs, 2
  // outputs and a stage of 4 channels, m_channelsCount is 4 and there are 2 extras.
  const int extras = std::max(0, m_channelsCount - std::min(in, out));
  // Only a negative size selects the default of 256; zero is kept as given.
  const int blockSize = record.maxBlockSize < 0 ? kDefaultBlockSize : record.maxBlockSize;
  m_extraChannels.SetSize(extras);
  for (int index = 0; index < extras; ++index)
    m_extraChannels.GetItem(index).SetSize(blockSize);
  m_spare.SetSamplesCount(blockSize);
  SetKeepProcessing(false);
  m_latencyStale = true;
}

void CFilterChain::MapChannels(CChannelMap& map, IAudioStreams* streams, int count)
{
  // With no streams at all, every entry comes from the extra channels or the spare.
  const int available = streams != nullptr ? std::min(count, streams->GetCount()) : 0;
  // Restores the full width, which ProcessStage and ProcessIdle cut down to one stage's count.
  map.SetEntriesCount(m_channelsCount);
  for (int index = 0; index < m_channelsCount; ++index)
  {
    // With 4 channels, 1 available stream and 2 extras, entry 0 is the stream, entries 1 and 2 are
    // the extras and entry 3 is the spare.
    const int extra = index - available;
    if (index < available)
      map.SetEntry(index, streams, index);
    else if (extra < m_extraChannels.GetCount())
      map.SetEntry(index, &m_extraChannels, extra);
    else
      map.SetEntry(index, &m_spare, 0);
  }
}

void CFilterChain::PrepareExtraChannels(int samplesCount)
{
  for (int index = 0; index < m_extraChannels.GetCount(); ++index)
  {
    CDynamicAudioStream& channel = m_extraChannels.GetItem(index);
    channel.SetSize(samplesCount);
    // Extra channels are cleared for each block, so a stage that reads one nobody has written gets
    // silence instead of the previous block.
    ClearStream(channel, samplesCount);
  }
  m_spare.SetSamplesCount(samplesCount);
}

const IConstFilterPropertiesVariations* CFilterChain::MapVariations(int position, const FilterProcessRecord& record)
{
  if (record.variations == nullptr)
    return nullptr;
  // The stages share one scratch object, so the returned pointer is good only until the next stage
  // is mapped or the references are released. Null tells the stage that it has no variations in
  // this block.
  return UpdateFilterPropertiesVariations(position, *record.variations, GetScratchVariations())
             ? &GetScratchVariations()
             : nullptr;
}

FilterProcessRecord CFilterChain::MakeStageRecord(const FilterProcessRecord& record, IAudioStreams* inputs,
                                                  IAudioStreams* outputs,
                                                  const IConstFilterPropertiesVariations* variations, int latencyBefore,
                                                  CTransportInfoAdapter& transport) const
{
  // Everything not replaced below, such as the block length, reaches the stage as the host gave
  // it.
  FilterProcessRecord stage = record;
  stage.inputs = inputs;
  stage.outputs = outputs;
  stage.variations = variations;
  if (latencyBefore != 0 && record.transport != nullptr)
  {
    // The stage receives audio that left the host latencyBefore samples
    // earlier.
    transport.SetSource(record.transport);
    // With 64 samples of latency before the stage, the offset is -64. The record keeps a pointer
    // to the adapter, so the caller must keep the adapter alive while the stage runs.
    transport.SetOffset(-static_cast<int64_t>(latencyBefore), GetSampleRate());
    stage.transport = &transport;
  }
  return stage;
}

int CFilterChain::ProcessStage(int position, const FilterProcessRecord& record, int latencyBefore)
{
  CFilterItem& item = GetItem(position);
  const IConstFilterPropertiesVariations* variations = MapVariations(position, record);
  // From the second stage on, every stage works in place on the outputs.
  if (position == 1 && m_channelsCount > 0)
    MapChannels(m_inputMap, record.outputs, GetConfiguredOutputs());
  // The switch to the outputs above comes before this test, so an empty stage at position 1 still
  // leaves the input map right for position 2.
  if (item.GetFilter() == nullptr)
    return 0;
  const int inputs = GetStageInputsCount(position);
  const int outputs = GetStageOutputsCountOf(position);
  IAudioStreams* stageInputs = record.outputs;
  IAudioStreams* stageOutputs = record.outputs;
  if (m_channelsCount > 0)
  {
    // The stage must see exactly its own channel counts, so both maps are narrowed for the call.
    m_inputMap.SetEntriesCount(inputs);
    m_outputMap.SetEntriesCount(outputs);
    stageInputs = &m_inputMap;
    stageOutputs = &m_outputMap;
  }
  CTransportInfoAdapter transport;
  const FilterProcessRecord stage =
      MakeStageRecord(record, stageInputs, stageOutputs, variations, latencyBefore, transport);
  OnBeforeStage(position);
  item.Process(stage);
  // Read after processing, so a latency that the stage changed during this block already counts
  // for the next one.
  const int latency = item.GetLatency();
  // The maps show every channel again; entries past a stage's count are
  // rebuilt, since a table may clear them when it shrinks.
  if (m_channelsCount > 0)
  {
    // After stage 0 the input map still shows the host's inputs, because the copy below takes the
    // missing channels from there. ProcessStage moves it to the outputs at position 1.
    if (position == 0)
      MapChannels(m_inputMap, record.inputs, GetConfiguredInputs());
    else
      MapChannels(m_inputMap, record.outputs, GetConfiguredOutputs());
    MapChannels(m_outputMap, record.outputs, GetConfiguredOutputs());
  }
  // Drops what the scratch object refers to before the next stage fills it again.
  if (record.variations != nullptr)
    GetScratchVariations().ReleaseReferences();
  // Channels the stage does not produce come from its input, for the stages
  // and outputs after it that need them.
  const int needed = position == 0                    ? m_firstStagePassThrough
                     : position + 1 < GetItemsCount() ? GetStageInputsCount(position + 1)
                                                      : GetOutputsCount();
  const int limit = std::min(m_channelsCount, needed);
  // If stage 0 produces 1 channel and the stages after it need 2, channel 1 is copied from input
  // to output. From position 1 on both maps show the same streams, so the test inside skips the
  // copy.
  for (int channel = GetStageOutputsCount(position); channel < limit; ++channel)
  {
    const IAudioStream* source = m_inputMap.GetAt(channel);
    IAudioStream* destination = m_outputMap.GetAt(channel);
    if (source != destination)
      CopyStream(*source, *destination, record.samplesCount);
  }
  return latency;
}

void CFilterChain::Process(const FilterProcessRecord& record)
{
  ProcessFrom(record, 0);
}

void CFilterChain::ProcessFrom(const FilterProcessRecord& record, int first)
{
  PrepareExtraChannels(record.samplesCount);
  int latencyBefore = 0;
  // The skipped stages have already delayed the audio in the outputs, so their latency must be
  // part of the transport offset.
  for (int position = 0; position < first && position < GetItemsCount(); ++position)
    latencyBefore += GetItem(position).GetLatency();
  if (m_channelsCount > 0)
  {
    if (first == 0)
      MapChannels(m_inputMap, record.inputs, GetConfiguredInputs());
    else
      MapChannels(m_inputMap, record.outputs, GetConfiguredOutputs());
    MapChannels(m_outputMap, record.outputs, GetConfiguredOutputs());
  }
  for (int position = first; position < GetItemsCount(); ++position)
    latencyBefore += ProcessStage(position, record, latencyBefore);
  // A fully processed block may leave a tail, so the chain asks to be called again even if the
  // next block is silent.
  SetKeepProcessing(true);
  m_latencyStale = true;
}

bool CFilterChain::ProcessIdle(const FilterProcessRecord& record)
{
  // With nothing to do, the stages are not run. Start values are set before end values so that the
  // end values remain, and the outputs are cleared because the host still reads them.
  if (!NeedsProcessing(record))
  {
    if (record.variations != nullptr)
    {
      SetProperties(record.variations->GetStartProperties());
      SetProperties(record.variations->GetEndProperties());
    }
    if (record.outputs != nullptr)
      ClearStreams(*record.outputs, record.samplesCount);
    return IsKeepProcessing();
  }
  PrepareExtraChannels(record.samplesCount);
  if (m_channelsCount > 0)
  {
    // The input map starts on the outputs, since a stage that runs in full after a wake-up reads
    // what the idle stages left there.
    MapChannels(m_inputMap, record.outputs, GetConfiguredOutputs());
    MapChannels(m_outputMap, record.outputs, GetConfiguredOutputs());
  }
  // Cleared first, then set again by any stage that still produces sound, so the result covers
  // this block only.
  SetKeepProcessing(false);
  int latencyBefore = 0;
  int position = 0;
  while (position < GetItemsCount())
  {
    CFilterItem& item = GetItem(position);
    const IConstFilterPropertiesVariations* variations = MapVariations(position, record);
    const int outputs = item.GetFilter() != nullptr ? GetStageOutputsCountOf(position) : 0;
    bool produced = false;
    if (item.GetFilter() != nullptr)
    {
      IAudioStreams* stageOutputs = record.outputs;
      if (m_channelsCount > 0)
      {
        m_outputMap.SetEntriesCount(outputs);
        stageOutputs = &m_outputMap;
      }
      CTransportInfoAdapter transport;
      const FilterProcessRecord stage =
          MakeStageRecord(record, record.inputs, stageOutputs, variations, latencyBefore, transport);
      OnBeforeStage(position);
      produced = item.ProcessIdle(stage);
      if (produced)
        SetKeepProcessing(true);
      latencyBefore += item.GetLatency();
      if (m_channelsCount > 0)
        MapChannels(m_outputMap, record.outputs, GetConfiguredOutputs());
      // Nothing is passed through in an idle block. Channels that stage 0 does not write are
      // cleared, otherwise later stages would take old buffer contents for sound.
      if (position == 0)
        for (int channel = GetStageOutputsCount(0); channel < m_channelsCount; ++channel)
          ClearStream(*m_outputMap.GetAt(channel), record.samplesCount);
    }
    if (record.variations != nullptr)
      GetScratchVariations().ReleaseReferences();
    // Advanced before the break, so the loop below starts behind the stage that woke up and does
    // not run it twice. A stage without outputs feeds nobody, so idling goes on after it even if
    // it reports activity.
    ++position;
    // The stage that woke up feeds the following ones with sound.
    if (produced && outputs > 0)
      break;
  }
  for (; position < GetItemsCount(); ++position)
    latencyBefore += ProcessStage(position, record, latencyBefore);
  m_latencyStale = true;
  return IsKeepProcessing();
}

int CFilterChain::GetLatency() const
{
  // Summed again only after Initialize, a property change or a processed block has marked the
  // value stale; otherwise the stored sum is returned.
  if (m_latencyStale)
  {
    int latency = 0;
    for (int position = 0; position < GetItemsCount(); ++position)
      if (GetItem(position).GetFilter() != nullptr)
        latency += GetItem(position).GetFilter()->GetLatency();
    m_latency = latency;
    m_latencyStale = false;
  }
  return m_latency;
}

int CFilterChain::GetTailSize() const
{
  int tail = 0;
  int accumulated = 0;
  for (int position = 0; position < GetItemsCount(); ++position)
  {
    const IFilter* filter = GetItem(position).GetFilter();
    if (filter == nullptr)
      continue;
    const int stageTail = filter->GetTailSize();
    // A negative tail from one stage cannot be added up, so the whole chain answers -1.
    if (stageTail < 0)
      return -1;
    // The tail of earlier stages still has to run through this one. With tails of 100, 50 and 30,
    // where the second stage has no outputs, the reaches are 100, 150 and 130, and the result is
    // 150.
    const int reach = stageTail + accumulated;
    if (GetStageOutputsCountOf(position) > 0)
      accumulated = reach;
    tail = std::max(tail, reach);
  }
  return tail;
}

} // namespace Korva::Audio::DSP
