/*
 * Builds, copies and tears down the chain grid, hands it its properties, and answers what the host
 * asks of it apart from the audio: tail, meter values, output strings, and whether it generates
 * sound or takes MIDI. Both constructors make the row tasks through CreateRows and the macros
 * through CreateHostMacros; the destructor ends the tasks first, because rows work on the cells it
 * then empties. SetProperties feeds the gains before ApplyProperties takes the whole set. The
 * queries read cells and meters without a lock, so they count on the plug-in internals serialising
 * them with the blocks.
 */
#include "Products/Trellion/CTrellion.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/Filters/Utility/CGain.h"
#include "Korva/Audio/DSP/Filters/Analysis/CPeakMeter.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/PluginHost/Macros/CHostMacroParamsFilter.h"
#include "Korva/System/Threads/CWorkerTasksScheduler.h"
#include "Korva/System/Threads/CWorkerThreadsPool.h"
#include "Korva/System/Threads/RealtimeScope.h"
#include "Products/Trellion/TrellionParameters.h"

#include <algorithm>

namespace PluginsFilters {

using namespace Korva::Audio;
using Korva::System::CWorkerThreadsPool;
using Korva::System::CWorkerTasksScheduler;

namespace {

// Shown for a declared channel that the host has not connected.
constexpr double kMeterFloor = -60.0;

} // namespace

// Two meter values per declared channel and one more: stereo in and out makes 2 * 2 + 2 * 2 + 1 =
// 9. UpdateOutputParams writes the first eight and leaves the ninth alone.
CTrellion::CTrellion(int inputsCount, int outputsCount)
    : m_inputsCount(inputsCount), m_outputsCount(outputsCount), m_meterOutputsCount(2 * inputsCount + 2 * outputsCount + 1),
      m_midiRouter(Grid::kMIDIPorts, MIDI::CMIDIRouter::ENodeLocks::kPerNode, 0), m_midiPort(&m_midiRouter, 0),
      m_meterValues(m_meterOutputsCount)
{
  for (DSP::CLatencyDelay& delay : m_latencyDelays)
    delay.SetCount(1);
  SetInputParamsInfo(TrellionDeclarations::GetInputParamsTable());
  TrellionDeclarations::AttachInputParamsMetadata(m_inputParams);
  TrellionDeclarations::DeclareCustomProperties(m_inputCustomProperties);
  TrellionDeclarations::DeclareMeterOutputs(m_privateOutputParams, m_inputsCount, m_outputsCount);
  // Sized from this filter's declarations, so it has to follow them. No value waits yet, and a
  // mark left on would make ApplyCells take an empty one as a change.
  m_pendingProperties.ResizeForFilter(*this);
  m_pendingProperties.ClearAllDirty();
  m_cellReleases.SetFixedCapacity(true);
  CreateRows(&CWorkerThreadsPool::GetDefaultPool());
  CreateHostMacros();
  // Gives the meters their declared defaults to show until UpdateOutputParams first publishes.
  for (int index = 0; index < m_meterOutputsCount; ++index)
    m_meterValues.SetValue(index, m_privateOutputParams.GetItem(index).GetDefault());
}

// IFilter is a virtual base, so this class has to initialise it itself. The reference on the
// routing table stays with the source: the copy starts with none and has nothing of the source's
// to release.
CTrellion::CTrellion(const CTrellion& source)
    : IFilter(), CBaseCoreDSPFilter(source), m_inputsCount(source.m_inputsCount), m_outputsCount(source.m_outputsCount),
      m_meterOutputsCount(source.m_meterOutputsCount), m_shape(source.m_shape), m_sumAverage(source.m_sumAverage),
      m_anySolo(source.m_anySolo), m_mixIncrement(source.m_mixIncrement), m_mix(source.m_mix),
      m_levelMetersOn(source.m_levelMetersOn), m_midiRouter(Grid::kMIDIPorts, MIDI::CMIDIRouter::ENodeLocks::kPerNode, 0),
      m_midiPort(&m_midiRouter, 0), m_meterValues(source.m_meterValues)
{
  m_forceGenerator = source.m_forceGenerator;
  for (int index = 0; index < kDelaysCount; ++index)
    m_latencyDelays[index] = source.m_latencyDelays[index];
  m_pendingProperties.ResizeForFilter(*this);
  m_pendingProperties.ClearAllDirty();
  m_cellReleases.SetFixedCapacity(true);
  // The copy runs on the default pool even when UseWorkerPool gave the source another one.
  CreateRows(&CWorkerThreadsPool::GetDefaultPool());
  CreateHostMacros();
}

CTrellion::~CTrellion()
{
  // The tasks own the row commands; no row runs after this.
  m_workerPool.reset();
  if (m_routingValue != nullptr)
    m_routingValue->Release();
  // Reset hands over the reference the cell held, which is released right here: no block runs any
  // more, so the release ring is not needed.
  for (int slot = Grid::kSlots - 1; slot >= 0; --slot)
    if (DSP::CustomPropertyItem* value = m_cells[slot].Reset())
      value->Release();
  m_pendingProperties.ReleaseReferences();
  ReleaseHostMacros();
}

void CTrellion::CreateRows(CWorkerThreadsPool* pool)
{
  m_workerPool = std::make_unique<CWorkerTasksScheduler>(pool);
  // The kept graph describes tasks of the previous scheduler; the next block has to build it anew.
  m_rowGraphKept = false;
  m_poolHasThreads = pool != nullptr && pool->GetMaxThreadCount() > 0;
  for (int row = 0; row < Grid::kRows; ++row)
  {
    auto* command = new CProcessRowCommand(this, row);
    m_rowCommands[row] = command;
    // The task owns the command, so the pointer in m_rowCommands is valid only as long as the
    // scheduler. The input meter's command is a member and must not be owned by its task.
    command->SetTask(m_workerPool->AddTask(command, /*owned=*/true));
  }
  // After the rows: the first threads of a run take rows, and a thread with
  // no row left (or the first one done) meters.
  m_inputMeterTask = m_workerPool->AddTask(&m_inputMeterCommand, /*owned=*/false);
  // A few microseconds beside rows that may take hundreds.
  m_workerPool->SetTaskLight(m_inputMeterTask, true);
  // A row feeds at most every later row, and row 0 also holds the input
  // meter back when it runs elsewhere (PlaceInputMeterTask).
  m_workerPool->ReserveDependencies(Grid::kRows);
  // A pool changed after initialisation gets new commands without buffers, which would otherwise
  // be missing in the next block. They are sized for at least 256 samples, even when the largest
  // block is 64.
  if (m_sampleRate != 0.0)
    for (CProcessRowCommand* command : m_rowCommands)
      command->Prepare(GetWorkingChannels(), std::max(m_maxBlockSize, 256), 2);
}

void CTrellion::UseWorkerPool(CWorkerThreadsPool* pool)
{
  KORVA_ASSERT_NOT_REALTIME("CTrellion::UseWorkerPool");
  // Ends the old tasks before CreateRows overwrites the pointers to their commands.
  m_workerPool.reset();
  CreateRows(pool != nullptr ? pool : &CWorkerThreadsPool::GetDefaultPool());
}

void CTrellion::ReleaseRetiredValues()
{
  KORVA_ASSERT_NOT_REALTIME("CTrellion::ReleaseRetiredValues");
  // Empties the ring only; values waiting in m_heldBack are not in it yet.
  m_retired.Flush();
}

const DSP::IConstFilterProductInfo& CTrellion::GetProductInfo() const
{
  static const DSP::CFilterProductInfo info("Vantrel Audio", "Vantrel's Trellion", "2.79", "(c) Vantrel Audio", "", 13);
  return info;
}

const DSP::IProcessInfo& CTrellion::GetProcessInfo() const
{
  static const DSP::CProcessInfo info = [] {
    const DSP::CIOConfiguration configurations[] = {
        {1, 1, "Mono"},     {2, 2, "Stereo"},   {3, 3, "Surround"}, {4, 4, "Surround"},     {5, 5, "Surround"},
        {6, 6, "Surround"}, {7, 7, "Surround"}, {8, 8, "Surround"}, {1, 2, "Mono > Stereo"}};
    // The 9 is the length of the table above and has to change with it.
    return DSP::CProcessInfo(9, configurations, 1);
  }();
  return info;
}

void CTrellion::SetProperties(const DSP::IConstFilterProperties& properties)
{
  for (int row = 0; row < Grid::kRows; ++row)
  {
    // Row 3 reads parameter kPreGain + 3, so the rows' gain parameters must stay consecutive and
    // in row order.
    m_gainWindow.GiveProperties(m_rowPreGains[row].get(), properties, Param::kPreGain + row);
    m_gainWindow.GiveProperties(m_rowPostGains[row].get(), properties, Param::kPostGain + row);
  }
  m_gainWindow.GiveProperties(m_inputGain.get(), properties, Param::kInGain);
  m_gainWindow.GiveProperties(m_outputGain.get(), properties, Param::kOutGain);
  ApplyProperties(properties);
}

int CTrellion::GetMeterTailSize() const
{
  return m_levelMetersOn && m_outputMeter != nullptr ? m_outputMeter->GetTailSize() : 0;
}

// Cells in series add their tails, while rows side by side count only with the longest. With 100
// in PRE, rows of 300 and 500, and 50 in POST, the result is 100 + 500 + 50 = 650, plus the
// meter's tail.
int CTrellion::GetTailSize() const
{
  // Cells without a plug-in have no tail.
  if (!AnyCellPlugin())
    return GetMeterTailSize();
  const int rows = m_shape.GetRowsCount();
  int tail = 0;
  // One negative tail makes the sum -1, and later additions leave it there.
  auto add = [&tail](int cellTail) {
    if (cellTail < 0 || tail < 0)
      tail = -1;
    else
      tail += cellTail;
  };
  for (int row = 0; row < rows; ++row)
    add(m_cells[Grid::PreCell(row)].GetTailSize());
  int longestRow = 0;
  for (int row = 0; row < rows && tail >= 0; ++row)
  {
    int rowTail = 0;
    for (const int cell : m_shape.GetRowCells(Grid::CRow(row)))
    {
      const int cellTail = m_cells[cell].GetTailSize();
      if (cellTail < 0)
        return -1;
      rowTail += cellTail;
    }
    longestRow = std::max(longestRow, rowTail);
  }
  add(longestRow);
  for (int row = 0; row < rows; ++row)
    add(m_cells[Grid::PostCell(row)].GetTailSize());
  // Tested before the meter's tail is added, which would turn -1 into an ordinary length.
  if (tail < 0)
    return -1;
  return tail + GetMeterTailSize();
}

void CTrellion::SetSuspended(bool suspended)
{
  // The two flags are opposites, so differing means nothing to do: suspending (true) while not
  // running (false) returns here, and a processor is not started or stopped twice.
  if (suspended != m_running)
    return;
  m_steadyPass = false;
  for (int cell = 0; cell < Grid::kCells; ++cell)
  {
    Plugin::IAudioProcessor* processor = m_cells[cell].GetProcessor();
    if (processor == nullptr)
      continue;
    if (suspended)
      processor->Stop();
    else
      processor->Start();
  }
  m_running = !suspended;
}

bool CTrellion::UpdateOutputParams()
{
  if (m_inputMeter != nullptr && m_outputMeter != nullptr)
  {
    // The meter keeps kOutputsPerChannel values per channel, of which the first two are published.
    // Channels from connected up get the floor and are not read from the meter: with 8 declared
    // and 2 in use, channels 2 to 7.
    auto publish = [this](CPeakMeter& meter, int first, int connected, int declared) {
      meter.UpdateOutputParams();
      const Korva::Containers::IConstValueVector<double>& values = meter.GetOutputParamsValues();
      for (int channel = 0; channel < declared; ++channel)
      {
        const bool shown = channel < connected;
        m_meterValues.SetValue(first + 2 * channel,
                               shown ? values.GetValue(CPeakMeter::kOutputsPerChannel * channel) : kMeterFloor);
        m_meterValues.SetValue(first + 2 * channel + 1,
                               shown ? values.GetValue(CPeakMeter::kOutputsPerChannel * channel + 1) : kMeterFloor);
      }
    };
    publish(*m_inputMeter, 0, m_inputsInUse, m_inputsCount);
    // The offset uses the declared inputs, not those in use, so an output's index stays the same
    // whatever the host connects.
    publish(*m_outputMeter, 2 * m_inputsCount, m_outputsInUse, m_outputsCount);
  }
  if (m_hostMacros != nullptr)
    (void)m_hostMacros->UpdateOutputParams();
  // Serialised with the blocks, as the cells' changes are.
  m_hostedDrops.Collect();
  return true;
}

bool CTrellion::UpdateOutputData()
{
  IFilter* source = GetOutputDataSource();
  return source != nullptr && source->UpdateOutputData();
}

// This and the next two getters choose their source the same way, so descriptions, values and
// dirty flags belong together; a change to one needs the same in the others.
const CTrellion::Infos<Korva::DataModel::Objects::IConstStringInfo>& CTrellion::GetOutputStringsInfo() const
{
  IFilter* source = GetOutputDataSource();
  return source != nullptr ? source->GetOutputStringsInfo() : CBaseCoreDSPFilter::GetOutputStringsInfo();
}

const Korva::Containers::IConstValueVector<const char*>& CTrellion::GetOutputStringsValues() const
{
  IFilter* source = GetOutputDataSource();
  return source != nullptr ? source->GetOutputStringsValues() : CBaseCoreDSPFilter::GetOutputStringsValues();
}

const CTrellion::DirtyFlags& CTrellion::GetOutputStringsDirtyFlags() const
{
  IFilter* source = GetOutputDataSource();
  return source != nullptr ? source->GetOutputStringsDirtyFlags() : CBaseCoreDSPFilter::GetOutputStringsDirtyFlags();
}

// Looks at every grid cell, also those outside the rows and columns in use, so the answer can
// change whenever a cell does.
bool CTrellion::IsGenerator() const
{
  if (m_forceGenerator)
    return true;
  for (int cell = 0; cell < Grid::kCells; ++cell)
    if (m_cells[cell].IsInstrumentOrGenerator())
      return true;
  return false;
}

// Any plug-in is enough, whether or not it uses MIDI itself.
bool CTrellion::AcceptsMIDIInput() const
{
  for (int cell = 0; cell < Grid::kCells; ++cell)
    if (m_cells[cell].HasPlugin())
      return true;
  return false;
}

} // namespace PluginsFilters
