#pragma once

#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesAdapter.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariationsAdapter.h"
#include "Korva/Audio/DSP/Buffers/CLatencyDelay.h"
#include "Korva/Audio/DSP/FilterBase/CParamsValues.h"
#include "Korva/Audio/DSP/FilterBase/CTransportInfoAdapter.h"
#include "Korva/Audio/MIDI/CMIDIRouter.h"
#include "Korva/Audio/MIDI/CMIDIRouterPort.h"
#include "Korva/Audio/Plugin/MIDI/IDroppedMIDIEvents.h"
#include "Korva/Audio/Plugin/Processing/IProcessingFaultsReport.h"
#include "Korva/Core/Buffers/TDynamicVector.h"
#include "Korva/Core/Events/TCommand.h"
#include "Products/Trellion/CCellSlot.h"
#include "Products/Trellion/CFailedCells.h"
#include "Products/Trellion/CGainWindow.h"
#include "Products/Trellion/CGridShape.h"
#include "Products/Trellion/CHeldBackValues.h"
#include "Products/Trellion/CHostedDroppedMIDI.h"
#include "Products/Trellion/CProcessRowCommand.h"
#include "Products/Trellion/CRetiredValues.h"
#include "Products/Trellion/CTrellionMacroPlaces.h"
#include "Products/Trellion/TrellionLayout.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Korva::Audio::DSP::Filters {
class CGain;
class CPeakMeter;
} // namespace Korva::Audio::DSP::Filters

namespace Korva::Audio::PluginHost {
class CHostMacroParamsFilter;
} // namespace Korva::Audio::PluginHost

namespace Korva::System {
class CWorkerThreadsPool;
class CWorkerTasksScheduler;
class ScheduledWorkerTask;
} // namespace Korva::System

namespace PluginsFilters {

struct ChainContext;

// The product core: the chain grid. One block goes through the input gain,
// the PRE cells in series, up to 8 rows of up to 6 cells (in order on the
// audio thread, or with "Multicore" as a task graph on the realtime worker
// pool), the row sum, the POST cells, the output gain, the dry/wet mix and
// the alignment delays, with level meters and the grid's MIDI outputs on the
// side.
//
// Threads: the plug-in internals serialise every call with the block
// processing (their processing lock). Only the rows (and, beside them, the
// input meter) run elsewhere, while the audio thread runs rows itself and
// then waits for the rest; a row touches only its own state, the meter only
// its own and the signal it reads. Cells change only when a property set is applied: a
// plug-in installed while running is started before its first block, one
// removed is stopped after its last, and its value is released on a thread
// of the background pool, never on the audio thread (while the release ring
// is full, it waits in a fixed room of the grid's, m_heldBack). The entries for other
// threads (UseWorkerPool, ReleaseRetiredValues) assert in debug builds that
// no audio block calls them.
//
// After the first block nothing in DoProcess allocates: buffers are sized at
// initialisation, tasks and their edges at construction.
class CTrellion : public Korva::Audio::DSP::CBaseCoreDSPFilter,
                  public Korva::Audio::Plugin::IDroppedMIDIEvents,
                  public Korva::Audio::Plugin::IProcessingFaultsReport
{
public:
  using CCellSlot = PluginsFilters::CCellSlot;
  using CProcessRowCommand = PluginsFilters::CProcessRowCommand;
  using IFilter = Korva::Audio::DSP::IFilter;

  CTrellion(int inputsCount, int outputsCount);
  // Parameters, properties, grid size, mix and delays; no plug-ins, not
  // running.
  CTrellion(const CTrellion& source);
  CTrellion& operator=(const CTrellion&) = delete;
  ~CTrellion() override;

  IFilter* Clone() const override { return new CTrellion(*this); }
  const Korva::Audio::DSP::IConstFilterProductInfo& GetProductInfo() const override;
  void SetProperties(const Korva::Audio::DSP::IConstFilterProperties& properties) override;
  const Korva::Audio::DSP::IProcessInfo& GetProcessInfo() const override;
  int GetTailSize() const override;
  // Published after every change of the cells, the shape or the meters
  // (applied in a block or outside one, or at preparation) and, once read,
  // at the end of every block while a cell holds a plug-in whose own tail
  // may move: a host that never reads it (the standalone program) does not
  // have the plug-ins asked for their tails every block.
  std::optional<int> GetPublishedTailSize() const override
  {
    m_publishedTailRead.store(true, std::memory_order_relaxed);
    return m_publishedTail.load(std::memory_order_relaxed);
  }
  bool PublishesTailSize() const override { return true; }
  // The MIDI events between the cells that were dropped because a block
  // brought more than the room sized at preparation (blocks never make
  // more), and those the hosted plug-ins dropped in their own room while in
  // a cell, as of the last output update; any thread. The plug-in's timer
  // reports them.
  std::int64_t GetDroppedMIDIEventsCount() const override;
  // The cells whose plug-in threw out of a block since the last call, one
  // line each in the message log: such a cell is taken out of the signal
  // path in that block (its chain goes on from silence there) and plays no
  // more until it is loaded again. The plug-in's timer; not the audio thread.
  void ReportProcessingFaults() override;
  int GetLatency() const override;
  void SetSuspended(bool suspended) override;
  bool IsSpilloverEnabled() const override { return m_spilloverOn; }
  bool UpdateOutputParams() override;
  bool UpdateOutputData() override;
  const Korva::Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const override
  {
    return m_meterValues;
  }
  const Infos<Korva::DataModel::Objects::IConstStringInfo>& GetOutputStringsInfo() const override;
  const Korva::Containers::IConstValueVector<const char*>& GetOutputStringsValues() const override;
  const DirtyFlags& GetOutputStringsDirtyFlags() const override;

  void OnInitializeProcessing(const Korva::Audio::DSP::FilterInitRecord& record, bool changed) override;
  void DoProcess(const Korva::Audio::DSP::FilterProcessRecord& record) override;
  // The host's reset (a resume, processing started again): the delay lines
  // that line the rows and the dry signal up forget the audio from before,
  // which would otherwise open the next playback or render. The host's
  // thread, while no block runs.
  void OnReset() override;
  // A skipped block (silent input, the tail run out) still publishes the
  // tail of the plug-ins, which may have moved meanwhile.
  void OnSkipSamples(int /*samplesCount*/) override { PublishPluginsTailSize(); }
  bool IsGenerator() const override;
  bool AcceptsMIDIInput() const override;
  // The filter that provides the output data and strings; none here. It
  // gets the output after every block, and before it how late that output
  // is (the product latency, in samples).
  virtual IFilter* GetOutputDataSource() const { return nullptr; }
  virtual void SetOutputDataSourceLatency(int /*latency*/) {}

  // Outside processing: the pool "Multicore" rows run on (the process-wide
  // realtime pool until then). Not owned; it must outlive the core.
  void UseWorkerPool(Korva::System::CWorkerThreadsPool* pool);
  // Releases the cell values retired so far on the calling thread, which
  // must not be the audio thread (the background pool does it otherwise).
  void ReleaseRetiredValues();
  int GetRetiredValuesCount() const { return m_retired.GetPendingCount(); }
  // For checks, serialised with the blocks: the values waiting for room in
  // the release ring, and how often a cell or the routing table was left
  // behind the set in force (see m_cellBehind, m_routingBehind).
  int GetHeldBackValuesCount() const { return m_heldBack.GetCount(); }
  std::int64_t GetDeferredCellChangesCount() const { return m_deferredCellChanges; }
  // Whether the release task is still watching, so that a block's requests
  // wake nothing; for checks.
  bool IsReleaseTaskWatching() const { return m_retired.IsReleaseTaskWatching(); }

  int GetRowsCount() const { return m_shape.GetRowsCount(); }
  int GetColumnsCount() const { return m_shape.GetColumnsCount(); }
  bool IsRunning() const { return m_running; }
  const CCellSlot& GetCell(int slot) const { return m_cells[slot]; }
  // How many blocks ran their rows on the worker pool; for checks.
  int GetParallelRunsCount() const { return m_parallelRuns; }
  // For checks, as the last block with "Multicore" on left them: how many
  // rows row waits for, and how many rows fed a later row.
  int GetRowPredecessorsCount(int row) const;
  int GetFeedingRowsCount() const { return m_feedingRows; }
  // For checks: how many blocks passed through as a copy of their input
  // (see m_steadyPass), and a way to send every block the full way.
  int GetSteadyBlocksCount() const { return m_steadyBlocks; }
  void AllowSteadyPass(bool allowed) { m_steadyPassAllowed = allowed; }
  // Always processed as a generator (the AU MIDI effect, which hosts run
  // without audio input). Before processing starts.
  void ForceGenerator() { m_forceGenerator = true; }
  // The filter of the 40 macros ("Control 01" to "Control 40").
  Korva::Audio::PluginHost::CHostMacroParamsFilter& GetHostMacros() { return *m_hostMacros; }

protected:
  bool m_forceGenerator = false;

private:
  friend class PluginsFilters::CProcessRowCommand;
  using CGain = Korva::Audio::DSP::Filters::CGain;
  using CPeakMeter = Korva::Audio::DSP::Filters::CPeakMeter;
  using Streams = Korva::Audio::DSP::CDynamicAudioStreams;
  using IntArray = Korva::Core::TDynamicVector<int, Korva::Core::CStepGrowthStrategy, Korva::Core::TMemoryCopier>;
  using FilterProcessRecord = Korva::Audio::DSP::FilterProcessRecord;

  // The latency delays: one lines up each row with the slowest, then these.
  enum EDelay
  {
    kRowDelays = 0,
    // The PRE output when no row sounds, as late as the rows would be.
    kSkippedRowsDelay = kRowDelays + Grid::kRows,
    // The dry copy, as late as the whole grid.
    kDryDelay,
    // Per channel, after the PRE and the POST column.
    kPreAlignmentDelay,
    kPostAlignmentDelay,
    kDelaysCount
  };

  // How the rows of a block went into the sum: how many were added, and
  // whether their sum is the PRE output itself (every added row passed it
  // unchanged and the sum takes their average).
  struct SRowsSum
  {
    int added = 0;
    bool isInput = false;
    // The rows' outputs are still to be added into the sum.
    bool toAdd = false;
  };

  void CreateRows(Korva::System::CWorkerThreadsPool* pool);
  void CreateHostMacros();
  void ReleaseHostMacros();
  // The macros wake their worker through the release task, which the block
  // asks only when it is away; these pass the macros' request on (audio
  // side) and wake the worker (the release task's visit).
  void PassOnHostMacrosWake();
  void WakeHostMacrosWorker();
  // The macros' part of a property set: the values first, before the cells
  // change, then the macros once the cells are in place.
  void StageHostMacroValues(const Korva::Audio::DSP::IConstFilterProperties& set);
  void ApplyHostMacros(const Korva::Audio::DSP::IConstFilterProperties& set);
  void ApplyProperties(const Korva::Audio::DSP::IConstFilterProperties& set);
  void ApplyCells(const Korva::Audio::DSP::IConstFilterProperties& set, int processingChannels);
  // Whether ApplyCells takes the cell's value from the set: a marked one,
  // and, from a host's set, that of a cell left behind.
  bool TakesCellFrom(const Korva::Audio::DSP::IConstFilterProperties& set, int property) const;
  // A cell that cannot be installed in this block keeps its value and mark
  // in the pending set; one installed from there leaves it. Audio thread.
  void KeepCellPending(const Korva::Audio::DSP::IConstFilterProperties& set, int property);
  void TakePendingCell(int property);
  // The value a cell installed from a host's set leaves waiting in the
  // pending set (one reference, for the ring), or null.
  Korva::Audio::DSP::CustomPropertyItem* TakeWaitingCell(int property);
  // With no room anywhere for the value the cell waits with, the cell keeps
  // it and takes the value in force from a later set (see m_cellBehind).
  void LeaveCellBehind(int property, Korva::Audio::DSP::CustomPropertyItem* waiting);
  // The macros' staged value of a cell left behind goes back to the one the
  // grid still holds.
  void RestoreStagedCell(int property, Korva::Audio::DSP::CustomPropertyItem* held);
  // Moves the values held back into the release ring while it has room.
  void PassHeldBackValues();
  bool IsCellBehind(int property) const;
  void SetCellBehind(int property, bool behind);
  // Clears the pending set's marks but those of cells still waiting.
  void ClearPendingOutsideCells();
  void ApplyRoutingTable(const Korva::Audio::DSP::IConstFilterProperties& set);
  // Hands the table in use to the release ring or the held-back room; the
  // caller made sure one has room. Audio thread.
  void RetireRoutingValue();
  // The bits of m_pluginCells for one row's grid cells in use, one column's
  // first rows in use.
  std::uint64_t RowPluginCells(int row) const;
  std::uint64_t ColumnPluginCells(int column) const;
  bool AnyCellPlugin() const { return m_pluginCells != 0; }
  bool IsPluginInstalled(const Korva::Audio::Plugin::IAudioPlugin* plugin, int exceptSlot) const;
  // The latencies of the PRE column, the slowest row and the POST column,
  // after refreshing the latency each cell caches.
  struct SLatencies
  {
    int pre = 0;
    int rows = 0;
    int post = 0;
    int Total() const { return pre + rows + post; }
  };
  SLatencies UpdateLatencies() const;
  // The latencies the cells cached last, summed; audio thread.
  int SumCellLatencies(std::uint64_t cells) const;
  int GetProcessingChannels() const;
  int GetWorkingChannels() const;

  void SizeBuffers(int blockSize, int variationsReserve);
  void PrepareGains(const Korva::Audio::DSP::FilterInitRecord& record);
  void PrepareMeters(const Korva::Audio::DSP::FilterInitRecord& record);
  void PrepareOutputDataSource(const Korva::Audio::DSP::FilterInitRecord& record);
  void TakeBlockProperties(const Korva::Audio::DSP::FilterProcessRecord& block);
  // Reads the block's mix and its ramp from the variations.
  void TakeBlockMix(const Korva::Audio::DSP::IConstFilterPropertiesVariations& variations, int samplesCount);
  void ProcessGain(CGain* gain, int parameter, const FilterProcessRecord& block, FilterProcessRecord& working,
                   int channels);
  // rowsLatency: the slowest row's latency as the block found it; in a
  // block that takes a new grid, as the cells report it after the rows ran
  // on return.
  void ProcessRows(const FilterProcessRecord& block, FilterProcessRecord& working, int preLatency, int& rowsLatency);
  // Rows run in order: each row's output joins the sum as soon as the row
  // ends, while its buffers are still in the cache. The sum starts with the
  // first row that did not pass the PRE output unchanged (the earlier ones
  // are added first, in order, so every sum is the one the rows would make
  // after the last row); while every row passed it, there may be nothing to
  // sum. Audio thread.
  void AddRowInOrder(int row, int samplesCount);
  // The block took a new grid, whose plug-ins may have told a new latency
  // from inside their first block: every row ran without its alignment,
  // which each row makes now, with the slowest row's latency as the cells
  // report it after their blocks (then rows in order join the sum). Audio
  // thread.
  void FinishRowsAlignment(int samplesCount);
  int BuildRowDependencies();
  // The rows' task graph (edges, enabled tasks, the input meter's place) as
  // the last block built it, kept while what it was built from stays the
  // same: most blocks change none of it. Audio thread.
  struct SRowGraphKey
  {
    std::uint64_t pluginCells = 0;
    std::uint32_t routingTables = 0;
    std::uint8_t activeRows = 0;
    std::uint8_t rows = 0;
    std::uint8_t gridColumns = 0;
    bool meterInGraph = false;
    bool operator==(const SRowGraphKey&) const = default;
  };
  SRowGraphKey MakeRowGraphKey() const;
  void KeepRowGraph();
  void BuildRowGraph(bool meterInGraph);
  void AlignChannels(Korva::Audio::DSP::CLatencyDelay& delay, int chainLatency,
                     const Korva::Audio::DSP::IConstAudioStreams* input, Korva::Audio::DSP::IAudioStreams* output,
                     int samplesCount);
  // Whether the signal stays in the host's output from the start (I <= O),
  // rather than in the internal buffer until the output gain.
  bool ProcessesInPlace() const { return m_inputsInUse <= m_outputsInUse; }
  void CopyInputToOutput(const FilterProcessRecord& block);
  // The road of a block that goes the full way, then its steps in the order
  // it takes them. The working record says where the signal is (inputs) and
  // where the next step writes it (outputs).
  void ProcessFullBlock(const FilterProcessRecord& block);
  void SizeBlockBuffers(int samplesCount);
  FilterProcessRecord StartWorkingRecord(const FilterProcessRecord& block);
  bool CanDeferInputCopy(const FilterProcessRecord& block) const;
  void CopyDeferredInput();
  void DelayDryInput(const FilterProcessRecord& working, int latency);
  // The dry line's work when DelayDryInput left it for later: after the
  // rows, or in the input meter's task beside them.
  void SetUndelayedDryLine();
  void FinishDryLine();
  // Audio thread, or the input meter's task beside the rows.
  void WorkBesideRows();
  void WriteSkippedRowsLine();
  // The input meter reads the signal after the input gain. Without a PRE
  // plug-in nothing changes that signal before the rows are summed, so the
  // meter waits for the rows: it runs as a task beside them, or after them
  // when they run in order (FinishInputMeter). Audio thread.
  void MeterInput(const FilterProcessRecord& working);
  void FinishInputMeter();
  // The input meter's task of the rows' graph (a pool thread or the caller).
  void RunInputMeterTask();
  // Puts the deferred input meter into the rows' graph, or keeps the
  // disabled task out of its roots.
  void PlaceInputMeterTask(bool inGraph);
  void WakeRowHelpersAhead();
  void StartBlockTransport(const FilterProcessRecord& block);
  // For the PRE or the POST column.
  ChainContext MakeCellChain(int column);
  void ProcessPreCells(const FilterProcessRecord& block, FilterProcessRecord& working);
  void AlignPreOutput(FilterProcessRecord& working, int preLatency);
  void PrepareRowSum(int rowsLatency);
  SRowsSum ProcessRowsIntoSum(const FilterProcessRecord& block, FilterProcessRecord& working, int preLatency,
                              int& rowsLatency);
  void SumRows(FilterProcessRecord& working, const SRowsSum& rows);
  // The outputs of the sounding rows, in order.
  void CollectRowOutputs(const Korva::Audio::DSP::IConstAudioStreams** outputs, int& count) const;
  void AddRowsIntoSum(int samplesCount);
  bool AverageRowsIntoOutput(const FilterProcessRecord& working, float gain);
  void ProcessPostCells(const FilterProcessRecord& block, FilterProcessRecord& working, int latencyBefore);
  void ProcessOutputGain(const FilterProcessRecord& block, FilterProcessRecord& working);
  void MixDry(Korva::Audio::DSP::IAudioStreams& output, int samplesCount);
  void AlignPostOutput(const FilterProcessRecord& block, int postLatency);
  void SendMIDI(const FilterProcessRecord& block);
  void FeedOutputDataSource(const FilterProcessRecord& block);
  void MeterOutput(const FilterProcessRecord& block);
  // Rows that did not run follow their gains' end values.
  void SyncIdleRowGains(const FilterProcessRecord& block, int firstIdleRow);
  bool IsSteadyPassThrough() const;
  bool TakesSteadyPass(const Korva::Audio::DSP::FilterProcessRecord& block) const;
  void ProcessSteadyBlock(const Korva::Audio::DSP::FilterProcessRecord& block);
  void MeterSteadyBlock(const Korva::Audio::DSP::FilterProcessRecord& block);
  double ReadParam(const Korva::Audio::DSP::IConstFilterProperties& set, int index, double fallback) const;
  // The level meter's part of the tail, which is all of it without a plug-in.
  int GetMeterTailSize() const;
  void PublishTailSize() { m_publishedTail.store(GetTailSize(), std::memory_order_relaxed); }
  // At a block's end: a plug-in's tail may follow its own parameters; an
  // empty grid's follows only the changes that publish it.
  void PublishPluginsTailSize()
  {
    if (AnyCellPlugin() && m_publishedTailRead.load(std::memory_order_relaxed))
      PublishTailSize();
  }

  int m_inputsCount;
  int m_outputsCount;
  int m_meterOutputsCount;
  CGridShape m_shape;
  bool m_sumAverage = true;
  bool m_anySolo = false;
  Streams m_dryBuffer;
  Streams m_internalBuffer;
  Streams m_rowSum;
  // Scratch streams of the PRE and POST cells' channel maps.
  Streams m_cellScratch;
  // Where a PRE or POST cell back from a bypass merges its releases ahead
  // of its block's MIDI (a block input's fixed room, sized with the
  // buffers); processing thread.
  Korva::Audio::MIDI::CBufferMIDITarget m_cellReleases;
  // The length every stream of the four sets above has (SizeBuffers,
  // SizeBlockBuffers); processing thread.
  int m_blockBuffersLength = -1;
  CGainWindow m_gainWindow;
  std::unique_ptr<CGain> m_inputGain;
  std::unique_ptr<CGain> m_outputGain;
  std::unique_ptr<CGain> m_rowPreGains[Grid::kRows];
  std::unique_ptr<CGain> m_rowPostGains[Grid::kRows];
  std::unique_ptr<CPeakMeter> m_inputMeter;
  std::unique_ptr<CPeakMeter> m_outputMeter;
  Korva::Audio::DSP::CLatencyDelay m_latencyDelays[kDelaysCount];
  bool m_rowActive[Grid::kRows] = {};
  bool m_rowFlipPhase[Grid::kRows] = {};
  float m_mixIncrement = 0.0f;
  float m_mix = 1.0f;
  // The mix the last block ended on, and the variations record it was read
  // from (null when it was not read from one).
  float m_endMix = 1.0f;
  const Korva::Audio::DSP::IConstFilterPropertiesVariations* m_endMixSource = nullptr;
  bool m_levelMetersOn = true;
  // The reference held on the value of the routing property, and its table.
  Korva::Audio::DSP::CustomPropertyItem* m_routingValue = nullptr;
  // The routing table in force found no room to retire the one in use; a
  // later host set brings it again. Serialised with the blocks.
  bool m_routingBehind = false;
  // The cached latencies are refreshed by the const latency query.
  mutable CCellSlot m_cells[Grid::kSlots];
  // The grid cells that hold a plug-in, one bit per cell number (column x
  // rows + row): a block walks only these, without reading the empty
  // cells' slots, and with none every latency is 0 and no cell has work.
  // Rebuilt by ApplyCells (processing thread).
  std::uint64_t m_pluginCells = 0;
  Korva::Audio::MIDI::CMIDIRouter m_midiRouter;
  Korva::Audio::MIDI::CMIDIRouterPort m_midiPort;
  IntArray m_latencies;
  Korva::Audio::DSP::CParamsValues m_meterValues;
  bool m_running = false;
  bool m_spilloverOn = false;
  bool m_multicoreOn = false;
  // Owned by the scheduler's tasks.
  CProcessRowCommand* m_rowCommands[Grid::kRows] = {};
  // The input meter as a task of the rows' graph, after the rows, and the
  // record it meters. Written by the audio thread before a run, read by the
  // task inside it.
  Korva::Core::TCommand<CTrellion> m_inputMeterCommand{this, &CTrellion::RunInputMeterTask};
  Korva::System::ScheduledWorkerTask* m_inputMeterTask = nullptr;
  FilterProcessRecord m_inputMeterRecord;
  // This block's input meter waits for the rows (see MeterInput).
  bool m_inputMeterDeferred = false;
  // Whether the task beside the rows meters the input in this parallel run:
  // written before the run, read by the task inside it.
  bool m_meterInTask = false;
  // This block's copy of its input into its output waits (see
  // CanDeferInputCopy), and the block it copies: written by the audio
  // thread before the rows; cleared by whichever thread makes the copy, the
  // audio thread or the input meter's task inside a run.
  bool m_inputCopyDeferred = false;
  FilterProcessRecord m_deferredInputCopy;
  // This block's dry line waits for the rows (see DelayDryInput); the audio
  // thread, or the input meter's task inside a run.
  bool m_dryLineDeferred = false;
  // Whether the input meter's task does the work beside the rows
  // (WorkBesideRows) in this parallel run: written before the run, read by
  // the task inside it.
  bool m_besideRowsInTask = false;
  // WorkBesideRows wrote this block's input into the line that stands in
  // for silent rows, which SumRows then leaves alone: written inside a run
  // (the input meter's task) or by the audio thread, read by the audio
  // thread after the run.
  bool m_skippedRowsWritten = false;
  std::unique_ptr<Korva::System::CWorkerTasksScheduler> m_workerPool;
  bool m_poolHasThreads = false;
  // Whether the last block ran its rows on the pool.
  bool m_rowsRanParallel = false;
  // This block's rows were added by AddRowInOrder (audio thread).
  bool m_rowSumStarted = false;
  RowContext m_rowContext;
  Korva::Audio::DSP::CTransportInfoAdapter m_transport;
  // Cell values given before the first initialisation, and values that
  // could not be retired yet: applied again when processing can take them.
  Korva::Audio::DSP::CFilterProperties m_pendingProperties;
  bool m_hasPendingProperties = false;
  CRetiredValues m_retired;
  // Values a set replaced in the pending set while the ring was full: room
  // for four grids' worth, reserved at construction. Audio thread.
  CHeldBackValues m_heldBack{4 * Grid::kSlots};
  // Per slot: the cell is behind the set in force. Its newer value found no
  // room (the ring and m_heldBack full, and the value waiting in the pending
  // set may not be released here), so the cell keeps what it holds and
  // waits, and the next host set (every set holds every cell's value in
  // force, marked or not) is read for it as if marked. Until then it keeps
  // its plug-in: a host that sends no set after the stall leaves it there.
  // Serialised with the blocks.
  bool m_cellBehind[Grid::kSlots] = {};
  int m_cellsBehindCount = 0;
  std::int64_t m_deferredCellChanges = 0;
  // A cell changed since the last block that went the full way: the next
  // one takes a new grid, whose plug-ins may settle their latency while
  // they process, and it reads their latencies again after their blocks
  // (the alignment lines take the new lengths in that block). Set where
  // cells change, taken by the full block; the block's own copy.
  bool m_cellsChanged = false;
  bool m_blockTakesGrid = false;
  // Serialised with the blocks; GetTotal on any thread.
  CHostedDroppedMIDI m_hostedDrops;
  // Noted by whichever thread runs a failing cell, told by the timer.
  CFailedCells m_failedCells;
  int m_parallelRuns = 0;
  // Whether the grid, as the last full block left it, passes its input
  // through unchanged: no plug-in, every gain at unity, no delay, no flip,
  // no solo, every row in use sounding, in place. Blocks that change no
  // property, keep a full steady mix and bring no MIDI for the routing then
  // make only the copy and what keeps the state as the full way would leave
  // it. Cleared wherever properties are applied or processing is set up, so
  // the next block goes the full way and decides again.
  bool m_steadyPass = false;
  bool m_steadyPassAllowed = true;
  int m_steadyBlocks = 0;
  int m_feedingRows = 0;
  // What the kept graph of the rows was built from (KeepRowGraph), whether
  // there is one, and the rows in use that sound and hold a plug-in. Audio
  // thread; CreateRows drops the graph with its scheduler.
  SRowGraphKey m_rowGraphKey;
  bool m_rowGraphKept = false;
  int m_rowsWithPlugins = 0;
  // Counts the routing tables taken, so that a new table at an old one's
  // address still changes the key. Audio thread.
  std::uint32_t m_routingTablesTaken = 0;
  // The block's variations while it changes something, else null: what the
  // gains and rows are given.
  const Korva::Audio::DSP::IConstFilterPropertiesVariations* m_blockVariations = nullptr;
  // Declared after the cells it reads and before the filter that uses it.
  CTrellionMacroPlaces m_macroPlaces{m_cells, Grid::kSlots};
  std::unique_ptr<Korva::Audio::PluginHost::CHostMacroParamsFilter> m_hostMacros;
  // The release task's visitor while the macros exist.
  Korva::Core::TCommand<CTrellion> m_wakeHostMacrosCommand{this, &CTrellion::WakeHostMacrosWorker};
  // The values handed to the macros, in the filter's own order.
  Korva::Audio::DSP::CFilterProperties m_hostMacrosProperties;
  // GetTailSize as last published, for any thread (written where the grid
  // is processed or changed, which the internals serialise).
  std::atomic<int> m_publishedTail{0};
  // Whether anyone has read the published tail (any thread sets it).
  mutable std::atomic<bool> m_publishedTailRead{false};
};

} // namespace PluginsFilters
