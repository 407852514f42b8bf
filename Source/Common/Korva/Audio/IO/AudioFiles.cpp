#include <Korva/Audio/IO/AudioFiles.h>

#include <Korva/Audio/DSP/Streams/AudioStreamFunctions.h>
#include <Korva/Audio/DSP/Streams/CAudioStream.h>
#include <Korva/Audio/DSP/Buffers/CResampler.h>
#include <Korva/Audio/IO/CAudioData.h>
#include <Korva/Audio/IO/CFlacDecoder.h>
#include <Korva/Audio/IO/CWavCodec.h>
#include <Korva/System/Files/PathUtilities.h>
#include <Korva/System/Files/WholeFiles.h>

#include <fcntl.h>
#include <samplerate.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio {
namespace {

void SetProblem(Core::CCharString* problem, const std::string& text)
{
  if (problem != nullptr)
    problem->SetString(text.c_str());
}

void CloseFile(void* file) { std::fclose(static_cast<FILE*>(file)); }

std::string LowerCaseExtension(const char* path, const char* extension)
{
  std::string text;
  if (extension != nullptr)
    text = extension;
  else
  {
    std::unique_ptr<char[]> found(System::GetExtension(Core::CCharString(path)));
    text = found.get();
  }
  for (char& c : text)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// One whole-input conversion (libsamplerate's one-call form, which flushes the
// filter's tail); the frames generated, or -1 on an error.
long Convert(const float* input, long inputFrames, float* output, long outputFrames, int channels, double ratio,
             int quality)
{
  SRC_DATA request{};
  request.data_in = input;
  request.data_out = output;
  request.input_frames = inputFrames;
  request.output_frames = outputFrames;
  request.src_ratio = ratio;
  if (src_simple(&request, DSP::CResampler::ConverterType(quality), channels) != 0)
    return -1;
  // The converter's ringing takes samples near the float limit past it:
  // they are held at the limit (and a NaN made of two infinities is 0), so
  // the data holds finite samples as a decoded file does.
  const size_t count = static_cast<size_t>(request.output_frames_gen) * static_cast<size_t>(channels);
  for (size_t k = 0; k < count; ++k)
    if (!std::isfinite(output[k]))
      output[k] = std::isnan(output[k]) ? 0.0f : std::copysign(FLT_MAX, output[k]);
  return request.output_frames_gen;
}

// The FLAC reader over a file; the report says how complete the read was.
// notFlac tells a file that opened but holds no FLAC stream.
float* ReadFlacFile(const char* path, uint32_t& channels, uint32_t& sampleRate, uint64_t& frames,
                    Core::CCharString* problem, bool& notFlac)
{
  notFlac = false;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr)
  {
    SetProblem(problem, "The FLAC file cannot be opened.");
    return nullptr;
  }
  CFlacDecoder* decoder = CFlacDecoder::Open(&StdioRead, &StdioSeek, file, &CloseFile);
  if (decoder == nullptr)
  {
    std::fclose(file);
    notFlac = true;
    SetProblem(problem, "The file is not a FLAC stream that can be read.");
    return nullptr;
  }
  FlacReadReport report{};
  float* samples = CFlacDecoder::ReadAllFloatAndClose(decoder, &channels, &sampleRate, &frames, &report);
  if (samples != nullptr && (report.endedEarly || report.droppedFrames != 0 || report.droppedPages != 0 ||
                              report.missingFrames != 0))
  {
    std::string text = "The FLAC file is damaged: " + std::to_string(report.framesRead) + " frames read";
    if (report.declaredFrames != 0)
      text += " of " + std::to_string(report.declaredFrames);
    if (report.droppedFrames != 0)
      text += ", " + std::to_string(report.droppedFrames) + " damaged frames left out";
    if (report.droppedPages != 0)
      text += ", " + std::to_string(report.droppedPages) + " damaged or missing pages left out";
    if (report.missingFrames != 0)
      text += ", " + std::to_string(report.missingFrames) + " missing frames left out";
    SetProblem(problem, text + ".");
  }
  return samples;
}

// Planar audio data from a reader's interleaved frames (null when there are
// none or they cannot be held).
std::unique_ptr<CAudioData> FromInterleaved(const float* interleaved, uint32_t channels, uint32_t sampleRate,
                                            uint64_t frames, Core::CCharString* problem)
{
  if (interleaved == nullptr)
    return nullptr;
  if (sampleRate == 0 || channels == 0 || frames > CAudioData::kMaxSamplesCount)
  {
    SetProblem(problem, sampleRate == 0 ? "The audio file has no sample rate." : "The audio file is too long.");
    return nullptr;
  }
  auto data = std::make_unique<CAudioData>();
  if (!data->AllocatePlanar(static_cast<int>(channels), frames))
    return nullptr;
  data->SetSampleRate(sampleRate);
  for (uint32_t c = 0; c < channels; ++c)
  {
    float* samples = data->GetChannels()[static_cast<int>(c)].GetWriteData();
    for (uint64_t f = 0; f < frames; ++f)
      samples[f] = interleaved[f * channels + c];
  }
  return data;
}

// The data itself, or its conversion to targetRate when that is above 0 and
// differs from the data's rate.
CAudioData* AtTargetRate(std::unique_ptr<CAudioData> data, int quality, double targetRate, Core::CCharString* problem)
{
  if (data == nullptr || !(targetRate > 0) || data->GetSampleRate() == targetRate)
    return data.release();
  CAudioData* converted = ResampleAudioData(*data, quality, targetRate);
  if (converted == nullptr)
    SetProblem(problem, "The audio cannot be converted to " + std::to_string(targetRate) + " Hz.");
  return converted;
}

struct CSndfileCloser
{
  void operator()(SNDFILE* file) const { sf_close(file); }
};

// libsndfile's decode of a whole file at its own rate; integer samples are
// scaled to [-1, 1) as our own readers scale them.
std::unique_ptr<CAudioData> DecodeWithSndfile(const char* path, Core::CCharString* problem)
{
  SF_INFO info{};
  std::unique_ptr<SNDFILE, CSndfileCloser> file(sf_open(path, SFM_READ, &info));
  if (file == nullptr)
  {
    SetProblem(problem, std::string("The audio file cannot be read: ") + sf_strerror(nullptr));
    return nullptr;
  }
  if (info.frames <= 0 || info.samplerate <= 0 || info.channels <= 0)
  {
    SetProblem(problem, info.frames <= 0 ? "The audio file holds no frames." : "The audio file has no sample rate.");
    return nullptr;
  }
  const auto channels = static_cast<size_t>(info.channels);
  const auto announced = static_cast<uint64_t>(info.frames);
  const uint64_t kept = std::min<uint64_t>(announced, CAudioData::kMaxSamplesCount);
  // The frames grow as they arrive, so that a damaged header announcing more
  // than the file holds costs no memory. The data ends where the decoder
  // stops: compressed formats announce an estimate (MP3 without a frame
  // index), and filling up to it would only add silence.
  constexpr sf_count_t kBlockFrames = 1024;
  std::vector<float> interleaved;
  std::vector<float> block(static_cast<size_t>(kBlockFrames) * channels);
  uint64_t delivered = 0;
  while (delivered < kept)
  {
    const sf_count_t got = sf_readf_float(file.get(), block.data(), kBlockFrames);
    if (got <= 0)
      break;
    const uint64_t take = std::min<uint64_t>(static_cast<uint64_t>(got), kept - delivered);
    interleaved.insert(interleaved.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(take * channels));
    delivered += take;
  }
  if (delivered == 0)
  {
    SetProblem(problem, "The audio file cannot be decoded.");
    return nullptr;
  }
  return FromInterleaved(interleaved.data(), static_cast<uint32_t>(channels), static_cast<uint32_t>(info.samplerate),
                         delivered, problem);
}

// The write and seek of the saver's own stream: unlike the codec's stdio
// callbacks they leave the closing to the saver, which checks it.
size_t WriteToFile(void* file, const void* source, size_t bytes)
{
  return std::fwrite(source, 1, bytes, static_cast<FILE*>(file));
}

bool SeekInFile(void* file, int64_t offset, int origin)
{
  const int whence = origin == 1 ? SEEK_CUR : (origin == 2 ? SEEK_END : SEEK_SET);
  return fseeko(static_cast<FILE*>(file), static_cast<off_t>(offset), whence) == 0;
}

// A new file beside target (same folder, so that the rename that replaces
// target never crosses file systems), with the mode of the file it will
// replace; null when the folder cannot be written.
FILE* CreateSibling(const std::string& target, std::string& created)
{
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  struct stat existing{};
  const bool replaces = ::stat(target.c_str(), &existing) == 0;
  // A file its owner made read-only stays as it is, as writing it in place
  // would have left it.
  if (replaces && ::access(target.c_str(), W_OK) != 0)
    return nullptr;
  for (int attempt = 0; attempt < 100; ++attempt)
  {
    created = folder + "." + name + ".saving-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    const int descriptor = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0)
    {
      if (errno == EEXIST)
        continue;
      return nullptr;
    }
    if (replaces)
      (void)::fchmod(descriptor, existing.st_mode & 07777);
    FILE* file = ::fdopen(descriptor, "wb");
    if (file == nullptr)
    {
      ::close(descriptor);
      (void)::unlink(created.c_str());
    }
    return file;
  }
  return nullptr;
}

} // namespace

CAudioData* LoadAudioFile(const char* path, const char* extension, int quality, double targetRate,
                          Core::CCharString* problem)
{
  if (path == nullptr)
    return nullptr;
  const std::string type = LowerCaseExtension(path, extension);
  uint32_t channels = 0, sampleRate = 0;
  uint64_t frames = 0;
  float* interleaved = nullptr;
  if (type == ".wav")
  {
    interleaved = CWavCodec::OpenFileAndReadAllFloat(path, &channels, &sampleRate, &frames, nullptr);
    // Another format's file under a ".wav" name (a FLAC or Ogg file
    // renamed), a form of WAV that our reader leaves aside, or one without
    // frames: the platform decoder goes by what the file holds, and its
    // refusal says why.
    if (interleaved == nullptr)
      return LoadAudioFileWithPlatformDecoder(path, targetRate, problem, quality);
  }
  else if (type == ".flac" || type == ".oga" || type == ".ogg")
  {
    bool notFlac = false;
    interleaved = ReadFlacFile(path, channels, sampleRate, frames, problem, notFlac);
    // ".oga" and ".ogg" name any Ogg audio, Vorbis and Opus too (and Ogg
    // FLAC, which the platform decoder does not read); a ".flac" name may
    // stand on another format's file.
    if (notFlac)
    {
      SetProblem(problem, "");
      return LoadAudioFileWithPlatformDecoder(path, targetRate, problem, quality);
    }
  }
  else
    return LoadAudioFileWithPlatformDecoder(path, targetRate, problem, quality);
  std::unique_ptr<float, decltype(&std::free)> buffer(interleaved, &std::free);
  std::unique_ptr<CAudioData> data = FromInterleaved(buffer.get(), channels, sampleRate, frames, problem);
  buffer.reset();
  return AtTargetRate(std::move(data), quality, targetRate, problem);
}

CAudioData* LoadAudioFileWithPlatformDecoder(const char* path, double targetRate, Core::CCharString* problem,
                                             int quality)
{
  if (path == nullptr)
    return nullptr;
  return AtTargetRate(DecodeWithSndfile(path, problem), quality, targetRate, problem);
}

CAudioData* ResampleAudioData(const IAudioData& source, int quality, double targetRate)
{
  const double sourceRate = source.GetSampleRate();
  const DSP::IConstAudioStreams& streams = source.GetStreams();
  const int channels = streams.GetCount();
  if (!(sourceRate > 0) || !(targetRate > 0) || channels <= 0)
    return nullptr;
  const double ratio = targetRate / sourceRate;
  const uint64_t samples = source.GetSamplesCount();
  const double plannedLength = std::floor(static_cast<double>(samples) * ratio + 0.5);
  if (samples > CAudioData::kMaxSamplesCount || plannedLength > static_cast<double>(CAudioData::kMaxSamplesCount) ||
      !src_is_valid_ratio(ratio))
    return nullptr;
  const auto planned = static_cast<uint64_t>(plannedLength);
  auto result = std::make_unique<CAudioData>();
  result->SetSampleRate(targetRate);

  // One interleaved block whose channels are its frames' channels, each once.
  int blockLength = 0;
  const float* block = DSP::GetInterleavedBuffer(streams, &blockLength);
  bool interleaved = block != nullptr && channels >= 2 && static_cast<uint64_t>(blockLength) >= samples * channels;
  std::vector<int> offsets(static_cast<size_t>(channels));
  std::vector<bool> taken(static_cast<size_t>(channels), false);
  for (int c = 0; interleaved && c < channels; ++c)
  {
    offsets[c] = DSP::GetInterleavedChannelOffset(streams, c);
    interleaved = streams.GetAt(c)->GetStride() == channels && offsets[c] >= 0 && offsets[c] < channels &&
                  !taken[offsets[c]];
    if (interleaved)
      taken[offsets[c]] = true;
  }
  if (interleaved)
  {
    auto* output = new float[planned * channels + 1]();
    const long generated = Convert(block, static_cast<long>(samples), output, static_cast<long>(planned), channels,
                                   ratio, quality);
    result->GetChannels().SetSize(channels);
    // Each channel keeps its place in the frame: channel c of the result
    // views the output where channel c of the source lay in its block.
    for (int c = 0; c < channels; ++c)
      result->GetChannels()[c].Attach(output, generated < 0 ? 0 : static_cast<int>(generated), offsets[c], channels,
                                      /*owned=*/c == 0);
    if (generated < 0)
      return nullptr;
    (void)result->SetSamplesCount(static_cast<uint64_t>(generated));
    return result.release();
  }

  // Per channel, over planar samples (a copy when the source is strided,
  // silent or shorter than the samples count, so that every channel reads as
  // samples-count stride-1 samples).
  std::unique_ptr<CAudioData> planar;
  const DSP::IConstAudioStreams* inputs = &streams;
  for (int c = 0; c < channels; ++c)
  {
    const DSP::IAudioStream& stream = *streams.GetAt(c);
    if (stream.GetStride() != 1 || stream.IsSilent() || stream.GetReadData() == nullptr ||
        static_cast<uint64_t>(std::max(stream.GetSize(), 0)) < samples)
    {
      planar = std::make_unique<CAudioData>(source);
      inputs = &planar->GetStreams();
      break;
    }
  }
  if (!result->AllocatePlanar(channels, planned))
    return nullptr;
  long produced = static_cast<long>(planned);
  for (int c = 0; c < channels; ++c)
  {
    const DSP::IAudioStream& input = *inputs->GetAt(c);
    DSP::CAudioStream& output = result->GetChannels()[c];
    std::vector<float> scratch;
    float* target = output.GetWriteData();
    if (target == nullptr)
    {
      scratch.resize(1);
      target = scratch.data();
    }
    const float* samplesIn = input.GetReadData();
    std::vector<float> silence;
    if (samplesIn == nullptr)
    {
      silence.assign(samples + 1, 0.0f);
      samplesIn = silence.data();
    }
    const long generated = Convert(samplesIn, static_cast<long>(samples), target, static_cast<long>(planned), 1,
                                   ratio, quality);
    if (generated < 0)
      return nullptr;
    produced = std::min(produced, generated);
  }
  for (int c = 0; c < channels; ++c)
    result->GetChannels()[c].SetSize(static_cast<int>(produced));
  (void)result->SetSamplesCount(static_cast<uint64_t>(produced));
  return result.release();
}

bool SaveAudioFile(const char* path, const IAudioData& data)
{
  const DSP::IConstAudioStreams& streams = data.GetStreams();
  const int channels = streams.GetCount();
  const double rate = std::round(data.GetSampleRate());
  if (path == nullptr || channels <= 0 || channels > 0xFFFF || !(rate >= 1) || rate > 0xFFFFFFFFu)
    return false;
  const uint64_t samples = data.GetSamplesCount();
  const uint64_t dataBytes = static_cast<uint64_t>(channels) * samples * sizeof(float);
  WavDataFormat format{};
  format.container = dataBytes >= (uint64_t{1} << 31) ? WAV_CONTAINER_RF64 : WAV_CONTAINER_RIFF;
  format.formatTag = WAVE_FORMAT_IEEE_FLOAT;
  format.channels = static_cast<uint32_t>(channels);
  format.sampleRate = static_cast<uint32_t>(rate);
  format.bitsPerSample = 32;
  const std::string target = System::FileToReplace(path);
  // What is not a file (a pipe, a device) is written as it stands: a rename
  // would put a file in its place.
  struct stat existing{};
  const bool inPlace = ::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode);
  std::string temporary;
  FILE* file = inPlace ? std::fopen(target.c_str(), "wb") : CreateSibling(target, temporary);
  if (file == nullptr)
    return false;
  const auto discard = [&] {
    if (!inPlace)
      (void)::unlink(temporary.c_str());
  };
  CWavCodec codec{};
  if (CWavCodec::InitStreamWrite(&codec, &WriteToFile, &SeekInFile, file, &format, nullptr, 0) != 1)
  {
    std::fclose(file);
    discard();
    return false;
  }
  bool complete = false;
  if (samples != 0 && samples <= CAudioData::kMaxSamplesCount)
  {
    std::unique_ptr<float[]> buffer(new (std::nothrow) float[channels * samples]());
    if (buffer != nullptr)
    {
      // Views over the interleave buffer receive the channels.
      std::vector<DSP::CAudioStream> views;
      views.reserve(static_cast<size_t>(channels));
      for (int c = 0; c < channels; ++c)
        views.emplace_back(buffer.get(), static_cast<int>(samples), c, channels, /*owned=*/false);
      for (int c = 0; c < channels; ++c)
        DSP::CopyStream(*streams.GetAt(c), views[static_cast<size_t>(c)], static_cast<int>(samples));
      const auto* bytes = reinterpret_cast<const uint8_t*>(buffer.get());
      uint64_t written = 0;
      while (written < dataBytes)
      {
        const size_t wrote = CWavCodec::WriteRaw(&codec, bytes + written, static_cast<size_t>(dataBytes - written));
        if (wrote == 0)
          break;
        written += wrote;
      }
      complete = written * 8 / 32 / static_cast<uint64_t>(channels) == samples;
    }
  }
  // Only the header's final sizes: the file is closed here, where its
  // errors are seen (the last buffered bytes fail to reach a full disk only
  // at the flush).
  CWavCodec::Close(&codec);
  const bool stored = std::fflush(file) == 0 && std::ferror(file) == 0 && (inPlace || ::fsync(::fileno(file)) == 0);
  const bool closed = std::fclose(file) == 0;
  if (!stored || !closed || (!inPlace && ::rename(temporary.c_str(), target.c_str()) != 0))
  {
    discard();
    return false;
  }
  return complete;
}

} // namespace Korva::Audio
