// Reading whole WAV files into interleaved float: our reader against
// libsndfile (sf_readf_float into one block) on the same files, in the same
// run. Stereo 16-bit, 24-bit and 32-bit float files of 10 and 100 MB are
// written into a temporary folder at start-up and removed at the end.
//
// Counters: ours_ms and sndfile_ms are the median time of one whole-file read
// over several alternating reads; ratio is ours_ms / sndfile_ms (aim: 1.2 or
// below).
#include <Korva/Audio/IO/CWavCodec.h>

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>
#include "BenchmarkMain.h"

namespace {

using namespace Korva::Audio;
using Clock = std::chrono::steady_clock;

// Set by main before any file is written; FilePath builds every path from it.
std::filesystem::path gFolder;

struct CFileKind
{
  const char* name;
  uint32_t formatTag;
  uint32_t bits;
};

// A kind is an index into this table. The loop in main and the arguments of ReadWholeFile both
// spell out 0 to 2, so a new row needs both extended.
const CFileKind kKinds[] = {{"pcm16", WAVE_FORMAT_PCM, 16}, {"pcm24", WAVE_FORMAT_PCM, 24},
                            {"float", WAVE_FORMAT_IEEE_FLOAT, 32}};
// The sizes main writes. ReadWholeFile lists its own 10 and 100, and a size found only there would
// name a file that was never written.
const int kMegabytes[] = {10, 100};

// Writer and readers both get the name here, so they agree on it: kind 1 at 10 gives
// pcm24-10MB.wav.
std::string FilePath(int kind, int megabytes)
{
  return (gFolder / (std::string(kKinds[kind].name) + "-" + std::to_string(megabytes) + "MB.wav")).string();
}

// Noise of a plausible level in the file's own format, written by our writer.
void WriteFile(int kind, int megabytes)
{
  const CFileKind& k = kKinds[kind];
  const WavDataFormat format{WAV_CONTAINER_RIFF, k.formatTag, 2, 48000, k.bits};
  CWavCodec codec{};
  if (CWavCodec::InitFileWrite(&codec, FilePath(kind, megabytes).c_str(), &format, nullptr, 0) != 1)
    std::abort();
  // Each file has its own fixed seed, such as 1100 for pcm24 at 100 MB, so a rerun draws the same
  // noise.
  std::mt19937 generator(unsigned(kind * 1000 + megabytes));
  std::vector<uint8_t> piece(1 << 20);
  const int bytesPerSample = int(k.bits / 8);
  for (int mb = 0; mb < megabytes; ++mb)
  {
    // Stops before a sample that would run past the piece: 1048576 bytes hold 349525 samples of 3
    // bytes, and the one byte left over stays zero.
    for (size_t i = 0; i + size_t(bytesPerSample) <= piece.size(); i += size_t(bytesPerSample))
    {
      if (k.formatTag == WAVE_FORMAT_IEEE_FLOAT)
      {
        const float value = std::uniform_real_distribution<float>(-0.9f, 0.9f)(generator);
        std::memcpy(&piece[i], &value, 4);
      }
      else
      {
        const uint32_t value = generator();
        // Copies only the 2 or 3 bytes a sample needs out of the 4 random ones.
        std::memcpy(&piece[i], &value, size_t(bytesPerSample));
      }
    }
    CWavCodec::WriteRaw(&codec, piece.data(), piece.size());
  }
  CWavCodec::Close(&codec);
}

// The clock covers opening, allocating and decoding, as in SndfileMs; the null check and the free
// come after it stops.
double OursMs(const std::string& path)
{
  const auto start = Clock::now();
  uint32_t channels = 0, rate = 0;
  uint64_t frames = 0;
  float* samples = CWavCodec::OpenFileAndReadAllFloat(path.c_str(), &channels, &rate, &frames, nullptr);
  benchmark::DoNotOptimize(samples);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (samples == nullptr)
    std::abort();
  std::free(samples);
  return ms;
}

double SndfileMs(const std::string& path)
{
  const auto start = Clock::now();
  // libsndfile wants the format field zero when it opens a file for reading, hence the braces.
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr)
    std::abort();
  // One float for each channel of each frame: 10 MB of stereo pcm16 is 2621440 frames and needs
  // 20971520 bytes.
  float* samples = static_cast<float*>(std::malloc(size_t(info.frames) * size_t(info.channels) * sizeof(float)));
  const sf_count_t read = sf_readf_float(file, samples, info.frames);
  benchmark::DoNotOptimize(samples);
  sf_close(file);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  // sf_readf_float counts frames, not samples. A short read would give too small a time, so it
  // ends the program.
  if (read != info.frames)
    std::abort();
  std::free(samples);
  return ms;
}

// Takes a copy because nth_element reorders it, which lets the caller pass the same list twice.
// The list must not be empty; 5 values give index 2 and 15 give index 7, the exact middle.
double Median(std::vector<double> values)
{
  std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
  return values[values.size() / 2];
}

void ReadWholeFile(benchmark::State& state)
{
  const int kind = int(state.range(0));
  const int megabytes = int(state.range(1));
  const std::string path = FilePath(kind, megabytes);
  // Odd counts, so that the median is a time really measured; large files get fewer reads to keep
  // the run short.
  const int reads = megabytes >= 100 ? 5 : 15;
  for (auto _ : state)
  {
    std::vector<double> ours, reference;
    // The two readers take turns, so a slow spell of the machine falls on both rather than on one
    // side.
    for (int i = 0; i < reads; ++i)
    {
      ours.push_back(OursMs(path));
      reference.push_back(SndfileMs(path));
    }
    state.counters["ours_ms"] = Median(ours);
    state.counters["sndfile_ms"] = Median(reference);
    // A ratio of medians, not a median of ratios: 12 ms against 10 ms gives 1.2.
    state.counters["ratio"] = Median(ours) / Median(reference);
  }
  state.SetLabel(std::string(kKinds[kind].name) + " " + std::to_string(megabytes) + " MB");
}

// One iteration is enough because the body repeats the reads itself. The row's own time therefore
// spans all reads of both libraries; the counters hold the time of one.
BENCHMARK(ReadWholeFile)
    ->ArgsProduct({{0, 1, 2}, {10, 100}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  // mkdtemp writes the final name over the X characters, so this has to be a writable array.
  char folder[] = "/tmp/korva-wav-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr)
    return 1;
  gFolder = folder;
  for (int kind = 0; kind < 3; ++kind)
    for (int megabytes : kMegabytes)
      WriteFile(kind, megabytes);
  // The result is kept rather than returned at once, so the folder is also removed when
  // RunBenchmarks gives 1 for an unknown argument. An abort in a read skips the removal.
  const int result = Korva::Benchmarking::RunBenchmarks(
    argc, argv, "ratio = ours_ms / sndfile_ms, our reader over libsndfile on the same file; 1.2 or below is the aim.");
  std::filesystem::remove_all(gFolder);
  return result;
}
