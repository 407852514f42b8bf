// The network stream codec against libwavpack 5 (Debian's, the same library
// the wavpack tool runs) on the same float material (10 s of 48 kHz stereo
// music-like float samples), at the same block length (640 samples, one
// network packet) and the matching modes: very high with extra level 1 (the
// send side's, wavpack -hh -x1) and default (wavpack's default). Each case
// codes the whole run in one context. Counters: "bytes" the compressed size,
// "size_vs_wavpack" our size over libwavpack's (aim: 1.02 or below),
// "x_realtime" seconds of audio per second of encoding on one core (aim: 50).
// The Packets cases code as the network send side does: a new encoder (and a
// new libwavpack context) for every 640-sample packet.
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
#include <vector>

using namespace Korva::Audio::DSP;

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
// At 48000 frames a second this is 480000 frames, which is exactly 750 blocks of 640. The packet
// loops take whole blocks alone, so they cover the full material; a length that is not a multiple
// of kBlock would leave a tail they skip.
constexpr uint32_t kFrames = 10 * kRate;
constexpr int kBlock = 640;

// Interleaved stereo floats, stored as bit patterns in int32_t because both encoders take 32-bit
// integer buffers even for float data. The fixed seed repeats the same noise on each run, so
// compressed sizes can be compared between runs.
const std::vector<int32_t>& Material()
{
  // A function static is built on the first call and shared by reference afterwards, so the cases
  // work on the same samples.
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
        // The channels share most of their signal (the second at 0.8 of the level) but differ in
        // tone, 440 against 443 Hz, and in noise. That leaves a stereo codec something to gain
        // from the correlation without making the channels identical. The tones sum to at most
        // 0.55, well inside +/-1.
        const float v = common * (c ? 0.8f : 1.0f) + 0.1f * std::sin(2 * float(M_PI) * (440 + 3 * c) * t) + noise(random);
        // Copies the bits and does not convert the value: 1.0f is stored as 0x3F800000, not as 1.
        // Frame 5 of the second channel lands at 5 * 2 + 1 = 11.
        std::memcpy(&out[size_t(f) * kChannels + size_t(c)], &v, 4);
      }
    }
    return out;
  }();
  return samples;
}

// The block output callback. identifier is the vector's address given when the context was opened,
// so that vector must live until the context is closed. Blocks are appended in the order they
// arrive, and the nonzero result tells the encoder that the write succeeded.
int Collect(void* identifier, void* bytes, int32_t count)
{
  auto* out = static_cast<std::vector<uint8_t>*>(identifier);
  out->insert(out->end(), static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + count);
  return 1;
}

// Opens, configures, runs and closes a context of its own, so a timed call covers the whole life
// of an encoder. A failure gives an empty vector, which shows up as 0 in the "bytes" counter.
std::vector<uint8_t> EncodeOurs(bool veryHigh)
{
  StreamCodecConfig config{};
  config.bitsPerSample = 32;
  config.bytesPerSample = 4;
  // The extra mode flag and xmode go together: both are set for very high and both are zero for
  // the default mode. EncodeWavpack must choose the same way or the two sizes no longer compare.
  config.configFlags = veryHigh ? (ConfigExtraMode | ConfigVeryHighFlag) : 0;
  config.xmode = veryHigh ? 1 : 0;
  config.channelCount = kChannels;
  config.floatNormExp = 127;
  config.channelMask = 3;
  config.sampleRate = kRate;
  config.customBlockSamples = kBlock;
  std::vector<uint8_t> out;
  StreamCodecContext* context = OpenStreamEncoder(Collect, &out, nullptr);
  // The chain stops at the first step that fails, and the steps must run in this order. The flush
  // comes last because samples still held by the encoder reach the callback only then.
  if (!SetStreamConfiguration(context, &config, -1, nullptr) || !InitStreamPacking(context) ||
      !PackStreamSamples(context, Material().data(), kFrames) || !FlushStreamSamples(context))
    out.clear();
  CloseStreamCodec(context);
  return out;
}

int CollectWavpack(void* identifier, void* bytes, int32_t count) { return Collect(identifier, bytes, count); }

// The libwavpack twin of EncodeOurs. It is the timed work of the Std cases and, outside the timed
// loop, the size reference of the Korva cases.
std::vector<uint8_t> EncodeWavpack(bool veryHigh)
{
  WavpackConfig config{};
  config.bits_per_sample = 32;
  config.bytes_per_sample = 4;
  // libwavpack reads 127 as float data normalised to +/-1.0, which is the range Material() keeps.
  config.float_norm_exp = 127;
  config.num_channels = kChannels;
  config.channel_mask = 3;
  config.sample_rate = kRate;
  config.block_samples = kBlock;
  config.flags = (veryHigh ? (CONFIG_VERY_HIGH_FLAG | CONFIG_HIGH_FLAG | CONFIG_EXTRA_MODE) : 0);
  config.xmode = veryHigh ? 1 : 0;
  std::vector<uint8_t> out;
  WavpackContext* context = WavpackOpenFileOutput(CollectWavpack, &out, nullptr);
  // WavpackPackSamples takes a non-const pointer while the shared material is const, hence a copy.
  std::vector<int32_t> samples = Material();
  if (!WavpackSetConfiguration64(context, &config, kFrames, nullptr) || !WavpackPackInit(context) ||
      !WavpackPackSamples(context, samples.data(), kFrames) || !WavpackFlushSamples(context))
    out.clear();
  WavpackCloseFile(context);
  return out;
}

// A peerBytes of 0 means there is no reference size; the ratio is then left out, which also avoids
// dividing by zero.
void Report(benchmark::State& state, size_t bytes, size_t peerBytes)
{
  state.counters["bytes"] = double(bytes);
  if (peerBytes)
    state.counters["size_vs_wavpack"] = double(bytes) / double(peerBytes);
  // This kind of counter multiplies the value by the iterations and divides by the elapsed time.
  // The value is 10 seconds of audio, so an iteration that takes 200 ms reports 10 / 0.2 = 50.
  state.counters["x_realtime"] =
      benchmark::Counter(double(kFrames) / kRate, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_EncodeVeryHighX1_Korva(benchmark::State& state)
{
  std::vector<uint8_t> out;
  for (auto _ : state)
    benchmark::DoNotOptimize(out = EncodeOurs(true));
  // out outlives the loop so that the last iteration's size can be reported. The reference
  // encoding happens here, after the loop, and is not timed.
  Report(state, out.size(), EncodeWavpack(true).size());
}

void BM_EncodeVeryHighX1_Std(benchmark::State& state)
{
  std::vector<uint8_t> out;
  for (auto _ : state)
    benchmark::DoNotOptimize(out = EncodeWavpack(true));
  Report(state, out.size(), 0);
}

void BM_EncodeDefault_Korva(benchmark::State& state)
{
  std::vector<uint8_t> out;
  for (auto _ : state)
    benchmark::DoNotOptimize(out = EncodeOurs(false));
  Report(state, out.size(), EncodeWavpack(false).size());
}

void BM_EncodeDefault_Std(benchmark::State& state)
{
  std::vector<uint8_t> out;
  for (auto _ : state)
    benchmark::DoNotOptimize(out = EncodeWavpack(false));
  Report(state, out.size(), 0);
}

void BM_EncodePackets_Korva(benchmark::State& state)
{
  // The packets as planar views of the material's two channels.
  std::vector<float> planar[2];
  // Splits the channels before the timed loop: sample f of channel c comes from element 2 * f + c,
  // and memcpy turns the stored bits back into a float.
  for (int c = 0; c < 2; ++c)
  {
    planar[c].resize(kFrames);
    for (uint32_t f = 0; f < kFrames; ++f)
      std::memcpy(&planar[c][f], &Material()[size_t(f) * 2 + size_t(c)], 4);
  }
  // One buffer with room for the largest packet serves them all. Each packet overwrites the one
  // before, and only the lengths are added up.
  std::vector<uint8_t> out(size_t(WavpackStreamBaseEncoder::GetMaxEncodedSize(kBlock, 2)));
  size_t bytes = 0;
  for (auto _ : state)
  {
    // Reset in each iteration, so the counter shows one pass over the material and not the sum of
    // all passes.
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
      // The length of -1 tells libwavpack that the total is unknown. The samples are interleaved,
      // so the packet at frame 640 starts at element 1280. The flush runs only if every step
      // before it succeeded.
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
  // Encoded before the loop, so only decoding is timed. An empty result makes the inner loop end
  // at once.
  const std::vector<uint8_t> frames = EncodeOurs(true);
  std::vector<int32_t> out(size_t(kBlock) * kChannels);
  for (auto _ : state)
  {
    size_t at = 0;
    while (at + 12 <= frames.size())
    {
      // Bytes 4 and 5 hold the block's length, low byte first, without the first six bytes. 0x10
      // and 0x02 give 0x210 = 528, so the block spans 534 bytes. The added 6 also means that the
      // walk moves on even for a stored length of 0.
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
  const std::vector<uint8_t> frames = EncodeWavpack(true);
  std::vector<int32_t> out(size_t(kBlock) * kChannels);
  for (auto _ : state)
  {
    size_t at = 0;
    // 32 bytes is the size of a WavPack block header; with less than that left there is no further
    // block to read.
    while (at + 32 <= frames.size())
    {
      uint32_t ckSize;
      // memcpy because a block can start at an unaligned address. The field is little-endian and
      // is used as the host reads it. It does not count the four-byte ID or itself, so a ckSize of
      // 1000 means a block of 1008 bytes.
      std::memcpy(&ckSize, frames.data() + at + 4, 4);
      const size_t length = size_t(ckSize) + 8;
      char error[80];
      WavpackContext* context = WavpackOpenRawDecoder(const_cast<uint8_t*>(frames.data() + at), int32_t(length),
                                                      nullptr, 0, 0, error, OPEN_NO_CHECKSUM, 0);
      // The open call returns null on failure. Such a block is skipped, and the walk still
      // advances by its length.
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

} // namespace

BENCHMARK(BM_EncodeVeryHighX1_Korva)->Name("EncodeVeryHighX1/Korva")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeVeryHighX1_Std)->Name("EncodeVeryHighX1/Std")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeDefault_Korva)->Name("EncodeDefault/Korva")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeDefault_Std)->Name("EncodeDefault/Std")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePackets_Korva)->Name("EncodePackets/Korva")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePackets_Std)->Name("EncodePackets/Std")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeVeryHighX1_Korva)->Name("DecodeVeryHighX1/Korva")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeVeryHighX1_Std)->Name("DecodeVeryHighX1/Std")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
  return Korva::Benchmarks::RunWithRatios(
      argc, argv, "Korva / Std, our codec's time over libwavpack's on the same material; aim: encode 1.5 or below.");
}
