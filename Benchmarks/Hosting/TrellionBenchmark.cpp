// The product core's block against the ideal doing the same work:
//
// - EmptyGrid: 8 rows of 6 empty columns, stereo, 256 frames at 48 kHz,
//   against copying the same buffers with memcpy (aim: within 3x).
// - EmptyGridFullWay: the same grid sent the full way every block (input
//   gain, PRE cells, rows, sum, POST cells, output gain, alignments and MIDI
//   outputs, each finding nothing to do), against the same memcpy: what the
//   stages of a block cost around the work of its cells.
// - Gains48: 48 gain filters in series against a hand-written loop applying
//   the same 48 gains (aim: within 1.5x).
// - BuiltInCells48: 48 built-in Gain effects in the cells of 8 rows of 6
//   columns, as a user puts them there, against a hand loop doing the same
//   work: each row copies the input, applies its 6 gains and adds into the
//   sum, which the grid averages (aim: within 1.5x).
//   Gains48 and BuiltInCells48 run both sides in every iteration, stretch
//   by stretch (InterleavedRun.h), so their ratio compares two times taken
//   on the same machine state.
// - Multicore: 8 rows of about 100 us of CPU-bound work each, blocks paced
//   like audio blocks (and back to back), rows on the worker pool against
//   the same grid with rows in order. The ratio is the inverse of the
//   speed-up; the counter ideal_speedup is min(rows, processors), and the
//   parallel case also measures its own grid with the rows in order right
//   after: speedup is the ratio of the two medians, of_ideal its share of
//   ideal_speedup.
// The parallel cases run their caller as an audio thread (realtime, as the
// pool's threads are; the counter realtime_caller says whether the system
// allowed it).
// - Multicore8RowsOverScheduler: the same parallel grid against a bare
//   scheduler running 8 tasks that each run the same test plug-in on the
//   same pool, paced alike, one block of each in every iteration: what the
//   grid adds around its rows (aim: within 1.15x), beside the share of
//   each side's blocks whose helpers woke late.
#include "BenchmarkMain.h"
#include "InterleavedRun.h"

#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/Filters/Utility/CGain.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/PluginHost/Values/BuiltInEffects.h"
#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"
#include "Korva/Core/Lifetime/RefCountItem.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/System/Threads/CWorkerTasksScheduler.h"
#include "Korva/System/Threads/CWorkerThreadsPool.h"
#include "Products/Trellion/CTrellion.h"
#include "Support/CTestCellPlugin.h"
#include "Support/TestAudioStreams.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace Korva::Audio::DSP;
using PluginsFilters::CTrellion;
namespace Grid = PluginsFilters::Grid;
namespace Param = PluginsFilters::Param;

constexpr int kFrames = 256;
constexpr double kRate = 48000.0;

// A stereo grid as the plug-in internals drive it: a variations record that
// carries the block's values (nothing changed after the first block).
class CGridDriver
{
public:
  CGridDriver() : core(2, 2), input(2, kFrames), output(2, kFrames)
  {
    FilterInitRecord init;
    init.maxBlockSize = kFrames;
    init.variationReserve = 2;
    init.ioConfigurationIndex = 1;
    core.Initialize(init, kRate);
    variations.PrepareForFilter(core, 2);
    variations.ResetForFilter(core, 2);
    input.Fill([](int channel, int k) { return std::sin(0.01f * static_cast<float>(k) + static_cast<float>(channel)); });
    record.inputs = &input.Streams();
    record.outputs = &output.Streams();
    record.samplesCount = kFrames;
    record.variations = &variations;
    record.hostValue = 1;
  }
  void Param(int index, double value)
  {
    variations.GetEnd().GetInputParamsValues().SetValue(index, value);
    variations.GetEnd().GetFlags(kInputParamsGroup).GetItem(index).SetDirty();
  }
  void Cell(int cell, const Korva::Testing::STestPluginShape& shape)
  {
    Property(cell, Korva::Testing::CTestCellValue::MakeItem(shape));
  }
  // Takes over the caller's reference.
  void Property(int cell, CustomPropertyItem* item)
  {
    variations.GetEnd().GetInputCustomProperties().SetValue(cell, item);
    variations.GetEnd().GetFlags(kInputCustomPropertiesGroup).GetItem(cell).SetDirty();
    item->Release();
  }
  void Block()
  {
    variations.ComputeVariations(kFrames, nullptr, nullptr);
    core.Process(record);
    variations.Commit(true);
  }
  // A block whose properties did not change: the internals' own work on the
  // record is not the grid's, so it stays out of the measure. Not inlined,
  // so a profile (callgrind's --toggle-collect) can take these blocks alone;
  // the barrier after the call keeps it from ending in a jump to Process,
  // which the profiler would not see return.
  [[gnu::noinline]] void SteadyBlock()
  {
    core.Process(record);
    benchmark::ClobberMemory();
  }

  CTrellion core;
  Korva::Testing::CTestAudioStreams input;
  Korva::Testing::CTestAudioStreams output;
  CFilterPropertiesVariations variations;
  FilterProcessRecord record;
};

void EmptyGridKorva(benchmark::State& state)
{
  CGridDriver grid;
  grid.Param(Param::kRows, 8.0);
  grid.Param(Param::kColumns, 8.0);
  grid.Param(Param::kLevelMeters, 0.0);
  grid.Block();
  grid.Block();
  for (auto _ : state)
  {
    grid.SteadyBlock();
    benchmark::ClobberMemory();
  }
}

void EmptyGridFullWayKorva(benchmark::State& state)
{
  CGridDriver grid;
  grid.core.AllowSteadyPass(false);
  grid.Param(Param::kRows, 8.0);
  grid.Param(Param::kColumns, 8.0);
  grid.Param(Param::kLevelMeters, 0.0);
  grid.Block();
  grid.Block();
  for (auto _ : state)
  {
    grid.SteadyBlock();
    benchmark::ClobberMemory();
  }
}

void EmptyGridStd(benchmark::State& state)
{
  Korva::Testing::CTestAudioStreams input(2, kFrames);
  Korva::Testing::CTestAudioStreams output(2, kFrames);
  input.Fill([](int channel, int k) { return std::sin(0.01f * static_cast<float>(k) + static_cast<float>(channel)); });
  for (auto _ : state)
  {
    for (int channel = 0; channel < 2; ++channel)
      std::memcpy(output.Stream(channel).GetWriteData(), input.Stream(channel).GetReadData(), kFrames * sizeof(float));
    benchmark::ClobberMemory();
  }
}

constexpr int kGains = 48;

float GainOf(int index)
{
  return static_cast<float>(Korva::Math::FunctionsLibrary::FromdB(index % 2 == 0 ? 0.1 : -0.1));
}

// Stretches of this many blocks of each side alternate in every iteration
// of an interleaved pair (see InterleavedRun.h).
constexpr int kInterleavedBlocks = 100;

// 48 gain filters in series over one stereo buffer, in place.
class CGainFilters
{
public:
  CGainFilters() : m_buffer(2, kFrames)
  {
    FilterInitRecord init;
    init.maxBlockSize = kFrames;
    for (int index = 0; index < kGains; ++index)
    {
      Filters::CGain::Create create;
      create.channelsCount = 2;
      auto gain = std::make_unique<Filters::CGain>(create);
      gain->Initialize(init, kRate);
      CFilterProperties properties;
      properties.InitFromFilter(*gain);
      properties.GetInputParamsValues().SetValue(0, index % 2 == 0 ? 0.1 : -0.1);
      gain->SetProperties(properties);
      m_gains.push_back(std::move(gain));
    }
    m_buffer.Fill(
        [](int channel, int k) { return std::sin(0.01f * static_cast<float>(k) + static_cast<float>(channel)); });
    m_record.inputs = &m_buffer.Streams();
    m_record.outputs = &m_buffer.Streams();
    m_record.samplesCount = kFrames;
  }
  const char* Error() const { return nullptr; }
  void Block()
  {
    for (auto& gain : m_gains)
      gain->Process(m_record);
    benchmark::ClobberMemory();
  }

private:
  std::vector<std::unique_ptr<Filters::CGain>> m_gains;
  Korva::Testing::CTestAudioStreams m_buffer;
  FilterProcessRecord m_record;
};

// The same 48 gains as a hand-written loop.
class CHandGains
{
public:
  CHandGains()
  {
    for (int channel = 0; channel < 2; ++channel)
    {
      m_channels[channel].resize(kFrames);
      for (int k = 0; k < kFrames; ++k)
        m_channels[channel][static_cast<size_t>(k)] =
            std::sin(0.01f * static_cast<float>(k) + static_cast<float>(channel));
    }
    for (int index = 0; index < kGains; ++index)
      m_factors[index] = GainOf(index);
  }
  const char* Error() const { return nullptr; }
  void Block()
  {
    for (int index = 0; index < kGains; ++index)
    {
      // Read once: the compiler cannot tell that the samples do not alias
      // the member, and would read it again after every store.
      const float factor = m_factors[index];
      for (auto& channel : m_channels)
      {
        float* data = channel.data();
        benchmark::DoNotOptimize(data);
        for (int k = 0; k < kFrames; ++k)
          data[k] *= factor;
      }
    }
    benchmark::ClobberMemory();
  }

private:
  std::vector<float> m_channels[2];
  float m_factors[kGains];
};

void Gains48(benchmark::State& state, bool ours)
{
  CGainFilters filters;
  CHandGains hand;
  (void)Korva::Benchmarks::InterleaveBlocks(state, ours, kInterleavedBlocks, filters, hand);
}

constexpr int kCellRows = 8;
constexpr int kCellColumns = 6;
// The catalogue's Gain, whose parameter after "Bypass" is the gain in dB.
constexpr const char* kBuiltInGainId = "{6975E4CA-410C-48A8-BE71-1815302743C8}";

float CellSignal(int channel, int k)
{
  return std::sin(0.01f * static_cast<float>(k) + static_cast<float>(channel));
}

// A cell value holding the built-in Gain at gainDecibels, set up for the
// grid's audio as the model does with a new cell value; null when the
// effect is not available.
CustomPropertyItem* MakeBuiltInGain(double gainDecibels)
{
  auto* value = new Korva::Audio::PluginHost::CBuiltInPluginPropertyValue();
  if (!value->LoadPluginById(kBuiltInGainId))
  {
    delete value;
    return nullptr;
  }
  value->InitAudio({kRate, kFrames, 2, 2, 0, 0, false});
  value->GetPlugin()->Get()->GetAudioProcessor().GetParameters().GetAt(1)->SetValue(gainDecibels);
  return new Korva::Core::MTRefCountItem<Korva::DataModel::Objects::IDynamicPropertyValue*>(value);
}

// What the grid of built-in gains computes, written directly: the rows of
// gains on copies of the input, summed and averaged.
class CHandCells
{
public:
  CHandCells()
  {
    for (int index = 0; index < kCellRows * kCellColumns; ++index)
      m_factors[index] = GainOf(index);
    for (int channel = 0; channel < 2; ++channel)
    {
      m_input[channel].resize(kFrames);
      m_row[channel].resize(kFrames);
      m_sum[channel].resize(kFrames);
      for (int k = 0; k < kFrames; ++k)
        m_input[channel][static_cast<size_t>(k)] = CellSignal(channel, k);
    }
  }
  void Block()
  {
    for (int channel = 0; channel < 2; ++channel)
    {
      float* row = m_row[channel].data();
      float* sum = m_sum[channel].data();
      const float* input = m_input[channel].data();
      benchmark::DoNotOptimize(row);
      std::fill(sum, sum + kFrames, 0.0f);
      for (int r = 0; r < kCellRows; ++r)
      {
        std::copy(input, input + kFrames, row);
        for (int column = 0; column < kCellColumns; ++column)
        {
          const float factor = m_factors[column * kCellRows + r];
          for (int k = 0; k < kFrames; ++k)
            row[k] *= factor;
        }
        for (int k = 0; k < kFrames; ++k)
          sum[k] += row[k];
      }
      constexpr float kAverage = 1.0f / static_cast<float>(kCellRows);
      for (int k = 0; k < kFrames; ++k)
        sum[k] *= kAverage;
    }
    benchmark::ClobberMemory();
  }
  const char* Error() const { return nullptr; }
  float Output(int channel, int k) const { return m_sum[channel][static_cast<size_t>(k)]; }

private:
  float m_factors[kCellRows * kCellColumns];
  std::vector<float> m_input[2];
  std::vector<float> m_row[2];
  std::vector<float> m_sum[2];
};

// The grid of 48 built-in Gain cells, 8 rows of 6, set up as a user puts
// them there; Error() says why it cannot run, or that its output is not the
// hand loop's, which would leave the ratio saying nothing.
class CBuiltInCells
{
public:
  CBuiltInCells()
  {
    (void)Korva::Audio::PluginHost::RegisterBuiltInEffects("Trellion", 2);
    m_grid.emplace();
    m_grid->Param(Param::kRows, static_cast<double>(kCellRows));
    m_grid->Param(Param::kColumns, static_cast<double>(kCellColumns + 2));
    m_grid->Param(Param::kLevelMeters, 0.0);
    if (!PutGains())
    {
      m_error = "the built-in Gain is not registered";
      return;
    }
    // The parameters reach the effects over the first blocks.
    for (int block = 0; block < 4; ++block)
      m_grid->Block();
    // The first unchanged block after those still settles the cells; both
    // stay out of SteadyBlock, so a profile of SteadyBlock sees only the
    // measured blocks.
    for (int block = 0; block < 2; ++block)
      m_grid->core.Process(m_grid->record);
    if (!IsHandLoopOutput())
      m_error = "the grid's output differs from the hand loop's";
  }
  const char* Error() const { return m_error; }
  void Block()
  {
    m_grid->SteadyBlock();
    benchmark::ClobberMemory();
  }

private:
  bool PutGains()
  {
    for (int r = 0; r < kCellRows; ++r)
      for (int column = 0; column < kCellColumns; ++column)
      {
        const int index = column * kCellRows + r;
        CustomPropertyItem* gain = MakeBuiltInGain(index % 2 == 0 ? 0.1 : -0.1);
        if (gain == nullptr)
          return false;
        m_grid->Property(Grid::GridCell(Grid::CRow(r), Grid::CColumn(1 + column)), gain);
      }
    return true;
  }
  bool IsHandLoopOutput() const
  {
    CHandCells hand;
    hand.Block();
    for (int channel = 0; channel < 2; ++channel)
      for (int k = 0; k < kFrames; ++k)
        if (std::fabs(m_grid->output.Get(channel, k) - hand.Output(channel, k)) > 1e-5f)
          return false;
    return true;
  }

  // Made after the built-in effects are registered.
  std::optional<CGridDriver> m_grid;
  const char* m_error = nullptr;
};

void BuiltInCells48(benchmark::State& state, bool ours)
{
  CBuiltInCells cells;
  CHandCells hand;
  (void)Korva::Benchmarks::InterleaveBlocks(state, ours, kInterleavedBlocks, cells, hand);
}

// The caller of the parallel blocks runs as an audio thread would:
// realtime, at the level of the pool's threads, for the time of one case.
class CAudioThreadScope
{
public:
  CAudioThreadScope()
  {
    m_restore = pthread_getschedparam(pthread_self(), &m_policy, &m_parameters) == 0;
    sched_param realtime{};
    realtime.sched_priority = Korva::System::kRealtimeTopPriority;
    m_realtime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &realtime) == 0;
  }
  ~CAudioThreadScope()
  {
    if (m_restore)
      (void)pthread_setschedparam(pthread_self(), m_policy, &m_parameters);
  }
  bool IsRealtime() const { return m_realtime; }

private:
  int m_policy = SCHED_OTHER;
  sched_param m_parameters{};
  bool m_restore = false;
  bool m_realtime = false;
};

// Blocks of 256 frames at 48 kHz come every 5.3 ms; the pool threads go to
// sleep between them as they would behind an audio device.
const auto kBlockPeriod = std::chrono::microseconds(5333);

// One steady block's time in microseconds; paced, it then waits for the
// next block's moment.
double TimeSteadyBlock(CGridDriver& grid, bool paced)
{
  const auto start = std::chrono::steady_clock::now();
  grid.SteadyBlock();
  const auto end = std::chrono::steady_clock::now();
  if (paced)
    std::this_thread::sleep_until(start + kBlockPeriod);
  return std::chrono::duration<double, std::micro>(end - start).count();
}

// The median of count steady blocks, paced or back to back.
double MedianBlockMicroseconds(CGridDriver& grid, bool paced, int count)
{
  std::vector<double> blockMicroseconds;
  blockMicroseconds.reserve(static_cast<size_t>(count));
  for (int block = 0; block < count; ++block)
    blockMicroseconds.push_back(TimeSteadyBlock(grid, paced));
  return Korva::Benchmarks::MedianOf(blockMicroseconds);
}

void RunPacedRows(benchmark::State& state, bool multicore)
{
  const CAudioThreadScope audioThread;
  state.counters["realtime_caller"] = audioThread.IsRealtime() ? 1 : 0;
  const bool paced = state.range(0) != 0;
  CGridDriver grid;
  grid.Param(Param::kRows, 8.0);
  grid.Param(Param::kColumns, 3.0);
  grid.Param(Param::kMulticore, multicore ? 1.0 : 0.0);
  Korva::Testing::STestPluginShape row;
  row.workMicroseconds = 100.0;
  for (int r = 0; r < 8; ++r)
    grid.Cell(Grid::GridCell(Grid::CRow(r), Grid::CColumn(1)), row);
  grid.Block();
  grid.Block();
  // The median beside the mean: on a loaded machine a few blocks whose
  // threads lost their processors weigh heavily on the mean.
  std::vector<double> blockMicroseconds;
  blockMicroseconds.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state)
  {
    const double microseconds = TimeSteadyBlock(grid, paced);
    state.SetIterationTime(microseconds * 1e-6);
    blockMicroseconds.push_back(microseconds);
  }
  const double median = Korva::Benchmarks::MedianOf(blockMicroseconds);
  state.counters["median_us"] = median;
  const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int ideal = std::min(8, processors);
  state.counters["ideal_speedup"] = ideal;
  state.counters["parallel_runs"] = grid.core.GetParallelRunsCount();
  if (!multicore)
    return;
  // The same grid with its rows in order, right after, for the speed-up of
  // the medians and its share of the ideal.
  grid.Param(Param::kMulticore, 0.0);
  grid.Block();
  grid.Block();
  const double inOrder = MedianBlockMicroseconds(grid, paced, 200);
  const double speedup = median > 0.0 ? inOrder / median : 0.0;
  state.counters["speedup"] = speedup;
  state.counters["of_ideal"] = speedup / ideal;
}

// The row tasks alone: each of 8 tasks runs the test plug-in of a row (the
// same shape: 100 us of busy work, then its gain over the block) on a
// stereo buffer of its own, with a scheduler of their own on the pool the
// grid uses, paced and timed as the grid's blocks are. What the grid adds
// to a parallel block is its time over this.
class CPluginRow : public Korva::Core::ICommand
{
public:
  CPluginRow(const Korva::Testing::STestPluginShape& shape, std::shared_ptr<Korva::Testing::STestPluginLog> log)
      : m_plugin(shape, std::move(log)), m_buffer(2, kFrames)
  {
    m_buffer.Fill([](int channel, int k) { return std::sin(0.01f * static_cast<float>(k) + static_cast<float>(channel)); });
    m_record.inputs = &m_buffer.Streams();
    m_record.outputs = &m_buffer.Streams();
    m_record.samplesCount = kFrames;
    m_plugin.Start();
  }
  void Execute() override { m_plugin.Process(m_record); }

private:
  Korva::Testing::CTestCellPlugin m_plugin;
  Korva::Testing::CTestAudioStreams m_buffer;
  FilterProcessRecord m_record;
};

// The rows' logs, and whether the helpers of the block that started at
// start woke late: a row whose work began more than half a row's work after
// the block's start means the pool thread that ran it was not there when
// the block asked (a helper the system ran late, or woke late).
class CRowLogs
{
public:
  static constexpr auto kLate = std::chrono::microseconds(50);

  explicit CRowLogs(int rows)
  {
    for (int r = 0; r < rows; ++r)
      m_logs.push_back(std::make_shared<Korva::Testing::STestPluginLog>());
  }
  const std::shared_ptr<Korva::Testing::STestPluginLog>& operator[](int row) const
  {
    return m_logs[static_cast<size_t>(row)];
  }
  // How long after start the first and the last row's work began, in
  // microseconds.
  std::pair<double, double> StartsMicroseconds(std::chrono::steady_clock::time_point start) const
  {
    const int64_t startNanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    int64_t first = std::numeric_limits<int64_t>::max();
    int64_t last = 0;
    for (const auto& log : m_logs)
    {
      const int64_t at = log->lastWorkStart.load(std::memory_order_relaxed) - startNanoseconds;
      first = std::min(first, at);
      last = std::max(last, at);
    }
    return {double(first) * 1e-3, double(last) * 1e-3};
  }
  // How many rows began their work on another processor than in the block
  // before (whose caches then miss the row's data), and how many could be
  // compared.
  void CountMoves(int& moved, int& compared)
  {
    m_lastProcessors.resize(m_logs.size(), -1);
    for (size_t r = 0; r < m_logs.size(); ++r)
    {
      const int processor = m_logs[r]->lastWorkProcessor.load(std::memory_order_relaxed);
      if (processor >= 0 && m_lastProcessors[r] >= 0)
      {
        ++compared;
        moved += processor != m_lastProcessors[r] ? 1 : 0;
      }
      m_lastProcessors[r] = processor;
    }
  }
  static bool IsLate(double lastStartMicroseconds)
  {
    return lastStartMicroseconds > std::chrono::duration<double, std::micro>(kLate).count();
  }

private:
  std::vector<std::shared_ptr<Korva::Testing::STestPluginLog>> m_logs;
  std::vector<int> m_lastProcessors;
};

// One side of the pair: runs one block, timed, then (paced) waits for the
// next block's moment; counts the blocks whose helpers woke late.
struct SPacedSide
{
  template <class Block>
  double Run(Block&& block)
  {
    const auto start = std::chrono::steady_clock::now();
    block();
    const auto end = std::chrono::steady_clock::now();
    const auto [firstStart, lastStart] = logs.StartsMicroseconds(start);
    lateBlocks += CRowLogs::IsLate(lastStart) ? 1 : 0;
    logs.CountMoves(movedRows, comparedRows);
    firstStarts.push_back(firstStart);
    lastStarts.push_back(lastStart);
    ++blocks;
    if (paced)
      std::this_thread::sleep_until(start + kBlockPeriod);
    return std::chrono::duration<double>(end - start).count();
  }
  double LateShare() const { return blocks > 0 ? double(lateBlocks) / double(blocks) : 0.0; }
  double MovedShare() const { return comparedRows > 0 ? double(movedRows) / double(comparedRows) : 0.0; }

  CRowLogs& logs;
  bool paced;
  int lateBlocks = 0;
  int blocks = 0;
  int movedRows = 0;
  int comparedRows = 0;
  std::vector<double> firstStarts;
  std::vector<double> lastStarts;
};

// The grid's parallel block against the row tasks alone: each of 8 tasks
// runs the test plug-in of a row (the same shape: 100 us of busy work, then
// its gain over the block) on a stereo buffer of its own, with a scheduler
// of their own on the pool the grid uses. Both run in every iteration, one
// block each, paced alike (InterleavedRun.h): what the grid adds to a
// parallel block is its time over this. late_grid and late_scheduler are
// the shares of each side's blocks whose helpers woke late (CRowLogs): on a
// loaded machine a parallel block waits for them, and the ratio holds only
// as far as both sides meet them alike.
void MulticoreOverScheduler(benchmark::State& state, bool ours)
{
  const CAudioThreadScope audioThread;
  state.counters["realtime_caller"] = audioThread.IsRealtime() ? 1 : 0;
  const bool paced = state.range(0) != 0;
  Korva::Testing::STestPluginShape row;
  row.workMicroseconds = 100.0;

  CRowLogs gridLogs(8);
  CGridDriver grid;
  grid.Param(Param::kRows, 8.0);
  grid.Param(Param::kColumns, 3.0);
  grid.Param(Param::kMulticore, 1.0);
  for (int r = 0; r < 8; ++r)
    grid.Property(Grid::GridCell(Grid::CRow(r), Grid::CColumn(1)),
                  Korva::Testing::CTestCellValue::MakeItem(row, gridLogs[r]));
  grid.Block();
  grid.Block();

  CRowLogs taskLogs(8);
  Korva::System::CWorkerTasksScheduler scheduler(&Korva::System::CWorkerThreadsPool::GetDefaultPool());
  for (int r = 0; r < 8; ++r)
    (void)scheduler.AddTask(new CPluginRow(row, taskLogs[r]), true);
  for (int warmUp = 0; warmUp < 2; ++warmUp)
    (void)scheduler.Run();

  SPacedSide gridSide{gridLogs, paced, 0, 0, 0, 0, {}, {}};
  SPacedSide taskSide{taskLogs, paced, 0, 0, 0, 0, {}, {}};
  for (SPacedSide* side : {&gridSide, &taskSide})
  {
    side->firstStarts.reserve(static_cast<size_t>(state.max_iterations));
    side->lastStarts.reserve(static_cast<size_t>(state.max_iterations));
  }
  Korva::Benchmarks::Interleave(
      state, ours, [&] { return gridSide.Run([&] { grid.SteadyBlock(); }); },
      [&] { return taskSide.Run([&] { (void)scheduler.Run(); }); });
  state.counters["late_grid"] = gridSide.LateShare();
  state.counters["late_scheduler"] = taskSide.LateShare();
  // The share of rows that began on another processor than in the block
  // before.
  state.counters["moved_grid"] = gridSide.MovedShare();
  state.counters["moved_scheduler"] = taskSide.MovedShare();
  // When the first row's work began (the caller's own, after what the
  // block does before its rows) and the last's (the latest helper's).
  state.counters["first_start_grid_us"] = Korva::Benchmarks::MedianOf(gridSide.firstStarts);
  state.counters["first_start_scheduler_us"] = Korva::Benchmarks::MedianOf(taskSide.firstStarts);
  state.counters["last_start_grid_us"] = Korva::Benchmarks::MedianOf(gridSide.lastStarts);
  state.counters["last_start_scheduler_us"] = Korva::Benchmarks::MedianOf(taskSide.lastStarts);
  state.counters["parallel_runs"] = grid.core.GetParallelRunsCount();
}

void MulticoreKorva(benchmark::State& state)
{
  RunPacedRows(state, true);
}

void MulticoreStd(benchmark::State& state)
{
  RunPacedRows(state, false);
}

} // namespace

BENCHMARK(EmptyGridKorva)->Name("EmptyGrid8x6/Korva");
BENCHMARK(EmptyGridStd)->Name("EmptyGrid8x6/Std");
BENCHMARK(EmptyGridFullWayKorva)->Name("EmptyGridFullWay8x6/Korva");
BENCHMARK(EmptyGridStd)->Name("EmptyGridFullWay8x6/Std");
// Interleaved pairs: each case runs both sides, stretch by stretch, and
// reports its own side's time.
BENCHMARK_CAPTURE(Gains48, Korva, true)->UseManualTime();
BENCHMARK_CAPTURE(Gains48, Std, false)->UseManualTime();
BENCHMARK_CAPTURE(BuiltInCells48, Korva, true)->UseManualTime();
BENCHMARK_CAPTURE(BuiltInCells48, Std, false)->UseManualTime();
// Argument 1: blocks paced like audio blocks (the pool sleeps between them);
// 0: back to back, which shows what the wake-ups cost.
BENCHMARK(MulticoreKorva)->Name("Multicore8Rows/Korva")->Arg(1)->Arg(0)->UseManualTime()->Iterations(400);
BENCHMARK(MulticoreStd)->Name("Multicore8Rows/Std")->Arg(1)->Arg(0)->UseManualTime()->Iterations(400);
// The grid's parallel block against the bare scheduler running the same
// row tasks (aim: within 1.15x).
BENCHMARK_CAPTURE(MulticoreOverScheduler, Korva, true)
    ->Name("Multicore8RowsOverScheduler/Korva")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(400);
BENCHMARK_CAPTURE(MulticoreOverScheduler, Std, false)
    ->Name("Multicore8RowsOverScheduler/Std")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(400);

KORVA_PAIRED_BENCHMARK_MAIN("our time over the ideal doing the same work (memcpy of the buffers, a hand loop of the "
                            "same gains) and, for Multicore8Rows, the parallel rows over the same rows in order "
                            "(its inverse is the speed-up; the ideal is 1 / min(rows, processors)); for "
                            "Multicore8RowsOverScheduler, the parallel grid over a bare scheduler running the same "
                            "row tasks")
