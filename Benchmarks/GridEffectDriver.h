// The product's VST2 effect as a bare host of a benchmark drives it: opened
// at 48 kHz with 128-frame blocks, its grid filled cell by cell with Debian
// VST2 plug-ins or built-in effects, its state saved and handed back, and
// its blocks timed against the block period a device would pace them at.
#pragma once

#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"
#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyValue.h"
#include "KorvaExt/VSTPlugin/CVSTPlug.h"
#include "KorvaExt/VSTPlugin/VSTPluginEntry.h"
#include "Products/Trellion/TrellionDefinition.h"
#include "Products/Trellion/TrellionLayout.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace Korva::Benchmarks {

constexpr double kGridRate = 48000.0;
constexpr int kGridFrames = 128;
constexpr int kGridRows = 2;
constexpr int kGridColumns = 3;
inline const auto kGridBlockPeriod = std::chrono::nanoseconds(static_cast<long long>(kGridFrames / kGridRate * 1e9));

// Chorus, EQ, Compressor, Echo and Reverb.
inline const char* const kGridBuiltIns[] = {
    "{CB42E04B-F771-4880-82AC-57A284CDB8D0}", "{1AD8E4DB-AABD-4E69-972A-124558AB5ED3}",
    "{8062F711-6BE7-4F6A-85CD-C0A71794F225}", "{6D7CEC42-D610-4006-AAF3-71E446A82022}",
    "{74B23332-66DA-47B6-886D-74A832F21900}",
};

// What a cell may hold: a plug-in's path or a built-in's class id.
struct SCellKind
{
  const char* name;
  bool builtIn;
};

// What the audio thread saw on one side of a run; the host's thread counts
// its loads. The page faults are the audio thread's own, taken inside its
// blocks (a page first touched there, or one the kernel had to look up
// again). Of the blocks over budget: how many ran while the host's thread
// was inside a state call, the time they spent off the processor (the
// block's time less the thread's processor time) and the times they gave
// the processor up waiting (for a lock, a page) or were preempted.
struct SBlockFigures
{
  std::atomic<long long> blocks{0};
  std::atomic<long long> nanoseconds{0};
  std::atomic<long long> overBudget{0};
  std::atomic<long long> overBudgetInStateCall{0};
  std::atomic<long long> worstNanoseconds{0};
  std::atomic<long long> pageFaults{0};
  std::atomic<long long> pageFaultsOverBudget{0};
  std::atomic<long long> offProcessorOverBudgetNanoseconds{0};
  std::atomic<long long> waitsOverBudget{0};
  std::atomic<long long> preemptionsOverBudget{0};
  long long loads = 0;
};

// The calling thread's page faults, processor time and context switches
// so far.
struct SThreadUsage
{
  long long pageFaults = 0;
  long long processorNanoseconds = 0;
  long long waits = 0;
  long long preemptions = 0;

  static SThreadUsage Now()
  {
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) != 0)
      return {};
    const auto nanoseconds = [](const timeval& time) {
      return static_cast<long long>(time.tv_sec) * 1000000000LL + static_cast<long long>(time.tv_usec) * 1000LL;
    };
    return {static_cast<long long>(usage.ru_minflt + usage.ru_majflt),
            nanoseconds(usage.ru_utime) + nanoseconds(usage.ru_stime), static_cast<long long>(usage.ru_nvcsw),
            static_cast<long long>(usage.ru_nivcsw)};
  }
};

class CGridEffect
{
public:
  CGridEffect() : m_effect(KorvaExt::VSTPlugin::CreateVSTPlugInstance(&BareHost, 1, &FillRecord))
  {
    Dispatch(VST2::effOpen, 0, nullptr);
    m_effect->dispatcher(m_effect, VST2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(kGridRate));
    Dispatch(VST2::effSetBlockSize, kGridFrames, nullptr);
    Dispatch(VST2::effMainsChanged, 1, nullptr);
    m_plug = KorvaExt::VSTPlugin::CVSTPlug::FromEffect(m_effect);
    m_in.assign(static_cast<size_t>(std::max(m_effect->numInputs, 2)), std::vector<float>(kGridFrames, 0.0f));
    m_out.assign(static_cast<size_t>(std::max(m_effect->numOutputs, 2)), std::vector<float>(kGridFrames, 0.0f));
    for (auto& channel : m_in)
      m_inPointers.push_back(channel.data());
    for (auto& channel : m_out)
      m_outPointers.push_back(channel.data());
  }
  ~CGridEffect() { Dispatch(VST2::effClose, 0, nullptr); }
  CGridEffect(const CGridEffect&) = delete;
  CGridEffect& operator=(const CGridEffect&) = delete;

  VST2::AEffect& Effect() { return *m_effect; }
  intptr_t Dispatch(int32_t opcode, intptr_t value, void* data)
  {
    return m_effect->dispatcher(m_effect, opcode, 0, value, data, 0.0f);
  }

  // A grid of new instances, pick(cell index) telling each cell's kind; a
  // cell whose plug-in does not open stays as it was.
  template <class TPick>
  void LoadGrid(TPick pick)
  {
    namespace Grid = PluginsFilters::Grid;
    Audio::Plugin::CAudioPluginInternalsBase& internals = m_plug->GetInternals();
    for (int index = 0; index < kGridRows * kGridColumns; ++index)
    {
      const int cell = Grid::GridCell(Grid::CRow(index / kGridColumns),
                                      Grid::CColumn(Grid::kFirstGridColumn + index % kGridColumns));
      Audio::PluginHost::CAudioPluginPropertyValue* value = NewCellValue(pick(index));
      if (value == nullptr)
        continue;
      value->ConnectMetadata(const_cast<Runtime::IClonableNamedObjectsFactory*>(
          internals.GetCore().GetInputCustomPropertiesInfo().GetAt(cell)->GetMetadata()));
      value->InitAudio({kGridRate, kGridFrames, 2, 2, 0, 0, false});
      internals.GetInputCustomProperties().GetItem(cell).SetValueAdopt(value);
    }
  }

  std::vector<char> SaveState()
  {
    void* chunk = nullptr;
    const intptr_t size = Dispatch(VST2::effGetChunk, 0, &chunk);
    if (size <= 0 || chunk == nullptr)
      return {};
    return {static_cast<const char*>(chunk), static_cast<const char*>(chunk) + size};
  }
  // The state call is counted odd while it runs, for the blocks to tell
  // whether they ran beside one.
  void LoadState(std::vector<char>& state)
  {
    m_stateCalls.fetch_add(1);
    Dispatch(VST2::effSetChunk, static_cast<intptr_t>(state.size()), state.data());
    m_stateCalls.fetch_add(1);
  }

  // One block of a sine, timed into figures, then (paced) the rest of the
  // block period slept as a device's callback waits for its next period.
  void Block(SBlockFigures& figures, bool paced = true)
  {
    for (auto& channel : m_in)
      for (int k = 0; k < kGridFrames; ++k)
        channel[static_cast<size_t>(k)] = 0.3f * std::sin(0.01f * static_cast<float>(m_position + k));
    m_position += kGridFrames;
    const SThreadUsage before = SThreadUsage::Now();
    const unsigned long long callsBefore = m_stateCalls.load();
    const auto start = std::chrono::steady_clock::now();
    m_effect->processReplacing(m_effect, m_inPointers.data(), m_outPointers.data(), kGridFrames);
    const long long took =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    const unsigned long long callsAfter = m_stateCalls.load();
    const SThreadUsage after = SThreadUsage::Now();
    figures.blocks.fetch_add(1, std::memory_order_relaxed);
    figures.nanoseconds.fetch_add(took, std::memory_order_relaxed);
    figures.pageFaults.fetch_add(after.pageFaults - before.pageFaults, std::memory_order_relaxed);
    if (took > kGridBlockPeriod.count())
    {
      figures.overBudget.fetch_add(1, std::memory_order_relaxed);
      figures.pageFaultsOverBudget.fetch_add(after.pageFaults - before.pageFaults, std::memory_order_relaxed);
      // The usage's clock ticks coarser than the block's: never below 0.
      figures.offProcessorOverBudgetNanoseconds.fetch_add(
          std::max(took - (after.processorNanoseconds - before.processorNanoseconds), 0LL), std::memory_order_relaxed);
      figures.waitsOverBudget.fetch_add(after.waits - before.waits, std::memory_order_relaxed);
      figures.preemptionsOverBudget.fetch_add(after.preemptions - before.preemptions, std::memory_order_relaxed);
      if (callsBefore % 2 == 1 || callsAfter != callsBefore)
        figures.overBudgetInStateCall.fetch_add(1, std::memory_order_relaxed);
    }
    if (took > figures.worstNanoseconds.load(std::memory_order_relaxed))
      figures.worstNanoseconds.store(took, std::memory_order_relaxed);
    if (paced)
      std::this_thread::sleep_until(start + kGridBlockPeriod);
  }

  // A host's callback as a bare host answers it: the version, nothing
  // else, from any thread.
  static intptr_t BareHost(VST2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
  {
    return opcode == VST2::audioMasterVersion ? 2400 : 0;
  }

private:
  static void FillRecord(Audio::Plugin::PluginCreationRecord& record)
  {
    namespace Definition = PluginsFilters::TrellionDefinition;
    record.core = Definition::CreateCore(PluginsFilters::EDeliverable::kEffect);
    record.productInfo = &Definition::GetProductInfo(PluginsFilters::EDeliverable::kEffect);
    record.packageInfo = &Definition::GetPackageInfo();
    record.options = Definition::GetOptions(PluginsFilters::EDeliverable::kEffect);
  }
  static Audio::PluginHost::CAudioPluginPropertyValue* NewCellValue(const SCellKind& kind)
  {
    if (kind.builtIn)
    {
      auto* value = new Audio::PluginHost::CBuiltInPluginPropertyValue();
      if (value->LoadPluginById(kind.name))
        return value;
      delete value;
      return nullptr;
    }
    auto* value = new Audio::VSTHost::CVSTPluginPropertyValue();
    if (value->OpenPlugin(kind.name, 0))
      return value;
    delete value;
    return nullptr;
  }

  VST2::AEffect* m_effect;
  KorvaExt::VSTPlugin::CVSTPlug* m_plug = nullptr;
  std::vector<std::vector<float>> m_in;
  std::vector<std::vector<float>> m_out;
  std::vector<float*> m_inPointers;
  std::vector<float*> m_outPointers;
  long long m_position = 0;
  // Raised before and after each state call (see LoadState).
  std::atomic<unsigned long long> m_stateCalls{0};
};

} // namespace Korva::Benchmarks
