// Undo history of a large state in which one value changes per step: time of
// one recorded step and the heap the history keeps per step. Unchanged values
// and unchanged nested levels are shared with the previous snapshot, so a step
// should cost the changed value, the levels that hold it and one table of
// names per such level, not a copy of the state.
#include "BenchmarkMain.h"
#include "HeapCounting.h"

#include "Korva/Serialization/History/CIncrementalHistoryManager.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Serializers/ISerializable.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <string>
#include <vector>


namespace {
using namespace Korva::Serialization;

// groups nested levels of valuesPerGroup doubles each ("g0" ... with "v0" ...);
// one group and no nesting gives a flat state.
class CLargeState : public virtual ISerializable
{
public:
  CLargeState(int groups, int valuesPerGroup)
      : m_values(static_cast<size_t>(groups), std::vector<double>(static_cast<size_t>(valuesPerGroup), 0.5))
  {
    for (int i = 0; i < valuesPerGroup; ++i)
      m_names.push_back("v" + std::to_string(i));
    for (int g = 0; g < groups; ++g)
      m_groupNames.push_back("g" + std::to_string(g));
  }

  bool SerializeTo(IWriteDataStream& stream) const override
  {
    if (m_values.size() == 1)
      return WriteGroup(stream, 0);
    bool ok = true;
    for (size_t g = 0; g < m_values.size(); ++g)
      ok = stream.WriteObject(m_groupNames[g].c_str(), CGroupWriter(*this, g)) && ok;
    return ok;
  }
  bool DeSerializeFrom(const IReadDataStream&) override { return true; }

  void Change(int step)
  {
    m_values[static_cast<size_t>(step) % m_values.size()][static_cast<size_t>(step) % m_names.size()] += 1.0;
  }

private:
  struct CGroupWriter : public virtual ISerialize
  {
    CGroupWriter(const CLargeState& state, size_t group) : state(state), group(group) {}
    bool SerializeTo(IWriteDataStream& stream) const override { return state.WriteGroup(stream, group); }
    const CLargeState& state;
    size_t group;
  };

  bool WriteGroup(IWriteDataStream& stream, size_t group) const
  {
    bool ok = true;
    for (size_t i = 0; i < m_names.size(); ++i)
      ok = stream.WriteDouble(m_names[i].c_str(), m_values[group][i]) && ok;
    return ok;
  }

  std::vector<std::vector<double>> m_values;
  std::vector<std::string> m_names;
  std::vector<std::string> m_groupNames;
};

void RecordOneChangePerStep(benchmark::State& state)
{
  const int groups = static_cast<int>(state.range(0));
  const int valuesPerGroup = static_cast<int>(state.range(1));
  CLargeState target(groups, valuesPerGroup);
  CIncrementalHistoryManager history(&target);
  history.AddState();

  const long long before = Korva::Benchmarks::LiveHeapBytes();
  int step = 0;
  for (auto _ : state)
  {
    target.Change(step++);
    history.AddState();
  }
  const long long kept = Korva::Benchmarks::LiveHeapBytes() - before;
  // The naive history for comparison: a whole copy of the state per step,
  // as a binary blob (the most compact copy we have).
  CMemDataObject copy;
  target.SerializeTo(copy);
  const double fullCopyBytes = static_cast<double>(copy.GetBinarySize());
  const double bytesPerStep = static_cast<double>(kept) / static_cast<double>(step);
  state.counters["values"] = static_cast<double>(groups) * valuesPerGroup;
  state.counters["bytes_per_step"] = bytesPerStep;
  state.counters["full_copy_bytes"] = fullCopyBytes;
  state.counters["ratio_bytes"] = bytesPerStep / fullCopyBytes;
  state.counters["steps"] = step;
}

// 1000 and 10000 values, flat and in nested levels of 10.
BENCHMARK(RecordOneChangePerStep)
    ->ArgNames({"groups", "per_group"})
    ->Args({1, 1000})
    ->Args({100, 10})
    ->Args({1, 10000})
    ->Args({1000, 10})
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond);
} // namespace

KORVA_BENCHMARK_MAIN("ratio_bytes is the heap a step keeps over a whole copy of the state (its blob); far below 1 "
                     "is good, since a step should keep only what changed.")
