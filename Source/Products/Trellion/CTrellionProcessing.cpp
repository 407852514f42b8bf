#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/Audio/DSP/Composites/CAutoAudioIOMapper.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/Filters/Utility/CGain.h"
#include "Korva/Audio/DSP/Filters/Analysis/CPeakMeter.h"
#include "Korva/Audio/MIDI/BlockEventCapacity.h"
#include "Korva/Audio/MIDI/CMIDIRoutingTable.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/PluginHost/Macros/CHostMacroParamsFilter.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Korva/System/Threads/CWorkerTasksScheduler.h"
#include "Korva/System/Threads/RealtimeScope.h"
#include "Products/Trellion/CTrellion.h"
#include "Products/Trellion/CellChain.h"
#include "Products/Trellion/SizeBlockStreams.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace PluginsFilters {

using namespace Korva::Audio;
using DSP::FilterInitRecord;
using DSP::FilterProcessRecord;
using DSP::IConstFilterProperties;

namespace {

constexpr int kDelayCapacity = 512;

// The rows' outputs as dynamic sets, each of the channel count; false when
// one is not.
bool FindDynamicRows(const DSP::IConstAudioStreams* const* outputs, int count, int channels,
                     const DSP::CDynamicAudioStreams** rows)
{
  for (int index = 0; index < count; ++index)
  {
    rows[index] = DSP::CDynamicAudioStreams::Find(*outputs[index]);
    if (rows[index] == nullptr || rows[index]->GetCount() != channels)
      return false;
  }
  return true;
}

// Only dynamic sets of the sum's channel count, each channel as long as the
// block, onto the silent sum; false (nothing done) otherwise.
bool AddPlainRowsIntoSum(const DSP::IConstAudioStreams* const* outputs, int count, DSP::CDynamicAudioStreams& rowSum,
                         int samplesCount)
{
  const int channels = rowSum.GetCount();
  const DSP::CDynamicAudioStreams* rows[Grid::kRows] = {};
  if (!FindDynamicRows(outputs, count, channels, rows))
    return false;
  for (int index = 0; index < count; ++index)
    for (int channel = 0; channel < channels; ++channel)
      if (rows[index]->GetItem(channel).GetSize() < samplesCount)
        return false;
  for (int channel = 0; channel < channels; ++channel)
  {
    const DSP::CDynamicAudioStream& sum = rowSum.GetItem(channel);
    if (!sum.IsSilent() || sum.GetSize() < samplesCount)
      return false;
  }
  for (int channel = 0; channel < channels; ++channel)
  {
    const float* sounding[Grid::kRows] = {};
    int soundingCount = 0;
    const DSP::CDynamicAudioStream* first = nullptr;
    for (int index = 0; index < count; ++index)
    {
      const DSP::CDynamicAudioStream& stream = rows[index]->GetItem(channel);
      const DSP::AudioStreamView view = stream.GetReadView();
      if (view.silent)
        continue;
      if (first == nullptr)
        first = &stream;
      else
        sounding[soundingCount++] = view.data;
    }
    if (first == nullptr)
      continue;
    DSP::CDynamicAudioStream& sum = rowSum.GetItem(channel);
    DSP::CopyStream(*first, sum, samplesCount);
    if (soundingCount > 0)
      DSP::AddSamplesInOrder(sum.GetWriteData(), sounding, soundingCount, samplesCount);
  }
  return true;
}

// After a parallel run the rows' outputs lie in the caches of the threads
// that ran them. A pass per row waits on one row's lines at a time; one pass
// over every row's channel keeps their transfers in flight together. The
// same additions in the same order: the first sounding row copied, each
// later one added, sample by sample.
void AddRowsIntoSum(const DSP::IConstAudioStreams* const* outputs, int count, DSP::CDynamicAudioStreams& sum,
                    int samplesCount)
{
  if (AddPlainRowsIntoSum(outputs, count, sum, samplesCount))
    return;
  for (int index = 0; index < count; ++index)
    DSP::AddStreams(*outputs[index], sum, samplesCount);
}

// The rows averaged straight into the host's output, where that output is
// what the sum's copy there would leave: the same additions in the same
// order (the first sounding row, then each later one), the same gain, one
// pass that writes each output sample once instead of a sum, its gain and
// the copy. Only dynamic sets of the sum's channel count, each channel as
// long as the block, into an output of as many contiguous channels, each
// with a sounding row; false (nothing done) otherwise.
bool AverageRowsIntoOutput(const DSP::IConstAudioStreams* const* outputs, int count, int channels,
                           DSP::IAudioStreams& output, int samplesCount, float gain)
{
  if (output.GetCount() != channels)
    return false;
  const DSP::CDynamicAudioStreams* rows[Grid::kRows] = {};
  if (!FindDynamicRows(outputs, count, channels, rows))
    return false;
  for (int channel = 0; channel < channels; ++channel)
  {
    const DSP::AudioStreamView out = output.GetAt(channel)->GetReadView();
    if (out.stride != 1 || out.size < samplesCount)
      return false;
    bool sounds = false;
    for (int index = 0; index < count; ++index)
    {
      const DSP::AudioStreamView view = rows[index]->GetItem(channel).GetReadView();
      if (view.size < samplesCount)
        return false;
      sounds = sounds || !view.silent;
    }
    if (!sounds)
      return false;
  }
  for (int channel = 0; channel < channels; ++channel)
  {
    const float* sounding[Grid::kRows] = {};
    int soundingCount = 0;
    for (int index = 0; index < count; ++index)
    {
      const DSP::AudioStreamView view = rows[index]->GetItem(channel).GetReadView();
      if (!view.silent)
        sounding[soundingCount++] = view.data;
    }
    float* samples = output.GetAt(channel)->GetWriteData();
    if (samples != nullptr)
      DSP::ScaleSumOfSamplesInOrder(samples, sounding, soundingCount, samplesCount, gain);
  }
  return true;
}

// Sub-filters of the grid take the grid's set-up with their own channels.
void InitializeSubFilter(DSP::IFilter& filter, const FilterInitRecord& record, double sampleRate, bool applyDefaults,
                         int inputs, int outputs)
{
  FilterInitRecord own = record;
  own.applyDefaults = applyDefaults;
  own.ioConfigurationIndex = -1;
  own.inputsCount = inputs;
  own.outputsCount = outputs;
  filter.Initialize(own, sampleRate);
}
constexpr int kDefaultBlockSize = 256;

bool IsOn(double value)
{
  return value > 0.5;
}

// A damaged state may hold any number for "Columns" or "Rows": one past
// the int range (or NaN) would make the conversion undefined, so those are
// held to bounds the grid's shape clamps anyway.
int ToInteger(double value)
{
  constexpr double kBound = 1 << 20;
  if (!(value > -kBound))
    return std::isnan(value) ? 0 : -(1 << 20);
  if (value > kBound)
    return 1 << 20;
  return static_cast<int>(value + 0.5);
}

using DirtyFlags = Korva::Containers::IConstVector<Korva::Core::IDirty>;

bool IsDirty(const DirtyFlags& flags, int index)
{
  return index < flags.GetCount() && flags.GetAt(index)->IsDirty();
}

bool IsDirty(const IConstFilterProperties& set, int group, int index)
{
  return IsDirty(set.GetDirtyFlags(group), index);
}

// The property index of each cell number.
struct CCellNumbers
{
  int propertyOf[Grid::kCells] = {};
  CCellNumbers()
  {
    for (int cell = 0; cell < Grid::kCells; ++cell)
      propertyOf[CellPropertyToCellNumber(cell)] = cell;
  }
};

const CCellNumbers& GetCellNumbers()
{
  static const CCellNumbers numbers;
  return numbers;
}

} // namespace

// A value that is not a number (from a damaged state or a host) would
// poison the mix or the grid size; the previous value stays instead.
double CTrellion::ReadParam(const IConstFilterProperties& set, int index, double fallback) const
{
  const Korva::Containers::IConstValueVector<double>& values = set.GetInputParamsValues();
  if (index >= values.GetCount())
    return fallback;
  const double value = values.GetValue(index);
  return std::isfinite(value) ? value : fallback;
}

int CTrellion::GetProcessingChannels() const
{
  if (m_inputsInUse == 1 && m_outputsInUse == 2)
    return 2;
  return std::min(m_inputsInUse, m_outputsInUse);
}

int CTrellion::GetWorkingChannels() const
{
  return std::max(m_inputsInUse, m_outputsInUse);
}

// ---------------------------------------------------------------------------
// Initialisation

void CTrellion::OnInitializeProcessing(const FilterInitRecord& record, bool)
{
  m_steadyPass = false;
  m_endMixSource = nullptr;
  const int blockSize = record.maxBlockSize < 0 ? kDefaultBlockSize : std::max(record.maxBlockSize, 1);
  const int variationsReserve = std::max(record.variationReserve, 2);
  SizeBuffers(blockSize, variationsReserve);
  PrepareGains(record);
  PrepareMeters(record);
  const int working = GetWorkingChannels();
  for (DSP::CLatencyDelay& delay : m_latencyDelays)
    delay.Configure(kDelayCapacity, working);
  m_latencyDelays[kDryDelay].Configure(kDelayCapacity, GetProcessingChannels());
  m_latencies.SetSizeAndFill(working, 0);
  PrepareOutputDataSource(record);
  // Values given before the first initialisation were kept for now.
  if (m_hasPendingProperties)
  {
    m_hasPendingProperties = false;
    ApplyProperties(m_pendingProperties);
    // The cells clear their own marks; one that must wait keeps its mark.
    ClearPendingOutsideCells();
  }
  if (!m_running)
    for (int cell = 0; cell < Grid::kCells; ++cell)
      if (Plugin::IAudioProcessor* processor = m_cells[cell].GetProcessor())
        processor->Start();
  m_running = true;
  PublishTailSize();
}

std::int64_t CTrellion::GetDroppedMIDIEventsCount() const
{
  std::int64_t dropped =
      m_midiRouter.GetDroppedEventsCount() + m_midiPort.GetDroppedEventsCount() + m_hostedDrops.GetTotal() +
      m_cellReleases.GetDroppedCount();
  for (const CProcessRowCommand* command : m_rowCommands)
    if (command != nullptr)
      dropped += command->GetDroppedMIDIEventsCount();
  return dropped;
}

void CTrellion::ReportProcessingFaults()
{
  KORVA_ASSERT_NOT_REALTIME("CTrellion::ReportProcessingFaults");
  (void)m_failedCells.Report();
}

void CTrellion::SizeBuffers(int blockSize, int variationsReserve)
{
  const int working = GetWorkingChannels();
  auto size = [blockSize](Streams& streams, int channels) {
    streams.SetSize(channels);
    for (int channel = 0; channel < channels; ++channel)
      streams.GetItem(channel).SetSize(blockSize);
  };
  size(m_internalBuffer, m_inputsInUse > m_outputsInUse ? working : 0);
  size(m_rowSum, working);
  size(m_cellScratch, working);
  size(m_dryBuffer, GetProcessingChannels());
  m_blockBuffersLength = blockSize;
  // The MIDI between the cells is sized to the block, as the audio is.
  const int midiEvents = MIDI::BlockEventCapacity(blockSize);
  m_midiRouter.Reserve(midiEvents);
  m_midiPort.Reserve(midiEvents);
  m_cellReleases.Reserve(midiEvents);
  m_gainWindow.Reserve(variationsReserve);
  for (CProcessRowCommand* command : m_rowCommands)
    command->Prepare(working, blockSize, variationsReserve);
}

void CTrellion::PrepareGains(const FilterInitRecord& record)
{
  const int channels = GetProcessingChannels();
  auto prepare = [&](std::unique_ptr<CGain>& gain, bool applyDefaults) {
    if (gain != nullptr && gain->GetChannelsCount() != channels)
      gain.reset();
    if (gain == nullptr && channels > 0)
    {
      CGain::Create create;
      create.channelsCount = channels;
      // The grid runs each gain with all its channels.
      create.mainConfigurationOnly = true;
      gain = std::make_unique<CGain>(create);
    }
    if (gain != nullptr)
      InitializeSubFilter(*gain, record, m_sampleRate, applyDefaults, channels, channels);
  };
  prepare(m_inputGain, record.applyDefaults);
  for (int row = 0; row < Grid::kRows; ++row)
  {
    prepare(m_rowPreGains[row], record.applyDefaults);
    prepare(m_rowPostGains[row], record.applyDefaults);
  }
  prepare(m_outputGain, record.applyDefaults);
}

void CTrellion::PrepareMeters(const FilterInitRecord& record)
{
  auto prepare = [&](std::unique_ptr<CPeakMeter>& meter, int channels) {
    if (meter != nullptr && meter->GetSettings().channelsCount != channels)
      meter.reset();
    if (meter == nullptr && channels > 0)
    {
      DSP::Filters::CPeakMeterSettings settings;
      settings.channelsCount = channels;
      settings.minimumLevel = -60.0;
      settings.maximumLevel = 0.0;
      settings.peakMaxCeiling = 0.0;
      settings.privateOutputs = false;
      settings.displayOnly = true;
      meter = std::make_unique<CPeakMeter>(settings);
    }
    if (meter != nullptr)
      InitializeSubFilter(*meter, record, m_sampleRate, true, channels, 0);
  };
  prepare(m_inputMeter, m_inputsInUse);
  prepare(m_outputMeter, m_outputsInUse);
}

void CTrellion::PrepareOutputDataSource(const FilterInitRecord& record)
{
  IFilter* source = GetOutputDataSource();
  if (source == nullptr)
    return;
  InitializeSubFilter(*source, record, m_sampleRate, record.applyDefaults, m_outputsInUse, 0);
  DSP::CFilterProperties arm;
  arm.InitFromFilter(*source);
  if (arm.GetInputParamsValues().GetCount() > 0)
    arm.GetInputParamsValues().SetValue(0, 1.0);
  source->SetProperties(arm);
}

// ---------------------------------------------------------------------------
// Latency

// One walk over the cells in use: each refreshes its cached latency, which
// the sums and the rest of the block then read.
CTrellion::SLatencies CTrellion::UpdateLatencies() const
{
  SLatencies latencies;
  // Cells without a plug-in keep a latency of 0.
  if (!AnyCellPlugin())
    return latencies;
  // Only cells with a plug-in have a latency to refresh.
  auto sum = [this](std::uint64_t cells) {
    int latency = 0;
    for (; cells != 0; cells &= cells - 1)
    {
      CCellSlot& cell = m_cells[std::countr_zero(cells)];
      cell.UpdateLatency();
      latency += cell.GetLatency();
    }
    return latency;
  };
  latencies.pre = sum(ColumnPluginCells(Grid::kPreColumn));
  latencies.post = sum(ColumnPluginCells(Grid::kPostColumn));
  for (int row = 0; row < m_shape.GetRowsCount(); ++row)
    latencies.rows = std::max(latencies.rows, sum(RowPluginCells(row)));
  return latencies;
}

int CTrellion::SumCellLatencies(std::uint64_t cells) const
{
  int latency = 0;
  for (; cells != 0; cells &= cells - 1)
    latency += m_cells[std::countr_zero(cells)].GetLatency();
  return latency;
}

std::uint64_t CTrellion::RowPluginCells(int row) const
{
  std::uint64_t cells = 0;
  for (const int cell : m_shape.GetRowCells(Grid::CRow(row)))
    cells |= std::uint64_t{1} << cell;
  return cells & m_pluginCells;
}

std::uint64_t CTrellion::ColumnPluginCells(int column) const
{
  const int rows = m_shape.GetRowsCount();
  const std::uint64_t firstRows = rows >= Grid::kRows ? 0xFFu : (std::uint64_t{1} << rows) - 1;
  return (firstRows << (column * Grid::kRows)) & m_pluginCells;
}

int CTrellion::GetLatency() const
{
  return UpdateLatencies().Total();
}

void CTrellion::OnReset()
{
  for (DSP::CLatencyDelay& delay : m_latencyDelays)
    delay.Clear();
}

// ---------------------------------------------------------------------------
// Applying properties

void CTrellion::ApplyProperties(const IConstFilterProperties& set)
{
  m_steadyPass = false;
  // Before the first initialisation there is no processing set-up to install
  // cells into; the values wait, still marked changed, until there is.
  if (m_sampleRate == 0.0)
  {
    if (m_pendingProperties.CopyDirtyFrom(set))
      m_hasPendingProperties = true;
    return;
  }
  StageHostMacroValues(set);
  const int processingChannels = GetProcessingChannels();
  ApplyCells(set, processingChannels);

  const int paramsCount = set.GetInputParamsValues().GetCount();
  const DirtyFlags& paramFlags = set.GetDirtyFlags(DSP::kInputParamsGroup);
  for (int cellNumber = 0; cellNumber < Grid::kCells; ++cellNumber)
  {
    const int index = Param::kBypass + cellNumber;
    if (index >= paramsCount || !IsDirty(paramFlags, index))
      continue;
    if (Plugin::IAudioProcessor* processor = m_cells[GetCellNumbers().propertyOf[cellNumber]].GetProcessor())
      processor->SetBypass(IsOn(ReadParam(set, index, 0.0)));
  }
  ApplyRoutingTable(set);

  m_shape = CGridShape(ToInteger(ReadParam(set, Param::kColumns, m_shape.GetColumnsCount())),
                       ToInteger(ReadParam(set, Param::kRows, m_shape.GetRowsCount())));
  m_anySolo = false;
  for (int row = 0; row < m_shape.GetRowsCount(); ++row)
    m_anySolo = m_anySolo || IsOn(ReadParam(set, Param::kSolo + row, 0.0));
  for (int row = 0; row < Grid::kRows; ++row)
  {
    const bool powered = IsOn(ReadParam(set, Param::kPower + row, 1.0));
    m_rowActive[row] = powered && (!m_anySolo || IsOn(ReadParam(set, Param::kSolo + row, 0.0)));
    m_rowFlipPhase[row] = IsOn(ReadParam(set, Param::kFlipPhase + row, 0.0));
    if (m_rowCommands[row] != nullptr && (!m_rowActive[row] || row >= m_shape.GetRowsCount()))
      m_rowCommands[row]->NoteSilenced();
  }
  m_mix = static_cast<float>(ReadParam(set, Param::kMix, m_mix * 100.0) * 0.01);
  const bool metersOn = IsOn(ReadParam(set, Param::kLevelMeters, m_levelMetersOn ? 1.0 : 0.0));
  if (m_levelMetersOn && !metersOn && m_inputMeter != nullptr && m_outputMeter != nullptr)
  {
    m_inputMeter->Reset();
    m_outputMeter->Reset();
  }
  m_levelMetersOn = metersOn;
  m_sumAverage = !IsOn(ReadParam(set, Param::kSumming, m_sumAverage ? 0.0 : 1.0));
  if (IsDirty(set, DSP::kInputParamsGroup, Param::kSpillover))
    m_spilloverOn = IsOn(ReadParam(set, Param::kSpillover, 0.0));
  if (IsDirty(set, DSP::kInputParamsGroup, Param::kMulticore))
    m_multicoreOn = IsOn(ReadParam(set, Param::kMulticore, 0.0));
  ApplyHostMacros(set);
  PublishTailSize();
}

bool CTrellion::IsPluginInstalled(const Plugin::IAudioPlugin* plugin, int exceptSlot) const
{
  for (int cell = 0; cell < Grid::kCells; ++cell)
    if (cell != exceptSlot && m_cells[cell].GetPlugin() == plugin)
      return true;
  return false;
}

void CTrellion::ApplyCells(const IConstFilterProperties& set, int processingChannels)
{
  m_steadyPass = false;
  // What earlier sets held back goes first: it leaves the ring's room to
  // this set's values when it can.
  PassHeldBackValues();
  const bool fromPending = &set == &m_pendingProperties;
  // The plug-ins taken out by this set, stopped once every cell is
  // installed (a plug-in may move from one cell to another), and the values
  // retired after that: per cell the slot's previous value and one the
  // pending set still held for it.
  Plugin::IAudioPlugin* removed[Grid::kSlots] = {};
  int removedCount = 0;
  DSP::CustomPropertyItem* retired[2 * Grid::kSlots] = {};
  int retiredCount = 0;
  const Korva::Containers::IConstValueVector<DSP::CustomPropertyItem*>& values = set.GetInputCustomProperties();
  const int count = std::min(values.GetCount(), Property::kCount);
  for (int property = 0; property < count; ++property)
  {
    if (property >= Grid::kCells && property != Property::kSelfPlugin)
      continue;
    if (!TakesCellFrom(set, property))
      continue;
    // Every value taken out must reach the release queue: without room this
    // cell waits for the next block, still marked changed.
    DSP::CustomPropertyItem* offered = values.GetValue(property);
    DSP::CustomPropertyItem* waiting =
        fromPending ? nullptr : m_pendingProperties.GetInputCustomProperties().GetValue(property);
    const bool retiresWaiting = waiting != nullptr && waiting != offered;
    if (!m_retired.HasRoom(retiredCount + (retiresWaiting ? 2 : 1)))
    {
      KeepCellPending(set, property);
      continue;
    }
    const int slot = property == Property::kSelfPlugin ? Grid::kSelfPluginSlot : property;
    DSP::CustomPropertyItem* previous = nullptr;
    // A plug-in taken out after it failed is not called again, not even to
    // be stopped.
    Plugin::IAudioPlugin* before = m_cells[slot].IsTakenOut() ? nullptr : m_cells[slot].GetPlugin();
    const bool changed = m_cells[slot].Assign(offered, previous);
    // A value given by a host's set replaces the one still waiting for the
    // cell, which would otherwise be installed over it with the next block.
    if (retiresWaiting)
      retired[retiredCount++] = TakeWaitingCell(property);
    else
      TakePendingCell(property);
    SetCellBehind(property, false);
    if (!changed)
      continue;
    if (slot != Grid::kSelfPluginSlot)
    {
      m_hostedDrops.SetCell(slot, m_cells[slot].GetProcessor());
      m_cellsChanged = true;
    }
    retired[retiredCount++] = previous;
    if (before != nullptr && slot != Grid::kSelfPluginSlot)
      removed[removedCount++] = before;
    if (slot == Grid::kSelfPluginSlot)
      continue;
    CCellSlot& cell = m_cells[slot];
    Plugin::IAudioProcessor* processor = cell.GetProcessor();
    if (processor == nullptr)
      continue;
    const bool movedHere = std::find(removed, removed + removedCount, cell.GetPlugin()) != removed + removedCount;
    if (m_running && !movedHere && !IsPluginInstalled(cell.GetPlugin(), slot))
      processor->Start();
    DSP::AudioInitSettings requested;
    requested.inputsCount = m_inputsInUse;
    requested.outputsCount = m_outputsInUse;
    const DSP::AudioInitSettings caps = DSP::CAutoAudioIOMapper().Map(processor->GetProcessInfo(), requested);
    cell.SetChannelCaps(caps.inputsCount, caps.outputsCount);
    const int bypass = Param::kBypass + CellPropertyToCellNumber(slot);
    if (bypass < set.GetInputParamsValues().GetCount())
      processor->SetBypass(IsOn(ReadParam(set, bypass, 0.0)));
  }
  m_pluginCells = 0;
  for (int cell = 0; cell < Grid::kCells; ++cell)
  {
    m_cells[cell].SetProcessingChannels(processingChannels);
    if (m_cells[cell].HasPlugin())
      m_pluginCells |= std::uint64_t{1} << cell;
  }
  for (int index = 0; index < removedCount; ++index)
    if (m_running && !IsPluginInstalled(removed[index], -1) &&
        std::find(removed, removed + index, removed[index]) == removed + index)
      removed[index]->GetAudioProcessor().Stop();
  bool anyRetired = false;
  for (int index = 0; index < retiredCount; ++index)
    if (retired[index] != nullptr)
    {
      (void)m_retired.Push(retired[index]);
      anyRetired = true;
    }
  if (anyRetired)
    m_retired.RequestRelease();
}

bool CTrellion::TakesCellFrom(const IConstFilterProperties& set, int property) const
{
  const bool marked = IsDirty(set, DSP::kInputCustomPropertiesGroup, property);
  // The pending set's value of a cell left behind is older than the one in
  // force, which only a host's set brings.
  if (&set == &m_pendingProperties)
    return marked && !IsCellBehind(property);
  return marked || IsCellBehind(property);
}

// The cell waits for a later block: the pending set holds its value (a
// reference of its own) and its mark. The value it held so far is never
// released here, where it may be the last reference to a plug-in: it is
// held back for the release ring, or, with that room full too, kept.
void CTrellion::KeepCellPending(const IConstFilterProperties& set, int property)
{
  DSP::CDirtyFlags& flags = m_pendingProperties.GetFlags(DSP::kInputCustomPropertiesGroup);
  m_hasPendingProperties = true;
  if (&set == &m_pendingProperties)
  {
    flags.GetItem(property).SetDirty();
    return;
  }
  Korva::Containers::IValueVector<DSP::CustomPropertyItem*>& pending = m_pendingProperties.GetInputCustomProperties();
  DSP::CustomPropertyItem* offered = set.GetInputCustomProperties().GetValue(property);
  DSP::CustomPropertyItem* waiting = pending.GetValue(property);
  if (waiting != nullptr && waiting != offered)
  {
    if (m_heldBack.IsFull())
    {
      LeaveCellBehind(property, waiting);
      return;
    }
    // The room's own reference: the pending set's, dropped below, is then
    // never the last.
    waiting->AddRef();
    (void)m_heldBack.Hold(waiting);
  }
  pending.SetValue(property, offered);
  flags.GetItem(property).SetDirty();
  SetCellBehind(property, false);
}

// The slot holds the value now, so the pending set's reference is never
// the last one: dropping it here frees nothing, and the value does not
// stay alive in the pending set after the grid lets it go (to be freed
// later by this thread when another value takes its place).
void CTrellion::TakePendingCell(int property)
{
  m_pendingProperties.GetInputCustomProperties().SetValue(property, nullptr);
  m_pendingProperties.GetFlags(DSP::kInputCustomPropertiesGroup).GetItem(property).ClearDirty();
}

// The reference taken before the pending set drops its own, which is then
// never the last.
DSP::CustomPropertyItem* CTrellion::TakeWaitingCell(int property)
{
  DSP::CustomPropertyItem* waiting = m_pendingProperties.GetInputCustomProperties().GetValue(property);
  if (waiting != nullptr)
    waiting->AddRef();
  TakePendingCell(property);
  return waiting;
}

// Neither the ring nor the held-back room can take the waiting value, and
// the set's newer value may be held by nothing but that set: holding it,
// the grid would have to release it here when a later change replaces it.
// So the cell keeps the waiting value (which the pending blocks then leave
// alone), the macros follow that one, and a later set brings the value in
// force.
void CTrellion::LeaveCellBehind(int property, DSP::CustomPropertyItem* waiting)
{
  if (!IsCellBehind(property))
    ++m_deferredCellChanges;
  SetCellBehind(property, true);
  RestoreStagedCell(property, waiting);
}

void CTrellion::PassHeldBackValues()
{
  if (m_heldBack.GetCount() > 0 && m_heldBack.PassInto(m_retired))
    m_retired.RequestRelease();
}

bool CTrellion::IsCellBehind(int property) const
{
  if (m_cellsBehindCount == 0)
    return false;
  const int slot = property == Property::kSelfPlugin ? Grid::kSelfPluginSlot : property;
  return slot >= 0 && slot < Grid::kSlots && m_cellBehind[slot];
}

void CTrellion::SetCellBehind(int property, bool behind)
{
  const int slot = property == Property::kSelfPlugin ? Grid::kSelfPluginSlot : property;
  if (slot < 0 || slot >= Grid::kSlots || m_cellBehind[slot] == behind)
    return;
  m_cellBehind[slot] = behind;
  m_cellsBehindCount += behind ? 1 : -1;
}

void CTrellion::ClearPendingOutsideCells()
{
  for (int group = 0; group < DSP::kPropertyGroupsCount; ++group)
  {
    DSP::CDirtyFlags& flags = m_pendingProperties.GetFlags(group);
    if (group != DSP::kInputCustomPropertiesGroup)
    {
      flags.ClearAll();
      continue;
    }
    for (int property = Grid::kCells; property < flags.GetCount(); ++property)
      if (property != Property::kSelfPlugin)
        flags.GetItem(property).ClearDirty();
  }
}

// The table it replaces may hold the last reference to its value, which is
// never released here: it goes to the release ring, or while that is full
// to the held-back room. With both full the grid keeps its table and takes
// the one in force from a later host set, which holds it marked or not.
void CTrellion::ApplyRoutingTable(const IConstFilterProperties& set)
{
  const Korva::Containers::IConstValueVector<DSP::CustomPropertyItem*>& values = set.GetInputCustomProperties();
  if (Property::kMIDIRouting >= values.GetCount())
    return;
  const bool marked = IsDirty(set, DSP::kInputCustomPropertiesGroup, Property::kMIDIRouting);
  if (!marked && (!m_routingBehind || &set == &m_pendingProperties))
    return;
  DSP::CustomPropertyItem* item = values.GetValue(Property::kMIDIRouting);
  if (item == m_routingValue)
  {
    m_routingBehind = false;
    return;
  }
  if (m_routingValue != nullptr && !m_retired.HasRoom() && m_heldBack.IsFull())
  {
    if (!m_routingBehind)
      ++m_deferredCellChanges;
    m_routingBehind = true;
    return;
  }
  if (item != nullptr)
    item->AddRef();
  const MIDI::CMIDIRoutingTable* table = nullptr;
  if (item != nullptr && item->Get() != nullptr)
    table = static_cast<const MIDI::CMIDIRoutingTable*>(
        static_cast<const Korva::DataModel::Objects::IDynamicPropertyValue*>(item->Get())
            ->GetInterface(MIDI::CMIDIRoutingTable::GetClassId()));
  m_midiRouter.SetRoutingTable(table);
  ++m_routingTablesTaken;
  RetireRoutingValue();
  m_routingValue = item;
  m_routingBehind = false;
}

void CTrellion::RetireRoutingValue()
{
  if (m_routingValue == nullptr)
    return;
  if (m_retired.Push(m_routingValue))
    m_retired.RequestRelease();
  else
    (void)m_heldBack.Hold(m_routingValue);
}

// ---------------------------------------------------------------------------
// One block

void CTrellion::TakeBlockProperties(const FilterProcessRecord& block)
{
  PassHeldBackValues();
  if (m_hasPendingProperties)
  {
    m_hasPendingProperties = false;
    // Each cell clears its mark once installed; one that must wait again
    // keeps it.
    ApplyCells(m_pendingProperties, GetProcessingChannels());
    PublishTailSize();
  }
  // A table or plug-in handed to the macros' worker while it was busy goes
  // over with a later block, whether or not that block changes anything;
  // so does one the macros' audio side had no room to take yet (the staged
  // set holds the values in force).
  if (m_hostMacros != nullptr)
  {
    m_hostMacros->RetryHandOver(&m_hostMacrosProperties);
    PassOnHostMacrosWake();
  }
  m_blockVariations = nullptr;
  if (block.variations == nullptr)
    return;
  // Most blocks change nothing: what both sets hold has been applied
  // already, and the gains see no change either.
  const bool changes = DSP::HasChanges(*block.variations);
  if (changes)
  {
    const IConstFilterProperties& start = block.variations->GetStartProperties();
    const IConstFilterProperties& end = block.variations->GetEndProperties();
    m_blockVariations = block.variations;
    // A start set without a mark is the last block's end set, applied by
    // that block: applying it again would only repeat the walk over the
    // cells, the macros' hand-over and the plug-ins' tail queries before
    // the end set does them all once more.
    if (start.IsAnyDirty())
      ApplyProperties(start);
    ApplyProperties(end);
    for (int row = m_shape.GetRunningRowsCount(); row < Grid::kRows; ++row)
    {
      m_gainWindow.GiveProperties(m_rowPreGains[row].get(), start, Param::kPreGain + row);
      m_gainWindow.GiveProperties(m_rowPostGains[row].get(), start, Param::kPostGain + row);
    }
  }
  if (block.samplesCount == 0)
    return;
  // A block that changes nothing starts on the values the record's last
  // block ended on (its start set is that block's end set), so the mix it
  // would read is the one kept from that block, and it does not move.
  if (!changes && m_endMixSource == block.variations)
  {
    m_mix = m_endMix;
    m_mixIncrement = 0.0f;
    return;
  }
  TakeBlockMix(*block.variations, block.samplesCount);
}

void CTrellion::TakeBlockMix(const DSP::IConstFilterPropertiesVariations& variations, int samplesCount)
{
  const IConstFilterProperties& start = variations.GetStartProperties();
  const IConstFilterProperties& end = variations.GetEndProperties();
  const double startMix = ReadParam(start, Param::kMix, m_mix * 100.0);
  const double endMix = ReadParam(end, Param::kMix, startMix);
  m_mixIncrement = static_cast<float>((endMix - startMix) * 0.01 / samplesCount);
  m_mix = static_cast<float>(startMix * 0.01);
  // An end mix not read from the set (missing, not a number) came from the
  // value before: the next block reads again.
  const Korva::Containers::IConstValueVector<double>& endValues = end.GetInputParamsValues();
  const bool fromSet = Param::kMix < endValues.GetCount() && std::isfinite(endValues.GetValue(Param::kMix));
  m_endMix = static_cast<float>(endMix * 0.01);
  m_endMixSource = fromSet ? &variations : nullptr;
}

void CTrellion::ProcessGain(CGain* gain, int parameter, const FilterProcessRecord& block, FilterProcessRecord& working,
                            int channels)
{
  if (gain == nullptr)
    return;
  FilterProcessRecord own = working;
  own.variations = m_gainWindow.Narrow(m_blockVariations, parameter);
  // A gain at unity that does not move in the block copies every channel
  // of its input (nothing in place): the grid copies them itself.
  if (own.variations == nullptr && gain->GetLinearGain() == 1.0f)
  {
    DSP::CopyStreams(*working.inputs, *working.outputs, block.samplesCount);
    working.inputs = working.outputs;
    return;
  }
  CopyDeferredInput();
  gain->Process(own);
  const int first = gain->GetCurrentIOConfiguration().GetOutputsInfo().GetCount();
  const int last = std::min({channels, working.inputs->GetCount(), working.outputs->GetCount()});
  for (int channel = first; channel < last; ++channel)
    DSP::CopyStream(*working.inputs->GetAt(channel), *working.outputs->GetAt(channel), block.samplesCount);
  working.inputs = working.outputs;
}

void CTrellion::AlignChannels(DSP::CLatencyDelay& delay, int chainLatency, const DSP::IConstAudioStreams* input,
                              DSP::IAudioStreams* output, int samplesCount)
{
  delay.SetDelay(chainLatency);
  for (int channel = 0; channel < m_latencies.GetCount(); ++channel)
    delay.SetChannelDelay(channel, chainLatency - m_latencies[channel]);
  if (!m_shape.HasPreAndPost())
  {
    CopyDeferredInput();
    delay.Write(input, samplesCount);
    return;
  }
  // In place, lines that delay nothing would only be cleared, which
  // PassesUndelayed does.
  if (input == static_cast<const DSP::IConstAudioStreams*>(output) && delay.PassesUndelayed())
    return;
  CopyDeferredInput();
  delay.Process(input, output, samplesCount);
}

void CTrellion::CopyInputToOutput(const FilterProcessRecord& block)
{
  if (m_inputsInUse == 1 && m_outputsInUse == 2)
    DSP::CopyStreams(*block.inputs, *block.outputs, block.samplesCount);
  else
    DSP::CopyStreamsAndClear(*block.inputs, *block.outputs, block.samplesCount);
}

void CTrellion::DoProcess(const FilterProcessRecord& block)
{
  // Resumed before the first initialisation, the grid has no buffers yet.
  if (!m_running || m_sampleRate == 0.0 || block.outputs == nullptr || block.inputs == nullptr)
    return;
  WakeRowHelpersAhead();
  m_mixIncrement = 0.0f;
  TakeBlockProperties(block);
  if (TakesSteadyPass(block))
  {
    ProcessSteadyBlock(block);
    return;
  }
  ProcessFullBlock(block);
  m_steadyPass = m_steadyPassAllowed && IsSteadyPassThrough();
  PublishPluginsTailSize();
}

// Every stage but the copy of the input would leave the signal as it is;
// the block's own needs (changes, a moving or partial mix, MIDI the table
// may route) are checked per block.
bool CTrellion::IsSteadyPassThrough() const
{
  if (AnyCellPlugin() || GetOutputDataSource() != nullptr || m_inputsInUse > m_outputsInUse || m_anySolo)
    return false;
  // Below 2 columns the alignment lines keep a history of their own.
  if (!m_shape.HasPreAndPost())
    return false;
  auto atUnity = [](const std::unique_ptr<CGain>& gain) { return gain == nullptr || gain->GetLinearGain() == 1.0f; };
  if (!atUnity(m_inputGain) || !atUnity(m_outputGain))
    return false;
  if (!m_shape.HasRows())
    return true;
  // Rows summed rather than averaged multiply the signal.
  if (!m_sumAverage && m_shape.GetRowsCount() > 1)
    return false;
  for (int row = 0; row < m_shape.GetRowsCount(); ++row)
    if (!m_rowActive[row] || m_rowFlipPhase[row] || !atUnity(m_rowPreGains[row]) || !atUnity(m_rowPostGains[row]))
      return false;
  return true;
}

bool CTrellion::TakesSteadyPass(const FilterProcessRecord& block) const
{
  if (!m_steadyPass || m_blockVariations != nullptr || m_mix != 1.0f || m_mixIncrement != 0.0f)
    return false;
  const bool hasMIDI = block.midiInput != nullptr && block.midiInput->GetCount() > 0;
  return !hasMIDI || m_midiRouter.GetRoutingTable() == nullptr;
}

// What the full way does on a grid that passes its input through: the copy,
// the meters, and the history of the line that delays the PRE output when
// no row sounds. Every other line is undelayed and cleared already, the
// gains copy in place, and the MIDI nodes stay empty without a plug-in.
void CTrellion::ProcessSteadyBlock(const FilterProcessRecord& block)
{
  const bool keepsRowsHistory = m_shape.GetRunningRowsCount() > 0;
  const bool monoToStereo = m_inputsInUse == 1 && m_outputsInUse == 2;
  if (keepsRowsHistory && !monoToStereo)
    m_latencyDelays[kSkippedRowsDelay].CopyAndWrite(*block.inputs, *block.outputs, block.samplesCount);
  else
  {
    CopyInputToOutput(block);
    if (keepsRowsHistory)
      m_latencyDelays[kSkippedRowsDelay].Write(block.outputs, block.samplesCount);
  }
  if (m_levelMetersOn)
    MeterSteadyBlock(block);
  ++m_steadyBlocks;
}

// Both meters see the output, which is the input.
void CTrellion::MeterSteadyBlock(const FilterProcessRecord& block)
{
  FilterProcessRecord metered = block;
  metered.inputs = block.outputs;
  metered.variations = nullptr;
  if (m_inputMeter != nullptr)
  {
    FilterProcessRecord working = metered;
    working.midiOutput = nullptr;
    working.midiQueue = nullptr;
    m_inputMeter->Process(working);
  }
  if (m_outputMeter != nullptr)
    m_outputMeter->Process(metered);
}

void CTrellion::ProcessFullBlock(const FilterProcessRecord& block)
{
  SizeBlockBuffers(block.samplesCount);
  m_blockTakesGrid = std::exchange(m_cellsChanged, false);
  FilterProcessRecord working = StartWorkingRecord(block);
  // The cells' latencies as this block has them, read once: the dry copy is
  // as late as the whole grid. A block that takes a new grid reads each
  // column's again once its cells ran.
  SLatencies latencies = UpdateLatencies();
  DelayDryInput(working, latencies.Total());
  ProcessGain(m_inputGain.get(), Param::kInGain, block, working, GetWorkingChannels());
  MeterInput(working);
  StartBlockTransport(block);
  ProcessPreCells(block, working);
  if (m_blockTakesGrid)
    latencies.pre = SumCellLatencies(ColumnPluginCells(Grid::kPreColumn));
  AlignPreOutput(working, latencies.pre);
  const SRowsSum rows = ProcessRowsIntoSum(block, working, latencies.pre, latencies.rows);
  CopyDeferredInput();
  FinishInputMeter();
  FinishDryLine();
  SumRows(working, rows);
  ProcessPostCells(block, working, latencies.rows + latencies.pre);
  if (m_blockTakesGrid)
    latencies.post = SumCellLatencies(ColumnPluginCells(Grid::kPostColumn));
  ProcessOutputGain(block, working);
  MixDry(*block.outputs, block.samplesCount);
  AlignPostOutput(block, latencies.post);
  SendMIDI(block);
  FeedOutputDataSource(block);
  MeterOutput(block);
  if (m_blockVariations != nullptr)
    SyncIdleRowGains(block, m_shape.GetRunningRowsCount());
}

// Only SizeBuffers sizes these otherwise: a block as long as the last one
// finds them sized.
void CTrellion::SizeBlockBuffers(int samplesCount)
{
  if (samplesCount == m_blockBuffersLength)
    return;
  for (Streams* streams : {&m_rowSum, &m_internalBuffer, &m_dryBuffer, &m_cellScratch})
    SizeBlockStreams(*streams, samplesCount);
  m_blockBuffersLength = samplesCount;
}

// In place, the input is copied to the host's output first and every step
// works there; with more inputs than outputs the signal stays in the
// internal buffer until the output gain.
FilterProcessRecord CTrellion::StartWorkingRecord(const FilterProcessRecord& block)
{
  FilterProcessRecord working = block;
  working.variations = nullptr;
  working.midiOutput = nullptr;
  working.midiQueue = nullptr;
  if (ProcessesInPlace())
  {
    m_deferredInputCopy = block;
    m_inputCopyDeferred = CanDeferInputCopy(block);
    if (!m_inputCopyDeferred)
      CopyInputToOutput(block);
    working.inputs = block.outputs;
  }
  else
    working.outputs = &m_internalBuffer;
  return working;
}

namespace {

// The floats a view's samples lie among (none for a stream without memory).
std::pair<const float*, const float*> ViewExtent(const DSP::AudioStreamView& view)
{
  if (view.data == nullptr || view.size <= 0)
    return {nullptr, nullptr};
  const std::ptrdiff_t last = view.stride > 0 ? std::ptrdiff_t{view.size - 1} * view.stride : 0;
  return {view.data, view.data + last + 1};
}

// Whether writing the copy of the input into the output could change what a
// reader of the input sees: an output channel whose memory overlaps an input
// channel's and is not that same channel's very memory (which the copy leaves
// alone).
bool CopyMayChangeInput(const DSP::IConstAudioStreams& inputs, const DSP::IAudioStreams& outputs)
{
  for (int out = 0; out < outputs.GetCount(); ++out)
  {
    const DSP::AudioStreamView to = outputs.GetAt(out)->GetReadView();
    const auto [toBegin, toEnd] = ViewExtent(to);
    if (toBegin == nullptr)
      continue;
    for (int in = 0; in < inputs.GetCount(); ++in)
    {
      const DSP::AudioStreamView from = inputs.GetAt(in)->GetReadView();
      if (in == out && from.data == to.data && from.stride == to.stride)
        continue;
      const auto [fromBegin, fromEnd] = ViewExtent(from);
      if (fromBegin != nullptr && fromBegin < toEnd && toBegin < fromEnd)
        return true;
    }
  }
  return false;
}

} // namespace

// Until the rows, a grid without a PRE plug-in leaves the copy of its input
// as it is, channel for channel, as long as every output channel has an
// input: parallel rows may then read the host's input itself, while the
// copy goes beside them (the input meter's task) instead of on the way to
// their start. Every step before the rows that would read or change the
// copy makes it first (CopyDeferredInput).
bool CTrellion::CanDeferInputCopy(const FilterProcessRecord& block) const
{
  if (!m_multicoreOn || !m_poolHasThreads || !m_shape.HasRows() || !m_shape.HasPreAndPost() ||
      ColumnPluginCells(Grid::kPreColumn) != 0)
    return false;
  // One input spread over two outputs is no channel-for-channel copy.
  if (m_inputsInUse == 1 && m_outputsInUse == 2)
    return false;
  if (block.inputs->GetCount() < block.outputs->GetCount())
    return false;
  // A host may hand over one buffer as both (each channel in place); buffers
  // crossed over would have the copy write what the rows read.
  return !CopyMayChangeInput(*block.inputs, *block.outputs);
}

// Any thread that runs the step which needs the copy: the audio thread, or
// the input meter's task inside a run.
void CTrellion::CopyDeferredInput()
{
  if (!m_inputCopyDeferred)
    return;
  m_inputCopyDeferred = false;
  CopyInputToOutput(m_deferredInputCopy);
}

void CTrellion::DelayDryInput(const FilterProcessRecord& working, int latency)
{
  // A full, steady mix through a grid without latency reads nothing of the
  // dry line, which then only clears its lines: that may wait for the rows
  // (FinishDryLine, or the input meter's task beside them).
  m_dryLineDeferred = latency == 0 && m_mix == 1.0f && m_mixIncrement == 0.0f;
  if (m_dryLineDeferred)
    return;
  CopyDeferredInput();
  DSP::CLatencyDelay& dryDelay = m_latencyDelays[kDryDelay];
  dryDelay.SetDelay(latency);
  // The dry copy is only mixed in below a full, steady mix; an undelayed
  // line keeps no history, so leaving it out changes nothing else.
  if (m_mix != 1.0f || m_mixIncrement != 0.0f || !dryDelay.PassesUndelayed())
    dryDelay.Process(working.inputs, &m_dryBuffer, working.samplesCount);
}

void CTrellion::SetUndelayedDryLine()
{
  DSP::CLatencyDelay& dryDelay = m_latencyDelays[kDryDelay];
  dryDelay.SetDelay(0);
  (void)dryDelay.PassesUndelayed();
}

void CTrellion::FinishDryLine()
{
  if (!m_dryLineDeferred)
    return;
  m_dryLineDeferred = false;
  SetUndelayedDryLine();
}

// The meter's 512 and more dependent steps would otherwise lie between the
// block's start and its rows. The PRE column without a plug-in changes
// nothing in place (its alignment lines then delay nothing), the rows only
// read their input, and the sum writes elsewhere: the signal stays as the
// input gain left it until SumRows.
void CTrellion::MeterInput(const FilterProcessRecord& working)
{
  m_inputMeterDeferred = false;
  if (!m_levelMetersOn || m_inputMeter == nullptr)
    return;
  if (ColumnPluginCells(Grid::kPreColumn) != 0)
  {
    CopyDeferredInput();
    m_inputMeter->Process(working);
    return;
  }
  m_inputMeterRecord = working;
  m_inputMeterDeferred = true;
}

// Rows run in order (or none): the deferred meter runs now, on the same
// samples it would have seen before them.
void CTrellion::FinishInputMeter()
{
  if (!m_inputMeterDeferred)
    return;
  m_inputMeterDeferred = false;
  m_inputMeter->Process(m_inputMeterRecord);
}

void CTrellion::RunInputMeterTask()
{
  CopyDeferredInput();
  if (m_meterInTask)
    m_inputMeter->Process(m_inputMeterRecord);
  if (m_besideRowsInTask)
    WorkBesideRows();
}

// What only the steps after the rows read, and the rows of a parallel run
// leave alone: the sum they are added into (rows in order add into it as
// they end, so they prepare it first), a dry line left for later and the
// history of the line that stands in for silent rows.
void CTrellion::WorkBesideRows()
{
  FinishDryLine();
  PrepareRowSum(m_rowContext.rowsLatency);
  WriteSkippedRowsLine();
}

// Whenever a row sounds (or a solo waits) the line that stands in for
// silent rows keeps the history of the rows' input, which the rows only
// read: written beside them, it leaves the caller's way after the rows.
void CTrellion::WriteSkippedRowsLine()
{
  bool anySounds = m_anySolo;
  for (int row = 0; row < m_shape.GetRowsCount() && !anySounds; ++row)
    anySounds = m_rowActive[row];
  if (!anySounds)
    return;
  m_latencyDelays[kSkippedRowsDelay].Write(m_rowContext.block.inputs, m_rowContext.block.samplesCount);
  m_skippedRowsWritten = true;
}

// A disabled task still passes through the run: as a root it would have the
// run wake a helper for nothing, so it waits for row 0 instead.
void CTrellion::PlaceInputMeterTask(bool inGraph)
{
  m_workerPool->SetTaskEnabled(m_inputMeterTask, inGraph);
  if (!inGraph)
    (void)m_workerPool->AddDependency(m_rowCommands[0]->GetTask(), m_inputMeterTask);
}

// Rows that ran on the pool last block most likely do so again: the pool
// threads wake while the block does everything before its rows (taking the
// properties, the copy of the input, the latencies, gains, meters and PRE
// cells), not after it. Helpers woken for a block that then runs its rows in
// order wait a short while and go back to the pool.
void CTrellion::WakeRowHelpersAhead()
{
  if (m_multicoreOn && m_rowsRanParallel)
    m_workerPool->WakeHelpersAhead();
}

// The block's transport, not shifted yet: each later step shifts it back by
// the latency before it.
void CTrellion::StartBlockTransport(const FilterProcessRecord& block)
{
  m_transport.SetSource(block.transport);
  m_transport.SetOffset(0, m_sampleRate);
}

// The PRE and the POST cells share the grid's accumulator, port and scratch.
ChainContext CTrellion::MakeCellChain(int column)
{
  ChainContext chain{m_latencies.GetBuffer(), m_latencies.GetCount(), &m_midiPort, m_sampleRate, &m_cellScratch};
  chain.pluginSlots = ColumnPluginCells(column);
  chain.failedCells = &m_failedCells;
  chain.cellReleases = &m_cellReleases;
  chain.refreshLatencies = m_blockTakesGrid;
  return chain;
}

void CTrellion::ProcessPreCells(const FilterProcessRecord& block, FilterProcessRecord& working)
{
  ProcessChain(MakeCellChain(Grid::kPreColumn), m_cells, 0, m_shape.GetRowsCount(), ChainIndexMap{Grid::PreCell(0), 1},
               working, block.midiInput);
}

void CTrellion::AlignPreOutput(FilterProcessRecord& working, int preLatency)
{
  AlignChannels(m_latencyDelays[kPreAlignmentDelay], preLatency, working.inputs, working.outputs, working.samplesCount);
  if (m_shape.HasPreAndPost())
    working.inputs = working.outputs;
}

// The sum starts silent, and the line that stands in for the rows when none
// sounds is as late as they are. Only the rows in order and the steps after
// the rows read them: ProcessRows prepares them as late as the rows' way
// lets it.
void CTrellion::PrepareRowSum(int rowsLatency)
{
  m_latencyDelays[kSkippedRowsDelay].SetDelay(rowsLatency);
  DSP::SetStreamsSilent(m_rowSum);
}

CTrellion::SRowsSum CTrellion::ProcessRowsIntoSum(const FilterProcessRecord& block, FilterProcessRecord& working,
                                                  int preLatency, int& rowsLatency)
{
  SRowsSum sum;
  if (!m_shape.HasRows())
  {
    PrepareRowSum(rowsLatency);
    return sum;
  }
  m_rowSumStarted = false;
  ProcessRows(block, working, preLatency, rowsLatency);
  int passed = 0;
  for (int row = 0; row < m_shape.GetRowsCount(); ++row)
    if (m_rowActive[row])
    {
      ++sum.added;
      if (m_rowCommands[row]->PassedInput())
        ++passed;
    }
  // Rows that all passed the PRE output unchanged average (or, one alone,
  // sum) to that output: no sum to make.
  sum.toAdd = !m_rowSumStarted && (passed != sum.added || (!m_sumAverage && sum.added > 1));
  sum.isInput = sum.added > 0 && passed == sum.added && (m_sumAverage || sum.added == 1);
  return sum;
}

void CTrellion::SumRows(FilterProcessRecord& working, const SRowsSum& rows)
{
  const int samplesCount = working.samplesCount;
  DSP::CLatencyDelay& skipped = m_latencyDelays[kSkippedRowsDelay];
  const bool writtenBesideRows = m_skippedRowsWritten;
  m_skippedRowsWritten = false;
  if (rows.added > 0 || m_anySolo)
  {
    if (!writtenBesideRows)
      skipped.Write(working.outputs, samplesCount);
    if (rows.isInput)
    {
      working.inputs = working.outputs;
      return;
    }
    const bool average = m_sumAverage && rows.added >= 2;
    const float gain = average ? 1.0f / static_cast<float>(rows.added) : 1.0f;
    if (rows.toAdd && AverageRowsIntoOutput(working, gain))
    {
      working.inputs = working.outputs;
      return;
    }
    if (rows.toAdd)
      AddRowsIntoSum(samplesCount);
    if (average)
      DSP::ApplyGainToStreams(m_rowSum, samplesCount, gain);
    working.inputs = &m_rowSum;
    return;
  }
  // No row sounds: the PRE output passes, as late as the rows would be.
  skipped.Process(working.inputs, working.outputs, samplesCount);
  working.inputs = working.outputs;
}

void CTrellion::CollectRowOutputs(const DSP::IConstAudioStreams** outputs, int& count) const
{
  count = 0;
  for (int row = 0; row < m_shape.GetRowsCount(); ++row)
    if (m_rowActive[row])
      outputs[count++] = &m_rowCommands[row]->GetOutput();
}

void CTrellion::AddRowsIntoSum(int samplesCount)
{
  const DSP::IConstAudioStreams* outputs[Grid::kRows] = {};
  int count = 0;
  CollectRowOutputs(outputs, count);
  PluginsFilters::AddRowsIntoSum(outputs, count, m_rowSum, samplesCount);
}

// Where the sum would only be scaled by its average and copied to the
// host's output (no POST plug-in, an output gain at rest at unity, in
// place), the rows go there at once, over the PRE output: its last readers
// (the rows, a deferred input meter and the skipped rows' line) are through
// by SumRows.
bool CTrellion::AverageRowsIntoOutput(const FilterProcessRecord& working, float gain)
{
  if (!ProcessesInPlace() || ColumnPluginCells(Grid::kPostColumn) != 0 || m_blockVariations != nullptr ||
      working.outputs == nullptr)
    return false;
  if (m_outputGain != nullptr && m_outputGain->GetLinearGain() != 1.0f)
    return false;
  const DSP::IConstAudioStreams* outputs[Grid::kRows] = {};
  int count = 0;
  CollectRowOutputs(outputs, count);
  return PluginsFilters::AverageRowsIntoOutput(outputs, count, m_rowSum.GetCount(), *working.outputs,
                                               working.samplesCount, gain);
}

// The POST cells see the transport as late as the PRE cells and the rows
// made the signal.
void CTrellion::ProcessPostCells(const FilterProcessRecord& block, FilterProcessRecord& working, int latencyBefore)
{
  working.outputs = ProcessesInPlace() ? block.outputs : &m_internalBuffer;
  if (latencyBefore != 0 && block.transport != nullptr)
  {
    m_transport.SetOffset(-static_cast<int64_t>(latencyBefore), m_sampleRate);
    working.transport = &m_transport;
  }
  ProcessChain(MakeCellChain(Grid::kPostColumn), m_cells, 0, m_shape.GetRowsCount(),
               ChainIndexMap{Grid::PostCell(0), 1}, working, block.midiInput);
}

// Writes the host's output, also from the internal buffer.
void CTrellion::ProcessOutputGain(const FilterProcessRecord& block, FilterProcessRecord& working)
{
  working.outputs = block.outputs;
  if (m_outputGain != nullptr)
    ProcessGain(m_outputGain.get(), Param::kOutGain, block, working, m_outputsInUse);
  else
    DSP::CopyStreams(*working.inputs, *block.outputs, block.samplesCount);
  working.inputs = working.outputs;
}

void CTrellion::MixDry(DSP::IAudioStreams& output, int samplesCount)
{
  if (m_mix == 1.0f && m_mixIncrement == 0.0f)
    return;
  DSP::CrossFadeStreams(m_dryBuffer, output, output, samplesCount, m_mix, GetProcessingChannels(), m_mixIncrement);
}

void CTrellion::AlignPostOutput(const FilterProcessRecord& block, int postLatency)
{
  AlignChannels(m_latencyDelays[kPostAlignmentDelay], postLatency, block.outputs, block.outputs, block.samplesCount);
}

void CTrellion::SendMIDI(const FilterProcessRecord& block)
{
  if (block.midiOutput != nullptr)
    (void)m_midiRouter.ReadNodeEvents(block.midiOutput, 0);
  if (block.midiQueue != nullptr)
    (void)m_midiRouter.ReadNodeEvents(block.midiQueue, Grid::kLastMIDIPort);
  m_midiRouter.ClearNodes();
}

// The recorder of the standalone gets the output with the transport as late
// as the output is.
void CTrellion::FeedOutputDataSource(const FilterProcessRecord& block)
{
  IFilter* source = GetOutputDataSource();
  if (source == nullptr)
    return;
  const int productLatency = GetLatency();
  SetOutputDataSourceLatency(productLatency);
  m_transport.SetOffset(-static_cast<int64_t>(productLatency), m_sampleRate);
  FilterProcessRecord recorded = block;
  recorded.inputs = block.outputs;
  recorded.variations = nullptr;
  recorded.transport = block.transport != nullptr ? &m_transport : nullptr;
  source->Process(recorded);
}

void CTrellion::MeterOutput(const FilterProcessRecord& block)
{
  if (!m_levelMetersOn || m_outputMeter == nullptr)
    return;
  FilterProcessRecord metered = block;
  metered.inputs = block.outputs;
  metered.variations = nullptr;
  m_outputMeter->Process(metered);
}

void CTrellion::SyncIdleRowGains(const FilterProcessRecord& block, int firstIdleRow)
{
  const IConstFilterProperties& end = block.variations->GetEndProperties();
  for (int row = 0; row < Grid::kRows; ++row)
  {
    if (m_rowActive[row] && row < firstIdleRow)
      continue;
    m_gainWindow.GiveProperties(m_rowPreGains[row].get(), end, Param::kPreGain + row);
    m_gainWindow.GiveProperties(m_rowPostGains[row].get(), end, Param::kPostGain + row);
  }
}

// ---------------------------------------------------------------------------
// Rows

void CTrellion::ProcessRows(const FilterProcessRecord& block, FilterProcessRecord& working, int preLatency,
                            int& rowsLatency)
{
  RowContext& context = m_rowContext;
  context.block = block;
  context.block.variations = m_blockVariations;
  context.block.outputs = nullptr;
  context.block.midiOutput = nullptr;
  context.block.midiQueue = nullptr;
  if (preLatency != 0 && block.transport != nullptr)
  {
    m_transport.SetOffset(-static_cast<int64_t>(preLatency), m_sampleRate);
    context.block.transport = &m_transport;
  }
  context.rowsLatency = rowsLatency;
  context.channelsCount = GetWorkingChannels();
  context.processingChannelsCount = GetProcessingChannels();
  context.alignAfterRows = m_blockTakesGrid;

  // Only a parallel run needs the graph.
  if (m_multicoreOn)
    KeepRowGraph();
  for (int row = 0; row < Grid::kRows; ++row)
    m_rowCommands[row]->SetContext(row < m_shape.GetRowsCount() ? &context : nullptr);
  // Without a worker thread (one logical processor) a parallel run would
  // only add the scheduler's cost: the rows run in order here, which gives
  // the same result.
  m_rowsRanParallel = m_multicoreOn && m_rowsWithPlugins - m_feedingRows >= 2 && m_poolHasThreads;
  // Rows in order read the copy, as every later step does.
  if (!m_rowsRanParallel)
    CopyDeferredInput();
  context.block.inputs = m_inputCopyDeferred ? m_deferredInputCopy.inputs : working.outputs;
  if (m_rowsRanParallel)
  {
    // The graph's task beside the rows copies the input and meters it now,
    // and does the work beside the rows; without it the caller does that
    // work after them.
    m_meterInTask = m_inputMeterDeferred;
    m_besideRowsInTask = m_inputMeterDeferred || m_inputCopyDeferred;
    m_inputMeterDeferred = false;
    // Without a table no cell reads or writes a node.
    const bool routed = m_midiRouter.GetRoutingTable() != nullptr;
    if (routed)
      m_midiRouter.EnableLocks(true);
    (void)m_workerPool->Run();
    if (routed)
      m_midiRouter.EnableLocks(false);
    if (!m_besideRowsInTask)
      WorkBesideRows();
    ++m_parallelRuns;
  }
  else
  {
    PrepareRowSum(rowsLatency);
    for (int row = 0; row < m_shape.GetRowsCount(); ++row)
    {
      m_rowCommands[row]->Execute();
      if (!context.alignAfterRows)
        AddRowInOrder(row, block.samplesCount);
    }
  }
  if (context.alignAfterRows)
  {
    FinishRowsAlignment(block.samplesCount);
    rowsLatency = context.rowsLatency;
  }
  for (CProcessRowCommand* command : m_rowCommands)
    command->SetContext(nullptr);
}

void CTrellion::FinishRowsAlignment(int samplesCount)
{
  int rowsLatency = 0;
  for (int row = 0; row < m_shape.GetRowsCount(); ++row)
    rowsLatency = std::max(rowsLatency, SumCellLatencies(RowPluginCells(row)));
  m_rowContext.rowsLatency = rowsLatency;
  for (int row = 0; row < m_shape.GetRowsCount(); ++row)
    m_rowCommands[row]->FinishAlignment(m_rowContext);
  if (!m_rowsRanParallel)
    for (int row = 0; row < m_shape.GetRowsCount(); ++row)
      AddRowInOrder(row, samplesCount);
}

void CTrellion::AddRowInOrder(int row, int samplesCount)
{
  if (!m_rowActive[row])
    return;
  if (!m_rowSumStarted)
  {
    if (m_rowCommands[row]->PassedInput())
      return;
    for (int earlier = 0; earlier < row; ++earlier)
      if (m_rowActive[earlier])
        DSP::AddStreams(m_rowCommands[earlier]->GetOutput(), m_rowSum, samplesCount);
    m_rowSumStarted = true;
  }
  DSP::AddStreams(m_rowCommands[row]->GetOutput(), m_rowSum, samplesCount);
}

int CTrellion::GetRowPredecessorsCount(int row) const
{
  if (row < 0 || row >= Grid::kRows || m_rowCommands[row] == nullptr || m_rowCommands[row]->GetTask() == nullptr)
    return 0;
  return m_rowCommands[row]->GetTask()->GetPredecessorCount();
}

CTrellion::SRowGraphKey CTrellion::MakeRowGraphKey() const
{
  SRowGraphKey key;
  key.pluginCells = m_pluginCells;
  key.routingTables = m_routingTablesTaken;
  for (int row = 0; row < Grid::kRows; ++row)
    if (m_rowActive[row])
      key.activeRows |= static_cast<std::uint8_t>(1u << row);
  key.rows = static_cast<std::uint8_t>(m_shape.GetRowsCount());
  key.gridColumns = static_cast<std::uint8_t>(m_shape.GetGridColumnsCount());
  key.meterInGraph = m_inputMeterDeferred || m_inputCopyDeferred;
  return key;
}

// The edges, the tasks enabled and the rows counted depend on nothing but
// the key: the table (whose connections never change once taken), the rows
// and grid columns in use, which rows sound and which cells hold a
// plug-in, and whether the input meter waits for the rows.
void CTrellion::KeepRowGraph()
{
  const SRowGraphKey key = MakeRowGraphKey();
  if (m_rowGraphKept && key == m_rowGraphKey)
    return;
  BuildRowGraph(key.meterInGraph);
  m_rowGraphKey = key;
  m_rowGraphKept = true;
}

void CTrellion::BuildRowGraph(bool meterInGraph)
{
  m_workerPool->ClearDependencies();
  m_feedingRows = BuildRowDependencies();
  m_rowsWithPlugins = 0;
  for (int row = 0; row < Grid::kRows; ++row)
  {
    const bool used = row < m_shape.GetRowsCount();
    m_workerPool->SetTaskEnabled(m_rowCommands[row]->GetTask(), used);
    if (used && m_rowActive[row] && RowPluginCells(row) != 0)
      ++m_rowsWithPlugins;
  }
  PlaceInputMeterTask(meterInGraph);
}

int CTrellion::BuildRowDependencies()
{
  const MIDI::CMIDIRoutingTable* table = m_midiRouter.GetRoutingTable();
  if (table == nullptr)
    return 0;
  uint64_t inputs[Grid::kRows] = {};
  uint64_t outputs[Grid::kRows] = {};
  // A grid cell in use that holds a plug-in; only such cells read or write
  // the ports.
  auto cellInUse = [this](int cell) {
    const int column = cell / Grid::kRows;
    return cell >= 0 && column >= Grid::kFirstGridColumn &&
           column < Grid::kFirstGridColumn + m_shape.GetGridColumnsCount() && m_cells[cell].HasPlugin();
  };
  for (const MIDI::CMIDIRoutingTable::MIDIConnection& connection : table->GetConnections())
  {
    if (connection.sourceType == 0 && connection.destinationType == 1 && connection.sourceIndex >= 0 &&
        connection.sourceIndex < Grid::kMIDIPorts && cellInUse(connection.destinationIndex))
      inputs[connection.destinationIndex % Grid::kRows] |= uint64_t{1} << connection.sourceIndex;
    else if (connection.sourceType == 1 && connection.destinationType == 0 && connection.destinationIndex >= 0 &&
             connection.destinationIndex < Grid::kMIDIPorts && cellInUse(connection.sourceIndex))
      outputs[connection.sourceIndex % Grid::kRows] |= uint64_t{1} << connection.destinationIndex;
  }
  // Port 0 is the block's own input and output: it orders nothing.
  constexpr uint64_t kSharedPorts = ~uint64_t{1};
  int feeding = 0;
  for (int first = 0; first < Grid::kRows - 1; ++first)
  {
    if (!m_rowActive[first])
      continue;
    bool feeds = false;
    for (int later = first + 1; later < Grid::kRows; ++later)
    {
      if (!m_rowActive[later])
        continue;
      const uint64_t shared = ((inputs[later] & outputs[first]) | (outputs[later] & inputs[first])) & kSharedPorts;
      if (shared != 0 &&
          m_workerPool->AddDependency(m_rowCommands[first]->GetTask(), m_rowCommands[later]->GetTask()))
        feeds = true;
    }
    if (feeds)
      ++feeding;
  }
  return feeding;
}

} // namespace PluginsFilters
