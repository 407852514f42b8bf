// The network stream codec against libwavpack 5 (Debian's, the same library
// the wavpack tool runs) on the same float material (10 s of 48 kHz stereo
// music-like float samples), at the same block length (640 samples, one
// network packet) and the matching modes: very high with extra level 1 (the
// send side's, wavpack -hh -x1) and default (wavpack's default). The encode
// pairs run both coders in every iteration, on the same half-second stretch,
// each in a context of its own; the sizes are of the whole ten seconds coded
// in one context. Counters: "bytes" the compressed size, "size_vs_wavpack"
// our size over libwavpack's (aim: 1.02 or below), "x_realtime" seconds of
// audio per second of the case's own side's encoding, in the thread's
// processor time (aim: 50), "ratio" our time over libwavpack's, the median
// of the iterations'.
// The Packets cases code as the network send side does: a new encoder (and a
// new libwavpack context) for every 640-sample packet.
#include "InterleavedRun.h"
#include "RatioReporter.h"

#include <Korva/Audio/DSP/Streams/CAudioStream.h>
#include <Korva/Audio/IO/CAudioData.h>
#include <Korva/Audio/IO/StreamCodec/StreamDecoder.h>
#include <Korva/Audio/IO/StreamCodec/StreamEncoder.h>
#include <Korva/Audio/IO/StreamCodec/WavpackStreamEncoder.h>

#include <benchmark/benchmark.h>
#include <wavpack/wavpack.h>

#include <cmath>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

using namespace Korva::Audio::DSP;

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr uint32_t kFrames = 10 * kRate;
constexpr int kBlock = 640;

const std::vector<int32_t>& Material()
{
  static const std::vector<int32_t> samples = [] {
    std::vector<int32_t> out(size_t(kFrames) * kChannels);
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0.0f, 0.002f);
    for (uint32_t f = 0; f < kFrames; ++f)
    {
      const float t = float(f) / kRate;
      const float common = 0.3f * std::sin(2 * float(M_PI) * 220 * t + 2 * std::sin(t)) +
                           0.15f * std::sin(2 * float(M_PI) * 331 * t) * std::sin(0.7f * t);
      for (int c = 0; c < kChannels; ++c)
      {
        const float v = common * (c ? 0.8f : 1.0f) + 0.1f * std::sin(2 * float(M_PI) * (440 + 3 * c) * t) + noise(random);
        std::memcpy(&out[size_t(f) * kChannels + size_t(c)], &v, 4);
      }
    }
    return out;
  }();
  return samples;
}

int Collect(void* identifier, void* bytes, int32_t count)
{
  auto* out = static_cast<std::vector<uint8_t>*>(identifier);
  out->insert(out->end(), static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + count);
  return 1;
}

// A stretch of the material: the encode pairs code half a second a stretch,
// each iteration the next half second of the ten, so that a case runs many
// iterations and its ratio rests on all of them.
constexpr uint32_t kStretchFrames = kRate / 2;
constexpr uint32_t kStretches = kFrames / kStretchFrames;

const int32_t* StretchAt(uint32_t stretch)
{
  return Material().data() + size_t(stretch % kStretches) * kStretchFrames * kChannels;
}

// A coder's output: its main stream, and its correction stream when it
// writes one.
struct SPair
{
  std::vector<uint8_t> main, correction;
};

// Our codec and libwavpack configured alike for the benchmark's material:
// its channels and rate, one network packet a block, floats (full scale at
// exponent 127) or 16-bit integers.
StreamCodecConfig OurConfig(bool floats, int flags, int xmode)
{
  StreamCodecConfig config{};
  config.bitsPerSample = floats ? 32 : 16;
  config.bytesPerSample = floats ? 4 : 2;
  config.floatNormExp = floats ? 127 : 0;
  config.configFlags = flags;
  config.xmode = xmode;
  config.channelCount = kChannels;
  config.channelMask = 3;
  config.sampleRate = kRate;
  config.customBlockSamples = kBlock;
  return config;
}

WavpackConfig WavpackConfigFor(bool floats, int flags, int xmode)
{
  WavpackConfig config{};
  config.bits_per_sample = floats ? 32 : 16;
  config.bytes_per_sample = floats ? 4 : 2;
  config.float_norm_exp = floats ? 127 : 0;
  config.flags = flags;
  config.xmode = xmode;
  config.num_channels = kChannels;
  config.channel_mask = 3;
  config.sample_rate = kRate;
  config.block_samples = kBlock;
  return config;
}

SPair RunOurs(const StreamCodecConfig& config, const int32_t* samples, uint32_t frames)
{
  SPair out;
  out.main.reserve(size_t(frames) * kChannels * 4);
  StreamCodecContext* context = OpenStreamEncoder(Collect, &out.main, &out.correction);
  if (!SetStreamConfiguration(context, &config, -1, nullptr) || !InitStreamPacking(context) ||
      !PackStreamSamples(context, samples, frames) || !FlushStreamSamples(context))
    out = SPair{};
  CloseStreamCodec(context);
  return out;
}

int CollectWavpack(void* identifier, void* bytes, int32_t count) { return Collect(identifier, bytes, count); }

// libwavpack takes its samples by a non-const pointer: it is given a copy.
SPair RunWavpack(WavpackConfig config, int32_t* samples, uint32_t frames)
{
  SPair out;
  out.main.reserve(size_t(frames) * kChannels * 4);
  WavpackContext* context = WavpackOpenFileOutput(CollectWavpack, &out.main, &out.correction);
  if (!WavpackSetConfiguration64(context, &config, frames, nullptr) || !WavpackPackInit(context) ||
      !WavpackPackSamples(context, samples, frames) || !WavpackFlushSamples(context))
    out = SPair{};
  WavpackCloseFile(context);
  return out;
}

std::vector<uint8_t> EncodeOurs(bool veryHigh, const int32_t* samples, uint32_t frames)
{
  return RunOurs(OurConfig(true, veryHigh ? (ConfigExtraMode | ConfigVeryHighFlag) : 0, veryHigh ? 1 : 0), samples,
                 frames)
      .main;
}

std::vector<uint8_t> EncodeWavpack(bool veryHigh, int32_t* samples, uint32_t frames)
{
  return RunWavpack(WavpackConfigFor(true, veryHigh ? (CONFIG_VERY_HIGH_FLAG | CONFIG_HIGH_FLAG | CONFIG_EXTRA_MODE) : 0,
                                     veryHigh ? 1 : 0),
                    samples, frames)
      .main;
}

// Both coders run on this thread alone: its processor time is the measure.
template <class Work>
double SecondsOfCall(Work&& work)
{
  return Korva::Benchmarks::ThreadSecondsOf(1, std::forward<Work>(work));
}

// x_realtime: seconds of audio per second of the case's own side's coding.
void ReportInterleaved(benchmark::State& state, double ownSeconds, size_t bytes, size_t peerBytes)
{
  state.counters["bytes"] = double(bytes);
  if (peerBytes)
    state.counters["size_vs_wavpack"] = double(bytes) / double(peerBytes);
  const double audioSeconds = double(state.iterations()) * kStretchFrames / kRate;
  state.counters["x_realtime"] = ownSeconds > 0.0 ? audioSeconds / ownSeconds : 0.0;
}

// Both coders on the same stretch in every iteration (InterleavedRun.h).
// The sizes compare the whole ten seconds, coded once after the timing.
void EncodeInterleaved(benchmark::State& state, bool ours, bool veryHigh)
{
  std::vector<int32_t> copy(size_t(kStretchFrames) * kChannels);
  uint32_t oursStretch = 0;
  uint32_t theirsStretch = 0;
  double ownSeconds = 0.0;
  const auto own = [&](double seconds, bool mine) {
    if (mine)
      ownSeconds += seconds;
    return seconds;
  };
  Korva::Benchmarks::Interleave(
      state, ours,
      [&] {
        const int32_t* samples = StretchAt(oursStretch++);
        return own(SecondsOfCall([&] { benchmark::DoNotOptimize(EncodeOurs(veryHigh, samples, kStretchFrames)); }),
                   ours);
      },
      [&] {
        const int32_t* samples = StretchAt(theirsStretch++);
        std::memcpy(copy.data(), samples, copy.size() * sizeof(int32_t));
        return own(
            SecondsOfCall([&] { benchmark::DoNotOptimize(EncodeWavpack(veryHigh, copy.data(), kStretchFrames)); }),
            !ours);
      });
  std::vector<int32_t> whole = Material();
  const size_t theirBytes = EncodeWavpack(veryHigh, whole.data(), kFrames).size();
  if (ours)
    ReportInterleaved(state, ownSeconds, EncodeOurs(veryHigh, Material().data(), kFrames).size(), theirBytes);
  else
    ReportInterleaved(state, ownSeconds, theirBytes, 0);
}

void BM_EncodeVeryHighX1_Korva(benchmark::State& state)
{
  EncodeInterleaved(state, true, true);
}
void BM_EncodeVeryHighX1_Std(benchmark::State& state)
{
  EncodeInterleaved(state, false, true);
}
void BM_EncodeDefault_Korva(benchmark::State& state)
{
  EncodeInterleaved(state, true, false);
}
void BM_EncodeDefault_Std(benchmark::State& state)
{
  EncodeInterleaved(state, false, false);
}

void Report(benchmark::State& state, size_t bytes, size_t peerBytes)
{
  state.counters["bytes"] = double(bytes);
  if (peerBytes)
    state.counters["size_vs_wavpack"] = double(bytes) / double(peerBytes);
  state.counters["x_realtime"] =
      benchmark::Counter(double(kFrames) / kRate, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_EncodePackets_Korva(benchmark::State& state)
{
  // The packets as planar views of the material's two channels.
  std::vector<float> planar[2];
  for (int c = 0; c < 2; ++c)
  {
    planar[c].resize(kFrames);
    for (uint32_t f = 0; f < kFrames; ++f)
      std::memcpy(&planar[c][f], &Material()[size_t(f) * 2 + size_t(c)], 4);
  }
  std::vector<uint8_t> out(size_t(WavpackStreamBaseEncoder::GetMaxEncodedSize(kBlock, 2)));
  size_t bytes = 0;
  for (auto _ : state)
  {
    bytes = 0;
    for (uint32_t at = 0; at + kBlock <= kFrames; at += kBlock)
    {
      Korva::Audio::CAudioData packet;
      packet.GetChannels().SetSize(2);
      for (int c = 0; c < 2; ++c)
        packet.GetChannels()[c].Attach(planar[c].data() + at, kBlock, 0, 1, false);
      WavpackStreamSingleFrameEncoder encoder(2);
      encoder.Configure(kBlock, kRate);
      encoder.SetLosslessMode(3);
      bytes += size_t(encoder.EncodeFrame(packet.GetStreams(), out.data(), kBlock));
    }
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, bytes, 0);
}

void BM_EncodePackets_Std(benchmark::State& state)
{
  std::vector<int32_t> samples = Material();
  size_t bytes = 0;
  for (auto _ : state)
  {
    bytes = 0;
    for (uint32_t at = 0; at + kBlock <= kFrames; at += kBlock)
    {
      WavpackConfig config{};
      config.bits_per_sample = 32;
      config.bytes_per_sample = 4;
      config.float_norm_exp = 127;
      config.num_channels = kChannels;
      config.channel_mask = 3;
      config.sample_rate = kRate;
      config.block_samples = kBlock;
      config.flags = CONFIG_VERY_HIGH_FLAG | CONFIG_HIGH_FLAG | CONFIG_EXTRA_MODE;
      config.xmode = 1;
      std::vector<uint8_t> out;
      WavpackContext* context = WavpackOpenFileOutput(CollectWavpack, &out, nullptr);
      if (WavpackSetConfiguration64(context, &config, -1, nullptr) && WavpackPackInit(context) &&
          WavpackPackSamples(context, samples.data() + size_t(at) * 2, kBlock))
        WavpackFlushSamples(context);
      WavpackCloseFile(context);
      bytes += out.size();
    }
  }
  Report(state, bytes, 0);
}

// Decoding as the receive side does: a decoder per frame (one block).
void BM_DecodeVeryHighX1_Korva(benchmark::State& state)
{
  const std::vector<uint8_t> frames = EncodeOurs(true, Material().data(), kFrames);
  std::vector<int32_t> out(size_t(kBlock) * kChannels);
  for (auto _ : state)
  {
    size_t at = 0;
    while (at + 12 <= frames.size())
    {
      const size_t length = size_t(frames[at + 4] | frames[at + 5] << 8) + 6;
      StreamCodecContext* context = OpenStreamDecoder(frames.data() + at, length, nullptr, 0, 0, nullptr, 0x800, 0);
      UnpackStreamSamples(context, out.data(), kBlock);
      CloseStreamCodec(context);
      at += length;
    }
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, frames.size(), 0);
}

void BM_DecodeVeryHighX1_Std(benchmark::State& state)
{
  std::vector<int32_t> samples = Material();
  const std::vector<uint8_t> frames = EncodeWavpack(true, samples.data(), kFrames);
  std::vector<int32_t> out(size_t(kBlock) * kChannels);
  for (auto _ : state)
  {
    size_t at = 0;
    while (at + 32 <= frames.size())
    {
      uint32_t ckSize;
      std::memcpy(&ckSize, frames.data() + at + 4, 4);
      const size_t length = size_t(ckSize) + 8;
      char error[80];
      WavpackContext* context = WavpackOpenRawDecoder(const_cast<uint8_t*>(frames.data() + at), int32_t(length),
                                                      nullptr, 0, 0, error, OPEN_NO_CHECKSUM, 0);
      if (context)
      {
        WavpackUnpackSamples(context, out.data(), kBlock);
        WavpackCloseFile(context);
      }
      at += length;
    }
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, frames.size(), 0);
}

// The correction stream of hybrid mode beside libwavpack's correction file
// (wavpack -hh -x1 -b4 -c): the same float material, the send side's very
// high mode at 4 bits per sample, 640-sample blocks, both coders run in
// every iteration on the same stretch of `seconds` seconds. Counters:
// "main_bytes" and "correction_bytes" our two streams, "main_vs_wavpack"
// and "correction_vs_wavpack" each over libwavpack's .wv and .wvc bytes,
// "exact" 1 when our pair decodes to the input bit for bit.
constexpr float kCorrectionBitrate = 4.0f;

SPair EncodeOursWithCorrection(const int32_t* samples, uint32_t frames)
{
  StreamCodecConfig config =
      OurConfig(true, ConfigExtraMode | ConfigVeryHighFlag | ConfigHybridFlag | ConfigCreateCorrection, 1);
  config.bitrate = kCorrectionBitrate;
  return RunOurs(config, samples, frames);
}

SPair EncodeWavpackWithCorrection(int32_t* samples, uint32_t frames)
{
  WavpackConfig config = WavpackConfigFor(
      true, CONFIG_VERY_HIGH_FLAG | CONFIG_HIGH_FLAG | CONFIG_EXTRA_MODE | CONFIG_HYBRID_FLAG | CONFIG_CREATE_WVC, 1);
  config.bitrate = kCorrectionBitrate;
  return RunWavpack(config, samples, frames);
}

// Our pair decoded frame by frame (a block each), as a receiver would.
bool DecodesExactly(const SPair& pair, const int32_t* input, uint32_t frames)
{
  std::vector<int32_t> out(size_t(kBlock) * kChannels);
  size_t at = 0, correctionAt = 0;
  uint32_t done = 0;
  while (at + 12 <= pair.main.size() && correctionAt + 12 <= pair.correction.size())
  {
    const size_t length = size_t(pair.main[at + 4] | pair.main[at + 5] << 8) + 6;
    const size_t correctionLength = size_t(pair.correction[correctionAt + 4] | pair.correction[correctionAt + 5] << 8) + 6;
    StreamCodecContext* context = OpenStreamDecoder(pair.main.data() + at, length, pair.correction.data() + correctionAt,
                                                    correctionLength, 0, nullptr, 0x800, 0);
    const uint32_t got = context ? UnpackStreamSamples(context, out.data(), kBlock) : 0;
    const bool clean = context && GetStreamCrcErrors(context) == 0 && (GetStreamMode(context) & ModeLossless);
    CloseStreamCodec(context);
    if (!clean || got == 0 || done + got > frames ||
        std::memcmp(out.data(), input + size_t(done) * kChannels, size_t(got) * kChannels * sizeof(int32_t)) != 0)
      return false;
    done += got;
    at += length;
    correctionAt += correctionLength;
  }
  return done == frames;
}

void EncodeWithCorrection(benchmark::State& state, bool ours)
{
  const uint32_t frames = uint32_t(state.range(0)) * kRate;
  std::vector<int32_t> copy(Material().begin(), Material().begin() + long(frames) * kChannels);
  double ownSeconds = 0.0;
  SPair mine, theirs;
  Korva::Benchmarks::Interleave(
      state, ours,
      [&] {
        const double seconds = SecondsOfCall([&] { mine = EncodeOursWithCorrection(Material().data(), frames); });
        ownSeconds += ours ? seconds : 0.0;
        return seconds;
      },
      [&] {
        std::memcpy(copy.data(), Material().data(), copy.size() * sizeof(int32_t));
        const double seconds = SecondsOfCall([&] { theirs = EncodeWavpackWithCorrection(copy.data(), frames); });
        ownSeconds += ours ? 0.0 : seconds;
        return seconds;
      });
  const SPair& side = ours ? mine : theirs;
  state.counters["main_bytes"] = double(side.main.size());
  state.counters["correction_bytes"] = double(side.correction.size());
  if (ours && !theirs.main.empty() && !theirs.correction.empty())
  {
    state.counters["main_vs_wavpack"] = double(mine.main.size()) / double(theirs.main.size());
    state.counters["correction_vs_wavpack"] = double(mine.correction.size()) / double(theirs.correction.size());
    state.counters["exact"] = DecodesExactly(mine, Material().data(), frames) ? 1.0 : 0.0;
  }
  state.counters["x_realtime"] =
      ownSeconds > 0.0 ? double(state.iterations()) * double(frames) / kRate / ownSeconds : 0.0;
}

void BM_EncodeWithCorrection_Korva(benchmark::State& state) { EncodeWithCorrection(state, true); }
void BM_EncodeWithCorrection_Std(benchmark::State& state) { EncodeWithCorrection(state, false); }

// The extra-mode levels of the high mode, lossless, on music-like material
// (`state.range(1)` 0: the float material, 1: the same as 16-bit integers),
// `seconds` of it: level 3 tries nine preset entries a block, levels 4 to 7
// search deeper. Counters: "bytes", "vs_level3" the size over level 3's
// (aim: 1.0 or below), "exact" 1 when the decode is bit for bit; the Std
// side codes the same with libwavpack's -h -x<level> for reference (its
// levels search differently). Time: the encode.
const std::vector<int32_t>& IntegerMaterial()
{
  static const std::vector<int32_t> samples = [] {
    std::vector<int32_t> out(Material().size());
    for (size_t i = 0; i < out.size(); ++i)
    {
      float v;
      std::memcpy(&v, &Material()[i], 4);
      out[i] = int32_t(std::lround(double(v) * 32767.0));
    }
    return out;
  }();
  return samples;
}

std::vector<uint8_t> EncodeOursAtLevel(int level, bool floats, const int32_t* samples, uint32_t frames)
{
  return RunOurs(OurConfig(floats, ConfigExtraMode | ConfigHighFlag, level), samples, frames).main;
}

// libwavpack's levels end at 6.
std::vector<uint8_t> EncodeWavpackAtLevel(int level, bool floats, int32_t* samples, uint32_t frames)
{
  return RunWavpack(WavpackConfigFor(floats, CONFIG_HIGH_FLAG | CONFIG_EXTRA_MODE, level > 6 ? 6 : level), samples,
                    frames)
      .main;
}

bool DecodesExactly(const std::vector<uint8_t>& frames, const int32_t* input, uint32_t frameCount)
{
  char error[80];
  StreamCodecContext* context = OpenStreamDecoder(frames.data(), frames.size(), nullptr, 0, 0, error, 0x800, 0);
  if (!context)
    return false;
  std::vector<int32_t> out(size_t(frameCount) * kChannels);
  const bool exact = UnpackStreamSamples(context, out.data(), frameCount) == frameCount &&
                     GetStreamCrcErrors(context) == 0 &&
                     std::memcmp(out.data(), input, out.size() * sizeof(int32_t)) == 0;
  CloseStreamCodec(context);
  return exact;
}

void EncodeAtLevel(benchmark::State& state, bool ours)
{
  const int level = int(state.range(0));
  const bool floats = state.range(1) == 0;
  const uint32_t frames = uint32_t(state.range(2)) * kRate;
  const int32_t* samples = (floats ? Material() : IntegerMaterial()).data();
  std::vector<int32_t> copy(samples, samples + size_t(frames) * kChannels);
  std::vector<uint8_t> mine, theirs;
  Korva::Benchmarks::Interleave(
      state, ours, [&] { return SecondsOfCall([&] { mine = EncodeOursAtLevel(level, floats, samples, frames); }); },
      [&] {
        std::memcpy(copy.data(), samples, copy.size() * sizeof(int32_t));
        return SecondsOfCall([&] { theirs = EncodeWavpackAtLevel(level, floats, copy.data(), frames); });
      });
  state.counters["bytes"] = double((ours ? mine : theirs).size());
  if (ours)
  {
    const std::vector<uint8_t> levelThree = EncodeOursAtLevel(3, floats, samples, frames);
    state.counters["vs_level3"] = levelThree.empty() ? 0.0 : double(mine.size()) / double(levelThree.size());
    state.counters["exact"] = DecodesExactly(mine, samples, frames) ? 1.0 : 0.0;
  }
}

void BM_EncodeAtLevel_Korva(benchmark::State& state) { EncodeAtLevel(state, true); }
void BM_EncodeAtLevel_Std(benchmark::State& state) { EncodeAtLevel(state, false); }

// Levels 3 to 7 of each material, over `seconds` of it.
void LevelArguments(benchmark::internal::Benchmark* benchmark)
{
  for (int seconds : {1, 4})
    for (int material : {0, 1})
      for (int level = 3; level <= 7; ++level)
        benchmark->Args({level, material, seconds});
}

} // namespace

// The encode pairs interleave their two sides; 120 stretches each (six
// passes over the material) hold the ratio within a few percent on a loaded
// machine, whatever --benchmark_min_time asks.
BENCHMARK(BM_EncodeVeryHighX1_Korva)
    ->Name("EncodeVeryHighX1/Korva")
    ->UseManualTime()
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeVeryHighX1_Std)
    ->Name("EncodeVeryHighX1/Std")
    ->UseManualTime()
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeDefault_Korva)
    ->Name("EncodeDefault/Korva")
    ->UseManualTime()
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeDefault_Std)
    ->Name("EncodeDefault/Std")
    ->UseManualTime()
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePackets_Korva)->Name("EncodePackets/Korva")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePackets_Std)->Name("EncodePackets/Std")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeWithCorrection_Korva)
    ->Name("EncodeWithCorrection/Korva")
    ->UseManualTime()
    ->Arg(1)
    ->Arg(10)
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeWithCorrection_Std)
    ->Name("EncodeWithCorrection/Std")
    ->UseManualTime()
    ->Arg(1)
    ->Arg(10)
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeAtLevel_Korva)
    ->Name("EncodeAtLevel/Korva")
    ->UseManualTime()
    ->Apply(LevelArguments)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeAtLevel_Std)
    ->Name("EncodeAtLevel/Std")
    ->UseManualTime()
    ->Apply(LevelArguments)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeVeryHighX1_Korva)->Name("DecodeVeryHighX1/Korva")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeVeryHighX1_Std)->Name("DecodeVeryHighX1/Std")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
  return Korva::Benchmarks::RunWithRatios(argc, argv,
                                          "Korva / Std, our codec's time over libwavpack's on the same material; aim: "
                                          "encode 1.0 or below (or 50x real time).");
}
