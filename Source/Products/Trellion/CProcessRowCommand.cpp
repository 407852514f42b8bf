#include "Products/Trellion/CProcessRowCommand.h"

#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/Audio/DSP/Filters/Utility/CGain.h"
#include "Korva/Audio/MIDI/BlockEventCapacity.h"
#include "Korva/System/Threads/RealtimeScope.h"
#include "Products/Trellion/CTrellion.h"
#include "Products/Trellion/CellChain.h"
#include "Products/Trellion/SizeBlockStreams.h"

#include <algorithm>
#include <utility>

namespace PluginsFilters {

using namespace Korva::Audio;
using DSP::FilterProcessRecord;

CProcessRowCommand::CProcessRowCommand(CTrellion* owner, int row)
    : m_row(row), m_owner(owner), m_midiPort(&owner->m_midiRouter, 0)
{
  m_releasedInput.SetFixedCapacity(true);
  m_cellReleases.SetFixedCapacity(true);
}

void CProcessRowCommand::Prepare(int channelsCount, int blockSize, int variationsReserve)
{
  KORVA_ASSERT_NOT_REALTIME("CProcessRowCommand::Prepare");
  for (DSP::CDynamicAudioStreams* streams : {&m_output, &m_scratch})
  {
    streams->SetSize(channelsCount);
    for (int channel = 0; channel < channelsCount; ++channel)
      streams->GetItem(channel).SetSize(blockSize);
  }
  m_latencies.SetSizeAndFill(channelsCount, 0);
  m_gainWindow.Reserve(variationsReserve);
  m_midiPort.Reserve(MIDI::BlockEventCapacity(blockSize));
  // The releases and the block's own events share a block input's room
  // (hundreds of events): what a row left held beyond it is dropped and
  // counted, as any block's excess is, rather than every row of every
  // instance keeping room for all 2,064 notes and pedals a grid could hold.
  m_releasedInput.Reserve(MIDI::BlockEventCapacity(blockSize));
  m_cellReleases.Reserve(MIDI::BlockEventCapacity(blockSize));
}

const Korva::Containers::IConstVector<MIDI::IConstMIDIEvent>*
CProcessRowCommand::TakeCellsMIDIInput(const Korva::Containers::IConstVector<MIDI::IConstMIDIEvent>* blockInput)
{
  // At time 0, before the block's own events, which stay in order.
  const bool silenced = m_silenced.exchange(false, std::memory_order_relaxed);
  return m_cellsHeld.Follow(blockInput, silenced, &m_releasedInput);
}

void CProcessRowCommand::AlignDelay(const RowContext& context)
{
  DSP::CLatencyDelay& delay = GetDelay();
  delay.SetDelay(context.rowsLatency);
  // Without a row latency no cell of any row has one: every channel is
  // undelayed.
  if (context.rowsLatency == 0)
    return;
  const CGridShape::CRowCells cells = m_owner->m_shape.GetRowCells(Grid::CRow(m_row));
  for (int channel = 0; channel < context.channelsCount; ++channel)
  {
    int latency = 0;
    for (const int cell : cells)
      latency += m_owner->m_cells[cell].GetChannelLatency(channel);
    delay.SetChannelDelay(channel, context.rowsLatency - latency);
  }
}

DSP::CLatencyDelay& CProcessRowCommand::GetDelay() const
{
  return m_owner->m_latencyDelays[CTrellion::kRowDelays + m_row];
}

const DSP::IConstAudioStreams& CProcessRowCommand::GetOutput() const
{
  return m_passedInput != nullptr ? *m_passedInput : m_output;
}

// A row with nothing to do: no plug-in in its cells, gains at unity that do
// not move in the block, no phase flip and no delay. Its output would be a
// copy of its input, so it makes none and the grid sums the input instead;
// an empty grid then costs little more than its copy of the block.
bool CProcessRowCommand::PassesUnchanged(const RowContext& context, bool withDelay)
{
  if (m_owner->m_rowFlipPhase[m_row])
    return false;
  if (m_owner->RowPluginCells(m_row) != 0)
    return false;
  const std::pair<const DSP::Filters::CGain*, int> gains[] = {
      {m_owner->m_rowPreGains[m_row].get(), Param::kPreGain + m_row},
      {m_owner->m_rowPostGains[m_row].get(), Param::kPostGain + m_row}};
  for (const auto& [gain, parameter] : gains)
    if ((gain != nullptr && gain->GetLinearGain() != 1.0f) ||
        m_gainWindow.Narrow(context.block.variations, parameter) != nullptr)
      return false;
  return !withDelay || GetDelay().PassesUndelayed();
}

void CProcessRowCommand::ApplyGain(const RowContext& context, DSP::Filters::CGain* gain, int parameter,
                                   DSP::IAudioStreams* input)
{
  const int n = context.block.samplesCount;
  FilterProcessRecord record = context.block;
  record.inputs = input;
  record.outputs = &m_output;
  record.variations = m_gainWindow.Narrow(context.block.variations, parameter);
  // A gain at unity that does not move in the block copies every channel
  // of its input: the row copies them itself, without the filter's round of
  // calls (what it would then copy again is the same samples).
  if (gain != nullptr && record.variations == nullptr && gain->GetLinearGain() == 1.0f)
  {
    DSP::CopyStreams(*input, m_output, n);
    return;
  }
  int first = 0;
  if (gain != nullptr)
  {
    gain->Process(record);
    first = gain->GetCurrentIOConfiguration().GetOutputsInfo().GetCount();
  }
  const int last = std::min(context.channelsCount, input->GetCount());
  for (int channel = first; channel < last; ++channel)
    DSP::CopyStream(*input->GetAt(channel), *m_output.GetAt(channel), n);
}

void CProcessRowCommand::Execute()
{
  const RowContext* context = m_context;
  if (context == nullptr || m_row < 0)
    return;
  const int n = context->block.samplesCount;
  m_passedInput = nullptr;
  m_passesUnlessDelayed = false;
  const bool alignsNow = !context->alignAfterRows;
  if (alignsNow)
    AlignDelay(*context);
  DSP::CLatencyDelay& delay = GetDelay();
  if (!m_owner->m_rowActive[m_row])
  {
    // Keeps the line's history current for when the row comes back.
    if (alignsNow)
      delay.Write(context->block.inputs, n);
    return;
  }
  if (context->block.inputs != nullptr && PassesUnchanged(*context, alignsNow))
  {
    if (alignsNow)
      m_passedInput = context->block.inputs;
    else
      m_passesUnlessDelayed = true;
    return;
  }
  ProcessBeforeAlignment(*context);
  // Lines that delay nothing would only be cleared in place, which
  // PassesUndelayed does.
  if (alignsNow && !delay.PassesUndelayed())
    delay.Process(&m_output, &m_output, n);
}

void CProcessRowCommand::FinishAlignment(const RowContext& context)
{
  if (m_row < 0)
    return;
  const int n = context.block.samplesCount;
  AlignDelay(context);
  DSP::CLatencyDelay& delay = GetDelay();
  if (!m_owner->m_rowActive[m_row])
  {
    delay.Write(context.block.inputs, n);
    return;
  }
  if (m_passesUnlessDelayed)
  {
    m_passesUnlessDelayed = false;
    if (delay.PassesUndelayed())
    {
      m_passedInput = context.block.inputs;
      return;
    }
    SizeBlockStreams(m_output, n);
    DSP::CopyStreams(*context.block.inputs, m_output, n);
  }
  if (!delay.PassesUndelayed())
    delay.Process(&m_output, &m_output, n);
}

void CProcessRowCommand::ProcessBeforeAlignment(const RowContext& context)
{
  const int n = context.block.samplesCount;
  SizeBlockStreams(m_output, n);
  SizeBlockStreams(m_scratch, n);

  ApplyGain(context, m_owner->m_rowPreGains[m_row].get(), Param::kPreGain + m_row, context.block.inputs);

  FilterProcessRecord cells = context.block;
  cells.inputs = &m_output;
  cells.outputs = &m_output;
  cells.variations = nullptr;
  ChainContext chain{m_latencies.GetBuffer(), m_latencies.GetCount(), &m_midiPort, m_owner->m_sampleRate, &m_scratch};
  chain.pluginSlots = m_owner->RowPluginCells(m_row);
  chain.failedCells = &m_owner->m_failedCells;
  chain.cellReleases = &m_cellReleases;
  chain.refreshLatencies = context.alignAfterRows;
  // Chain position a is grid column a of the row.
  ProcessChain(chain, m_owner->m_cells, Grid::kFirstGridColumn,
               Grid::kFirstGridColumn + m_owner->m_shape.GetGridColumnsCount(), ChainIndexMap{m_row, Grid::kRows},
               cells, TakeCellsMIDIInput(context.block.midiInput));

  // In place, a gain at unity that does not move in the block would copy
  // each stream onto itself: the row stays as the cells left it.
  const DSP::Filters::CGain* post = m_owner->m_rowPostGains[m_row].get();
  if (post != nullptr && (post->GetLinearGain() != 1.0f ||
                          m_gainWindow.Narrow(context.block.variations, Param::kPostGain + m_row) != nullptr))
    ApplyGain(context, m_owner->m_rowPostGains[m_row].get(), Param::kPostGain + m_row, &m_output);

  if (m_owner->m_rowFlipPhase[m_row])
  {
    CStreamsWindow flipped;
    flipped.Show(&m_output, std::min(context.processingChannelsCount, m_output.GetCount()));
    DSP::NegateStreams(flipped, n);
  }
}

} // namespace PluginsFilters
