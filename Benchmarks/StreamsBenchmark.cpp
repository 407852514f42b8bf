// The stream functions on contiguous blocks against memcpy on the same
// buffers, and against plain loops doing the same arithmetic. After the usual
// table the program prints, per block size, nanoseconds per sample and the
// ratios to memcpy and to the plain loop.

#include "Korva/Audio/DSP/AudioStreamFunctions.h"
#include "Korva/Audio/DSP/CAudioStreams.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "BenchmarkMain.h"

namespace {

using namespace Korva::Audio::DSP;

// Two channels of source and destination samples, the streams over them.
struct CBuffers
{
  // Each stream is built from the data pointer of its vector, so the vectors must not be resized
  // afterwards, and a copied CBuffers would have streams tied to the buffers of the original.
  explicit CBuffers(int samples)
      : a(samples), b(samples), out(samples), streamA(a.data(), samples), streamB(b.data(), samples),
        streamOut(out.data(), samples), vectorA(1, &streamA), vectorB(1, &streamB), vectorOut(1, &streamOut)
  {
    for (int index = 0; index < samples; ++index)
    {
      a[index] = std::sin(index * 0.01f);
      b[index] = std::cos(index * 0.013f);
      out[index] = 0.25f;
    }
  }
  // Members are initialised in the order they are declared. The sample vectors must stay ahead of
  // the streams, and the streams ahead of the CAudioStreams that take their addresses.
  std::vector<float> a, b, out;
  CAudioStream streamA, streamB, streamOut;
  CAudioStreams vectorA, vectorB, vectorOut;
};

void CopyKorva(benchmark::State& state)
{
  CBuffers buffers(static_cast<int>(state.range(0)));
  for (auto _ : state)
  {
    CopyStream(buffers.streamA, buffers.streamOut, static_cast<int>(state.range(0)));
    // Makes the compiler assume that memory is read and changed here, so that it does not merge
    // the writes of repeated runs.
    benchmark::ClobberMemory();
  }
}

void CopyMemcpy(benchmark::State& state)
{
  CBuffers buffers(static_cast<int>(state.range(0)));
  for (auto _ : state)
  {
    std::memcpy(buffers.out.data(), buffers.a.data(), sizeof(float) * state.range(0));
    benchmark::ClobberMemory();
  }
}

void AddKorva(benchmark::State& state)
{
  CBuffers buffers(static_cast<int>(state.range(0)));
  for (auto _ : state)
  {
    // The output is not reset between runs and keeps accumulating, here as in AddLoop, so both
    // sides do the same work on the same kind of values.
    AddStream(buffers.streamA, buffers.streamOut, static_cast<int>(state.range(0)));
    benchmark::ClobberMemory();
  }
}

void AddLoop(benchmark::State& state)
{
  CBuffers buffers(static_cast<int>(state.range(0)));
  const int samples = static_cast<int>(state.range(0));
  for (auto _ : state)
  {
    float* out = buffers.out.data();
    const float* a = buffers.a.data();
    for (int index = 0; index < samples; ++index)
      out[index] += a[index];
    benchmark::ClobberMemory();
  }
}

// Each run fades across a quarter of the block and holds the end gain, the
// shape of a bypass crossfade that lands inside the block.
void CrossFadeKorva(benchmark::State& state)
{
  CBuffers buffers(static_cast<int>(state.range(0)));
  const int samples = static_cast<int>(state.range(0));
  // With 64 samples the step is 0.0625 and the gain reaches 1 after 16 samples, leaving 48 at the
  // end gain. With 256 samples it takes 64.
  const float step = 4.0f / samples;
  for (auto _ : state)
  {
    float gain = 0.0f;
    CrossFadeStreams(buffers.vectorA, buffers.vectorB, buffers.vectorOut, samples, gain, -1, step);
    benchmark::DoNotOptimize(gain);
    benchmark::ClobberMemory();
  }
}

void CrossFadeLoop(benchmark::State& state)
{
  CBuffers buffers(static_cast<int>(state.range(0)));
  const int samples = static_cast<int>(state.range(0));
  const float step = 4.0f / samples;
  for (auto _ : state)
  {
    // Starts again at 0 in each run; otherwise the second run would begin at 1 and have no fade
    // left to measure.
    float gain = 0.0f;
    float* out = buffers.out.data();
    const float* a = buffers.a.data();
    const float* b = buffers.b.data();
    for (int index = 0; index < samples; ++index)
    {
      // Gain 0 gives a and gain 1 gives b. With a = 0.2, b = 0.6 and a gain of 0.25 the result is
      // 0.3.
      const float value = a[index] + (b[index] - a[index]) * gain;
      // Magnitudes below the smallest normal float are written as 0, so no denormals reach the
      // output.
      out[index] = std::fabs(value) < 1.1754944e-38f ? 0.0f : value;
      // The gain moves after it is used, so the first sample has gain 0. The clamp holds it at 1
      // once the fade is done.
      gain = std::min(1.0f, std::max(0.0f, gain + step));
    }
    benchmark::DoNotOptimize(gain);
    benchmark::ClobberMemory();
  }
}

// PrintRatios looks results up by function name and block size, as in "CopyKorva/64". A renamed
// function or a new size must be changed there too, or its row is missing.
BENCHMARK(CopyKorva)->Arg(64)->Arg(256)->Arg(4096);
BENCHMARK(CopyMemcpy)->Arg(64)->Arg(256)->Arg(4096);
BENCHMARK(AddKorva)->Arg(64)->Arg(256)->Arg(4096);
BENCHMARK(AddLoop)->Arg(64)->Arg(256)->Arg(4096);
BENCHMARK(CrossFadeKorva)->Arg(64)->Arg(256)->Arg(4096);
BENCHMARK(CrossFadeLoop)->Arg(64)->Arg(256)->Arg(4096);

// The shared table, then ns per sample and the ratios of each operation.
class CRatioReporter : public Korva::Benchmarking::CReporter
{
public:
  CRatioReporter()
    : CReporter("our stream functions over memcpy (and over a plain loop doing the same work) on the same "
                "buffers; 1.5 or below against memcpy is the aim for copies.")
  {
  }

  void ReportRuns(const std::vector<Run>& runs) override
  {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
  }

  void PrintRatios() const
  {
    std::printf("\n%-10s %7s %12s %12s %12s\n", "Case", "Samples", "ns/sample", "vs memcpy", "vs loop");
    for (const char* operation : {"Copy", "Add", "CrossFade"})
      for (const char* samples : {"64", "256", "4096"})
      {
        const double korva = Find(std::string(operation) + "Korva/" + samples);
        const double memcpyTime = Find(std::string("CopyMemcpy/") + samples);
        // There is no CopyLoop, so Find gives 0 for Copy and the last column stays empty.
        const double loop = Find(std::string(operation) + "Loop/" + samples);
        // 0 means the benchmark did not run, for instance because a filter left it out. Skipping
        // the row also keeps the division below valid.
        if (korva <= 0.0 || memcpyTime <= 0.0)
          continue;
        // The cases set no time unit, so times are in nanoseconds: 32 ns for 64 samples prints 0.5
        // per sample, and against a memcpy of 16 ns a ratio of 2.00. Add and CrossFade are also
        // held against the plain copy.
        std::printf("%-10s %7s %12.4f %12.2f", operation, samples, korva / std::stod(samples), korva / memcpyTime);
        if (loop > 0.0)
          std::printf(" %12.2f", korva / loop);
        std::printf("\n");
      }
  }

private:
  double Find(const std::string& name) const
  {
    const auto found = m_times.find(name);
    return found != m_times.end() ? found->second : 0.0;
  }

  std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
  CRatioReporter reporter;
  const int result = Korva::Benchmarking::RunBenchmarks(argc, argv, reporter);
  // Must follow the run, since ReportRuns fills the times during it.
  reporter.PrintRatios();
  return result;
}
