// Decoding whole FLAC files to interleaved float, our reader against libFLAC
// (with its samples converted to float the same way), both from memory into
// a buffer allocated beforehand. The files (16 and 24-bit stereo of 1 and 10
// minutes, and 16 and 24-bit 8-channel files of 1 minute, made by the flac
// tool at its default level) are generated at the first run in a temporary
// folder. "ratio" is our time over libFLAC's.
#include "Korva/Audio/IO/CFlacDecoder.h"

#include <FLAC/stream_decoder.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>
#include "BenchmarkMain.h"

namespace {

// One encoded file held in memory, with the format it was made in. The frame count is what was
// asked for, not what was found in the stream, so the benchmark can check both decoders against
// it.
struct SFile
{
  std::vector<uint8_t> bytes;
  uint64_t frames = 0;
  uint32_t bits = 0;
  uint32_t channels = 0;
};

// Music-like material: a few partials that move, a little noise, and the
// other channels close to the first (stereo), or each its own mix of the
// partials (more channels, which the format codes independently).
std::vector<uint8_t> MakeRawPcm(uint32_t bits, uint32_t channels, uint64_t frames)
{
  // A fixed seed per format makes the samples repeatable: 16-bit stereo is seeded with 18, 24-bit
  // with 8 channels with 32.
  std::mt19937 random(bits + channels);
  std::normal_distribution<double> noise(0.0, 0.01);
  // Largest positive sample, 32767 for 16 bits. Scaling by it maps 1.0 to 32767 and -1.0 to
  // -32767, so a clamped value fits the sample size.
  const double full = std::ldexp(1.0, static_cast<int>(bits) - 1) - 1;
  const uint32_t bytes = bits / 8;
  std::vector<uint8_t> raw(frames * channels * bytes);
  for (uint64_t f = 0; f < frames; ++f)
  {
    const double t = static_cast<double>(f) / 44100.0;
    const double partials[3] = {std::sin(2 * M_PI * 220 * t + 2 * std::sin(t)), std::sin(2 * M_PI * 331 * t),
                                std::sin(2 * M_PI * 1760 * t * (1 + 0.01 * std::sin(0.3 * t)))};
    for (uint32_t c = 0; c < channels; ++c)
    {
      // In stereo the second channel is 0.9 of the first plus its own noise. With more channels
      // the weight moves from the first partial to the second: channel 7 has mix 0.7, so weights
      // of -0.4 and 0.9.
      const double gain = channels == 2 ? (c == 0 ? 1.0 : 0.9) : 1.0;
      const double mix = channels == 2 ? 0.0 : 0.1 * c;
      const double base = (0.3 - mix) * partials[0] + (0.2 + mix) * partials[1] + 0.1 * partials[2];
      const double value = base * gain + noise(random);
      // The clamp is needed: the noise has no bound, and the weights of channel 7 add up to 1.4 in
      // magnitude, which could exceed full scale.
      const int32_t sample = static_cast<int32_t>(std::lround(std::fmax(-1.0, std::fmin(1.0, value)) * full));
      // Low byte first, interleaved, as the flac command in GetFile declares it. The shift is done
      // on the unsigned value, so -2 at 24 bits is stored as FE FF FF.
      for (uint32_t b = 0; b < bytes; ++b)
        raw[(f * channels + c) * bytes + b] = static_cast<uint8_t>(static_cast<uint32_t>(sample) >> (8 * b));
    }
  }
  return raw;
}

// Loads each combination once per process and keeps it in a static map. Map entries do not move
// when others are added, so a returned reference stays valid. Empty bytes mean not loaded yet.
const SFile& GetFile(uint32_t bits, uint32_t minutes, uint32_t channels)
{
  static std::map<std::tuple<uint32_t, uint32_t, uint32_t>, SFile> files;
  auto& file = files[{bits, minutes, channels}];
  if (!file.bytes.empty())
    return file;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "korva-flac-benchmark";
  std::filesystem::create_directories(folder);
  const std::string raw = (folder / "input.raw").string();
  const std::string flac = (folder / ("b" + std::to_string(bits) + "m" + std::to_string(minutes) + "c" +
                                      std::to_string(channels) + ".flac"))
                             .string();
  file.frames = uint64_t{44100} * 60 * minutes;
  file.bits = bits;
  file.channels = channels;
  // Only the existence of the file is checked, so one left by an earlier run is used again even if
  // MakeRawPcm has changed since; delete the folder to have it made anew.
  if (!std::filesystem::exists(flac))
  {
    const std::vector<uint8_t> pcm = MakeRawPcm(bits, channels, file.frames);
    // The stream is a temporary, destroyed at the end of this statement, so the data is flushed
    // and the file closed before the flac tool opens it.
    std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size()));
    // Raw samples carry no header, so the byte order, sign, channels and width given here must
    // agree with what MakeRawPcm writes.
    const std::string command = "flac -s -f --force-raw-format --endian=little --sign=signed --channels=" +
                                std::to_string(channels) + " --bps=" + std::to_string(bits) +
                                " --sample-rate=44100 -o '" + flac + "' '" + raw + "'";
    if (std::system(command.c_str()) != 0)
      std::fprintf(stderr, "cannot run the flac tool\n");
    std::filesystem::remove(raw);
  }
  std::ifstream in(flac, std::ios::binary);
  file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return file;
}

// A read cursor over bytes owned by the SFile, which must outlive it. Both callbacks keep the
// position at or below the size, so the subtraction in MemoryRead cannot wrap.
struct SMemory
{
  const uint8_t* data;
  size_t size;
  size_t position;
};

// Delivers fewer bytes than asked for near the end and 0 at the end. LibFlacRead goes through it
// too, so both decoders pay for the same copy.
size_t MemoryRead(void* user, void* buffer, size_t count)
{
  auto& memory = *static_cast<SMemory*>(user);
  const size_t n = std::min(count, memory.size - memory.position);
  std::memcpy(buffer, memory.data + memory.position, n);
  memory.position += n;
  return n;
}

// Supports only moving forward from the current position and refuses the rest with false. A move
// past the end stops at the end and still succeeds: at position 90 of 100, an offset of 20 gives
// 100.
bool MemorySeek(void* user, int64_t offset, int origin)
{
  auto& memory = *static_cast<SMemory*>(user);
  if (origin != 1 || offset < 0)
    return false;
  memory.position = std::min(memory.size, memory.position + static_cast<size_t>(offset));
  return true;
}

// Opening and closing are part of the measured time, as creating and deleting the decoder are for
// libFLAC. The whole file is asked for in one call, and the cursor on the stack lives until after
// Close.
uint64_t DecodeWithKorva(const SFile& file, float* out)
{
  SMemory memory{file.bytes.data(), file.bytes.size(), 0};
  Korva::Audio::CFlacDecoder* decoder = Korva::Audio::CFlacDecoder::Open(&MemoryRead, &MemorySeek, &memory);
  const uint64_t frames = Korva::Audio::CFlacDecoder::ReadFramesFloat(decoder, file.frames, out);
  Korva::Audio::CFlacDecoder::Close(decoder);
  return frames;
}

// State shared by the libFLAC callbacks. The frame count is both the result and the place in the
// output where the next block goes.
struct SLibFlacClient
{
  SMemory memory;
  float* out;
  uint64_t frames;
  float scale;
};

// On entry the count holds the room in the buffer, on return the bytes delivered. Zero bytes are
// reported as the end of the stream, which ends the decoding loop.
FLAC__StreamDecoderReadStatus LibFlacRead(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* user)
{
  auto& client = *static_cast<SLibFlacClient*>(user);
  *bytes = MemoryRead(&client.memory, buffer, *bytes);
  return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

// Receives one decoded block with a separate array per channel and interleaves it behind the
// earlier ones. After a stereo block of 4096 frames the next starts at float 8192. Both branches
// give the same layout; stereo handles its two channels in a single pass.
FLAC__StreamDecoderWriteStatus LibFlacWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                            const FLAC__int32* const channels[], void* user)
{
  auto& client = *static_cast<SLibFlacClient*>(user);
  const unsigned channelCount = frame->header.channels;
  float* out = client.out + client.frames * channelCount;
  const unsigned count = frame->header.blocksize;
  if (channelCount == 2)
    for (unsigned i = 0; i < count; ++i)
    {
      out[2 * i] = static_cast<float>(channels[0][i]) * client.scale;
      out[2 * i + 1] = static_cast<float>(channels[1][i]) * client.scale;
    }
  else
    for (unsigned c = 0; c < channelCount; ++c)
      for (unsigned i = 0; i < count; ++i)
        out[i * channelCount + c] = static_cast<float>(channels[c][i]) * client.scale;
  client.frames += count;
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// libFLAC does not initialise a stream decoder without an error callback. Nothing is recorded
// here; the benchmark looks at the frame count only.
void LibFlacError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

uint64_t DecodeWithLibFlac(const SFile& file, float* out)
{
  // The scale is one over 2^(bits-1): 1/32768 for 16 bits, so a sample of 16384 becomes 0.5.
  SLibFlacClient client{{file.bytes.data(), file.bytes.size(), 0}, out, 0, 1.0f / static_cast<float>(1u << (file.bits - 1))};
  FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
  // The null callbacks (seek, tell, length, end of file and metadata) are optional, since the
  // stream is read straight through.
  FLAC__stream_decoder_init_stream(decoder, &LibFlacRead, nullptr, nullptr, nullptr, nullptr, &LibFlacWrite, nullptr,
                                   &LibFlacError, &client);
  FLAC__stream_decoder_process_until_end_of_stream(decoder);
  FLAC__stream_decoder_delete(decoder);
  return client.frames;
}

double Seconds(std::chrono::steady_clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// Args: bits per sample, minutes, channels.
void BM_FlacDecodeToFloat(benchmark::State& state)
{
  const SFile& file = GetFile(static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)),
                              static_cast<uint32_t>(state.range(2)));
  // LibFlacWrite stores whole blocks without looking at the room left; the spare 65536 frames hold
  // one more block of the largest size FLAC allows, 65535.
  std::vector<float> out((file.frames + 65536) * file.channels);
  double ours = 0, reference = 0;
  for (auto _ : state)
  {
    // Both decoders run in every iteration, one after the other into the same buffer, so they are
    // compared under like conditions. Only our part is passed on as the iteration time.
    const auto start = std::chrono::steady_clock::now();
    const uint64_t ourFrames = DecodeWithKorva(file, out.data());
    const auto middle = std::chrono::steady_clock::now();
    const uint64_t referenceFrames = DecodeWithLibFlac(file, out.data());
    const auto end = std::chrono::steady_clock::now();
    if (ourFrames != file.frames || referenceFrames != file.frames)
      state.SkipWithError("a decoder delivered the wrong number of frames");
    ours += Seconds(middle - start);
    reference += Seconds(end - middle);
    state.SetIterationTime(Seconds(middle - start));
  }
  state.counters["libflac_ms"] = 1000 * reference / static_cast<double>(state.iterations());
  // A ratio of the summed times, so long iterations weigh more than in a mean of ratios. The bytes
  // processed below are those of the compressed file.
  state.counters["ratio"] = ours / reference;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.bytes.size()));
}

} // namespace

// Manual time is required: without it the table would show both decoders' time together.
BENCHMARK(BM_FlacDecodeToFloat)
  ->Args({16, 1, 2})
  ->Args({24, 1, 2})
  ->Args({16, 10, 2})
  ->Args({24, 10, 2})
  ->Args({16, 1, 8})
  ->Args({24, 1, 8})
  ->UseManualTime()
  ->Unit(benchmark::kMillisecond);

KORVA_BENCHMARK_MAIN("ratio = our decoding time over libFLAC on the same file; 1.1 or below is the aim.")
