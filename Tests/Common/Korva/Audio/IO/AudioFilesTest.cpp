#include "FlacTestSupport.h"
#include "Support/CSmallDisk.h"
#include "Support/TestFolder.h"

#include <Korva/Audio/IO/AudioFiles.h>
#include <Korva/Audio/IO/CAudioData.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Korva::Audio {
namespace {

using Testing::CTestFolder;

std::vector<float> Channel(const IAudioData& data, int channel)
{
  const DSP::IAudioStream& stream = *data.GetStreams().GetAt(channel);
  std::vector<float> samples;
  for (int i = 0; i < stream.GetSize(); ++i)
    samples.push_back(stream.GetReadData()[static_cast<ptrdiff_t>(i) * stream.GetStride()]);
  return samples;
}

// Interleaved float frames written as a file by sox, in the format the name's
// extension says.
void WriteWithSox(const CTestFolder& folder, const std::string& name, const std::vector<float>& frames, int channels,
                  int rate)
{
  const std::string raw = folder.Join("frames.raw");
  std::vector<uint8_t> bytes(frames.size() * 4);
  if (!bytes.empty()) // a file without frames: no source to copy from
    std::memcpy(bytes.data(), frames.data(), bytes.size());
  Testing::WriteFileBytes(raw, bytes);
  const std::string command = "sox -t raw -r " + std::to_string(rate) + " -e floating-point -b 32 -c " +
                              std::to_string(channels) + " '" + raw + "' '" + folder.Join(name) + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::vector<float> Ramp(size_t count, float step = 0.001f)
{
  std::vector<float> values(count);
  for (size_t i = 0; i < count; ++i)
    values[i] = std::sin(static_cast<float>(i) * step * 30) * 0.5f;
  return values;
}

TEST(AudioFiles, LoadingChoosesTheReaderByExtension)
{
  CTestFolder folder;
  const std::vector<float> stereo = {0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f};
  WriteWithSox(folder, "take.wav", stereo, 2, 44100);
  WriteWithSox(folder, "TAKE.WAV", stereo, 2, 44100);
  WriteWithSox(folder, "take.aiff", stereo, 2, 44100);
  std::filesystem::copy_file(folder.Join("take.aiff"), folder.Join("take.aif"));
  std::filesystem::copy_file(folder.Join("take.wav"), folder.Join("take.mp3"));
  std::filesystem::copy_file(folder.Join("take.wav"), folder.Join("noextension"));
  std::filesystem::create_directory(folder.Join("take.1"));
  std::filesystem::copy_file(folder.Join("take.wav"), folder.Join("take.1/file"));
  Testing::SPcmLayout layout;
  layout.frames = 3;
  const Testing::SFixture flac =
    Testing::EncodeWithFlacTool(folder.GetPath(), layout, {3277, -3277, 6554, -6554, 9830, -9830}, "-5");
  Testing::WriteFileBytes(folder.Join("take.flac"), flac.flac);
  Testing::WriteFileBytes(folder.Join("ogg.FLAC"), Testing::ReadFileBytes(folder.Join("take.flac")));
  // Files renamed: their content decides.
  std::filesystem::copy_file(folder.Join("take.flac"), folder.Join("flac.wav"));
  std::filesystem::copy_file(folder.Join("take.wav"), folder.Join("wav.flac"));
  std::filesystem::copy_file(folder.Join("take.aiff"), folder.Join("aiff.wav"));
  const Testing::SFixture oggFlac =
    Testing::EncodeWithFlacTool(folder.GetPath(), layout, {3277, -3277, 6554, -6554, 9830, -9830}, "--ogg");
  ASSERT_TRUE(oggFlac.error.empty()) << oggFlac.error;
  Testing::WriteFileBytes(folder.Join("flac.ogg"), oggFlac.flac);
  Testing::WriteFileBytes(folder.Join("text.wav"), std::vector<uint8_t>(200, 'a'));
  Testing::WriteFileBytes(folder.Join("zero.wav"), {});
  WriteWithSox(folder, "frameless.wav", {}, 2, 44100);

  // Every name that is neither ".wav" nor ".flac", ".oga" or ".ogg" goes to
  // the platform decoder, which reads what the file holds, WAV content too;
  // so does a file that the reader its name chose does not take.
  const struct
  {
    const char* name;
    bool loads;
    const char* problem;  // how the problem text begins
  } cases[] = {
    {"take.wav", true, ""},           {"TAKE.WAV", true, ""},         {"take.aiff", true, ""},
    {"take.aif", true, ""},           {"take.flac", true, ""},        {"ogg.FLAC", true, ""},
    {"take.mp3", true, ""},           {"noextension", true, ""},      {"take.1/file", true, ""},
    {"flac.wav", true, ""},           {"wav.flac", true, ""},         {"aiff.wav", true, ""},
    {"flac.ogg", true, ""},
    {"missing.flac", false, "The FLAC file cannot be opened."},
    {"missing.wav", false, "The audio file cannot be read: "},
    {"missing.mp3", false, "The audio file cannot be read: "},
    {"text.wav", false, "The audio file cannot be read: "},
    {"zero.wav", false, "The audio file cannot be read: "},
    {"frameless.wav", false, "The audio file holds no frames."},
  };
  for (const auto& c : cases)
  {
    Core::CCharString problem;
    std::unique_ptr<CAudioData> data(LoadAudioFile(folder.Join(c.name).c_str(), nullptr, 1, -1, &problem));
    EXPECT_EQ(data != nullptr, c.loads) << c.name;
    EXPECT_EQ(std::string(problem.GetString()).rfind(c.problem, 0), 0u) << c.name << ": " << problem.GetString();
    if (data == nullptr)
      continue;
    EXPECT_EQ(data->GetSamplesCount(), 3u) << c.name;
    EXPECT_EQ(data->GetSampleRate(), 44100) << c.name;
    const std::vector<float> left = Channel(*data, 0);
    const std::vector<float> right = Channel(*data, 1);
    for (int f = 0; f < 3; ++f)
    {
      EXPECT_NEAR(left[f], stereo[2 * f], 1e-4) << c.name;
      EXPECT_NEAR(right[f], stereo[2 * f + 1], 1e-4) << c.name;
    }
  }
  // An explicit extension wins over the path's.
  std::unique_ptr<CAudioData> named(LoadAudioFile(folder.Join("take.mp3").c_str(), ".WAV", 1, -1));
  EXPECT_NE(named, nullptr);
  EXPECT_EQ(LoadAudioFile(nullptr, nullptr, 1, -1), nullptr);
}

// sox's own decode of a file: interleaved floats.
std::vector<float> DecodeWithSox(const CTestFolder& folder, const std::string& name)
{
  const std::string raw = folder.Join(name + ".decoded.raw");
  const std::string command = "sox '" + folder.Join(name) + "' -t raw -e floating-point -b 32 '" + raw + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0)
    return {};
  const std::vector<uint8_t> bytes = Testing::ReadFileBytes(raw);
  std::vector<float> frames(bytes.size() / 4);
  std::memcpy(frames.data(), bytes.data(), frames.size() * 4);
  return frames;
}

std::vector<float> Interleaved(const IAudioData& data)
{
  const int channels = data.GetStreams().GetCount();
  std::vector<float> frames(data.GetSamplesCount() * static_cast<size_t>(channels));
  for (int c = 0; c < channels; ++c)
  {
    const std::vector<float> samples = Channel(data, c);
    for (size_t f = 0; f < samples.size(); ++f)
      frames[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] = samples[f];
  }
  return frames;
}

// The largest difference between ours and sox's decode with ours shifted
// by delay frames (sox's lossy decoders keep what ours trims), over the
// frames both hold.
double LargestDifference(const std::vector<float>& ours, const std::vector<float>& sox, size_t delay, int channels)
{
  double largest = 0;
  for (size_t i = 0; i + delay * static_cast<size_t>(channels) < sox.size() && i < ours.size(); ++i)
    largest = std::max(largest, std::fabs(double(ours[i]) - sox[i + delay * static_cast<size_t>(channels)]));
  return largest;
}

// The platform decoder reads what sox writes as sox itself reads it: the
// lossless formats sample for sample, the lossy ones within their codec's
// error once the MP3 decoder's delay is taken into account.
TEST(AudioFiles, PlatformDecoderReadsWhatSoxReads)
{
  CTestFolder folder;
  const int rate = 44100, frames = 22050;
  std::vector<float> stereo(2 * frames);
  for (int f = 0; f < frames; ++f)
  {
    stereo[2 * f] = 0.5f * std::sin(2 * 3.14159265f * 440 * f / rate);
    stereo[2 * f + 1] = 0.3f * std::sin(2 * 3.14159265f * 660 * f / rate);
  }
  const struct
  {
    const char* name;
    const char* soxType;  // written from floats by "sox -t <type> <options>"
    double tolerance;
    size_t longestDelay;  // frames sox's decode may lead by
  } cases[] = {
    {"take.aiff", "aiff -e signed -b 16", 0, 0},
    {"take.aifc", "aifc -e signed -b 24", 0, 0},
    {"take.w64", "w64 -e signed -b 24", 0, 0},
    {"take.ogg", "vorbis -C 6", 1e-4, 0},
    {"vorbis.oga", "vorbis -C 6", 1e-4, 0},
    // sox decodes MP3 through the same mpg123 as libsndfile; it trims the
    // encoder's padding at the end, libsndfile does not.
    {"take.mp3", "mp3 -C 192", 1e-4, 3000},
  };
  for (const auto& c : cases)
  {
    const std::string raw = folder.Join("frames.raw");
    std::vector<uint8_t> bytes(stereo.size() * 4);
    std::memcpy(bytes.data(), stereo.data(), bytes.size());
    Testing::WriteFileBytes(raw, bytes);
    const std::string command = "sox -t raw -r 44100 -e floating-point -b 32 -c 2 '" + raw + "' -t " + c.soxType +
                                " '" + folder.Join(c.name) + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<float> sox = DecodeWithSox(folder, c.name);
    ASSERT_FALSE(sox.empty()) << c.name;
    Core::CCharString problem;
    std::unique_ptr<CAudioData> data(LoadAudioFile(folder.Join(c.name).c_str(), nullptr, 1, -1, &problem));
    ASSERT_NE(data, nullptr) << c.name << ": " << problem.GetString();
    EXPECT_STREQ(problem.GetString(), "") << c.name;
    EXPECT_EQ(data->GetSampleRate(), rate) << c.name;
    ASSERT_EQ(data->GetStreams().GetCount(), 2) << c.name;
    const std::vector<float> ours = Interleaved(*data);
    size_t delay = 0;
    double difference = LargestDifference(ours, sox, 0, 2);
    for (size_t shift = 1; shift <= c.longestDelay; ++shift)
      if (const double d = LargestDifference(ours, sox, shift, 2); d < difference)
      {
        difference = d;
        delay = shift;
      }
    EXPECT_LE(difference, c.tolerance) << c.name << " at a delay of " << delay;
    if (c.longestDelay == 0)
      EXPECT_EQ(ours.size(), sox.size()) << c.name;
    else
    {
      EXPECT_GE(ours.size(), sox.size()) << c.name;
      EXPECT_LE(ours.size(), sox.size() + 2 * 1152 * 2) << c.name;
    }
  }
}

TEST(AudioFiles, DamagedFlacFilesLoadWhatTheyHoldAndSaySo)
{
  CTestFolder folder;
  Testing::SPcmLayout layout;
  layout.frames = 8192;
  const Testing::SFixture flac = Testing::EncodeWithFlacTool(folder.GetPath(), layout, Testing::MakePcm(layout), "-5 -b 1024");
  std::vector<uint8_t> cut(flac.flac.begin(), flac.flac.end() - 700);
  Testing::WriteFileBytes(folder.Join("cut.flac"), cut);
  Core::CCharString problem;
  std::unique_ptr<CAudioData> data(LoadAudioFile(folder.Join("cut.flac").c_str(), nullptr, 1, -1, &problem));
  ASSERT_NE(data, nullptr);
  EXPECT_LT(data->GetSamplesCount(), 8192u);
  EXPECT_EQ(std::string(problem.GetString()).rfind("The FLAC file is damaged: ", 0), 0u) << problem.GetString();
}

TEST(AudioFiles, ResampledLengthsFollowTheRatio)
{
  const struct
  {
    double from, to;
    size_t frames;
  } cases[] = {{44100, 48000, 4410}, {48000, 44100, 4800}, {44100, 96000, 1000}, {96000, 22050, 9600}, {8000, 8000.5, 800}};
  for (const auto& c : cases)
  {
    CAudioData data;
    ASSERT_TRUE(data.AllocatePlanar(2, c.frames));
    data.SetSampleRate(c.from);
    const std::vector<float> ramp = Ramp(c.frames);
    std::copy(ramp.begin(), ramp.end(), data.GetChannels()[0].GetWriteData());
    std::unique_ptr<CAudioData> converted(ResampleAudioData(data, 1, c.to));
    ASSERT_NE(converted, nullptr);
    const auto planned = static_cast<uint64_t>(std::floor(c.frames * c.to / c.from + 0.5));
    EXPECT_LE(converted->GetSamplesCount(), planned) << c.from << " -> " << c.to;
    EXPECT_GE(converted->GetSamplesCount() + 2, planned) << c.from << " -> " << c.to;
    EXPECT_EQ(converted->GetSampleRate(), c.to);
    EXPECT_EQ(converted->GetStreams().GetAt(1)->GetSize(), static_cast<int>(converted->GetSamplesCount()));
  }
  CAudioData data;
  ASSERT_TRUE(data.AllocatePlanar(1, 100));
  data.SetSampleRate(44100);
  EXPECT_EQ(ResampleAudioData(data, 1, 44100.0 * 300), nullptr);  // beyond the converter's range
  EXPECT_EQ(ResampleAudioData(data, 1, 0), nullptr);
  data.SetSampleRate(0);
  EXPECT_EQ(ResampleAudioData(data, 1, 48000), nullptr);
}

// A square wave at the float limit rings past it in the converter: the
// result stays finite, held at the limit, planar and interleaved, up and
// down.
TEST(AudioFiles, ResamplingSamplesNearTheFloatLimitStaysFinite)
{
  for (bool interleaved : {false, true})
    for (double to : {48000.0, 4.8e6, 8000.0})
    {
      const int frames = 256;
      CAudioData data;
      data.GetChannels().SetSize(2);
      auto* block = new float[2 * frames]();
      for (int f = 0; f < frames; ++f)
        for (int c = 0; c < 2; ++c)
          block[interleaved ? 2 * f + c : c * frames + f] = (f / 8) % 2 == 0 ? FLT_MAX : -FLT_MAX;
      data.GetChannels()[0].Attach(block, frames, 0, interleaved ? 2 : 1, /*owned=*/true);
      data.GetChannels()[1].Attach(block + (interleaved ? 1 : frames), frames, 0, interleaved ? 2 : 1, /*owned=*/false);
      data.SetSampleRate(44100);
      ASSERT_TRUE(data.SetSamplesCount(frames));
      std::unique_ptr<CAudioData> converted(ResampleAudioData(data, 1, to));
      ASSERT_NE(converted, nullptr);
      float peak = 0.0f;
      for (int c = 0; c < 2; ++c)
        for (float sample : Channel(*converted, c))
        {
          ASSERT_TRUE(std::isfinite(sample)) << interleaved << " " << to;
          peak = std::max(peak, std::fabs(sample));
        }
      EXPECT_EQ(peak, FLT_MAX) << interleaved << " " << to;
    }
}

// Interleaved stereo converts as one block and keeps each channel in its
// place, also when the channels lie in the block in the other order.
TEST(AudioFiles, InterleavedDataResamplesChannelByChannel)
{
  for (bool swapped : {false, true})
  {
    const int frames = 2000;
    CAudioData data;
    data.GetChannels().SetSize(2);
    auto* block = new float[2 * frames]();
    for (int f = 0; f < frames; ++f)
      block[2 * f + (swapped ? 1 : 0)] = 0.5f;  // the left channel is a constant, the right one silence
    data.GetChannels()[0].Attach(block, frames, swapped ? 1 : 0, 2, /*owned=*/true);
    data.GetChannels()[1].Attach(block, frames, swapped ? 0 : 1, 2, /*owned=*/false);
    data.SetSampleRate(44100);
    ASSERT_TRUE(data.SetSamplesCount(frames));
    std::unique_ptr<CAudioData> converted(ResampleAudioData(data, 0, 48000));
    ASSERT_NE(converted, nullptr);
    const std::vector<float> left = Channel(*converted, 0);
    const std::vector<float> right = Channel(*converted, 1);
    EXPECT_NEAR(left[left.size() / 2], 0.5f, 1e-3) << swapped;
    EXPECT_NEAR(right[right.size() / 2], 0.0f, 1e-3) << swapped;
  }
}

// A channel shorter than the data's samples count ends there: the converter
// reads silence after it, never the memory behind it.
TEST(AudioFiles, ResamplingReadsNoChannelPastItsSize)
{
  std::vector<float> memory(4000, 1.0f);
  std::fill_n(memory.begin(), 100, 0.0f);
  CAudioData data;
  data.GetChannels().SetSize(1);
  data.GetChannels()[0].Attach(memory.data(), 100, 0, 1, /*owned=*/false);
  data.SetSampleRate(44100);
  ASSERT_TRUE(data.SetSamplesCount(4000));
  std::unique_ptr<CAudioData> converted(ResampleAudioData(data, 1, 48000));
  ASSERT_NE(converted, nullptr);
  const std::vector<float> samples = Channel(*converted, 0);
  ASSERT_GT(samples.size(), 2000u);
  EXPECT_NEAR(samples[2000], 0.0f, 1e-6);
}

TEST(AudioFiles, LoadingCanConvertToATargetRate)
{
  CTestFolder folder;
  WriteWithSox(folder, "take.wav", Ramp(4410), 1, 44100);
  std::unique_ptr<CAudioData> kept(LoadAudioFile(folder.Join("take.wav").c_str(), nullptr, 1, -1));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetSampleRate(), 44100);
  std::unique_ptr<CAudioData> converted(LoadAudioFile(folder.Join("take.wav").c_str(), nullptr, 1, 48000));
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(converted->GetSampleRate(), 48000);
  EXPECT_LE(converted->GetSamplesCount(), 4800u);
  EXPECT_GE(converted->GetSamplesCount(), 4798u);
}

uint32_t HeaderRate(const std::string& path)
{
  const std::vector<uint8_t> bytes = Testing::ReadFileBytes(path);
  const std::string text(bytes.begin(), bytes.end());
  const size_t format = text.find("fmt ");
  if (format == std::string::npos || format + 16 > bytes.size())
    return 0;
  const size_t at = format + 12;
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
}

TEST(AudioFiles, SavingWritesFloatWavFiles)
{
  CTestFolder folder;
  CAudioData data;
  ASSERT_TRUE(data.AllocatePlanar(2, 300));
  const std::vector<float> ramp = Ramp(300);
  std::copy(ramp.begin(), ramp.end(), data.GetChannels()[1].GetWriteData());
  data.SetSampleRate(48000);
  const std::string path = folder.Join("saved.wav");
  ASSERT_TRUE(SaveAudioFile(path.c_str(), data));
  std::unique_ptr<CAudioData> back(LoadAudioFile(path.c_str(), nullptr, 1, -1));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Channel(*back, 1), ramp);
  EXPECT_EQ(Channel(*back, 0), std::vector<float>(300, 0.0f));

  // The rate is rounded half away from zero.
  for (const auto& [rate, stored] : std::vector<std::pair<double, uint32_t>>{{44100.5, 44101}, {44100.4, 44100}})
  {
    data.SetSampleRate(rate);
    ASSERT_TRUE(SaveAudioFile(path.c_str(), data));
    EXPECT_EQ(HeaderRate(path), stored);
  }
  // No samples: a valid file with an empty data chunk, reported as false.
  CAudioData empty;
  empty.GetChannels().SetSize(1);
  empty.SetSampleRate(44100);
  EXPECT_FALSE(SaveAudioFile(folder.Join("empty.wav").c_str(), empty));
  const std::string soxInfo = "test \"$(sox --i -s '" + folder.Join("empty.wav") + "' 2>/dev/null)\" = 0";
  EXPECT_EQ(std::system(soxInfo.c_str()), 0) << "sox reads an empty file";

  // No rate: refused, and the file that stood there is left as it was.
  const std::vector<uint8_t> before = Testing::ReadFileBytes(path);
  data.SetSampleRate(0);
  EXPECT_FALSE(SaveAudioFile(path.c_str(), data));
  EXPECT_EQ(Testing::ReadFileBytes(path), before);
  EXPECT_FALSE(SaveAudioFile(nullptr, data));
  EXPECT_FALSE(SaveAudioFile(folder.Join("no/such/folder.wav").c_str(), empty));

  // A pipe is written through, not replaced by a file (its reader is there
  // already, and the pipe holds the whole file).
  const std::string pipe = folder.Join("pipe.wav");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  data.SetSampleRate(48000);
  (void)SaveAudioFile(pipe.c_str(), data);
  char head[4] = {};
  const ssize_t got = ::read(reader, head, sizeof(head));
  ::close(reader);
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
  EXPECT_EQ(std::string(head, static_cast<size_t>(std::max<ssize_t>(got, 0))), "RIFF");
}

// A save that the disk refuses midway (a full disk) reports false and leaves
// the file that stood there as it was, with no trace of the attempt; one
// that fits replaces it whole, through a link the link stays.
TEST(AudioFiles, AFailedSaveLeavesTheEarlierFile)
{
  Testing::CSmallDisk disk(64 * 1024);
  if (!disk.IsMounted())
    GTEST_SKIP() << "a tmpfs cannot be mounted here (not root)";
  auto ramp = [](size_t frames, float step) {
    auto data = std::make_unique<CAudioData>();
    EXPECT_TRUE(data->AllocatePlanar(2, frames));
    const std::vector<float> values = Ramp(frames, step);
    std::copy(values.begin(), values.end(), data->GetChannels()[0].GetWriteData());
    data->SetSampleRate(44100);
    return data;
  };
  const std::string path = disk.Join("take.wav");
  ASSERT_TRUE(SaveAudioFile(path.c_str(), *ramp(1000, 0.001f)));
  const std::vector<uint8_t> before = Testing::ReadFileBytes(path);
  // 80 KB of samples on a disk of 64.
  EXPECT_FALSE(SaveAudioFile(path.c_str(), *ramp(10000, 0.002f)));
  EXPECT_EQ(Testing::ReadFileBytes(path), before);
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(disk.GetPath()))
    files += entry.path().filename() == "take.wav" ? 1 : 100;
  EXPECT_EQ(files, 1u) << "the failed save left a file behind";

  std::filesystem::create_symlink("take.wav", disk.Join("link.wav"));
  ASSERT_TRUE(SaveAudioFile(disk.Join("link.wav").c_str(), *ramp(2000, 0.003f)));
  EXPECT_TRUE(std::filesystem::is_symlink(disk.Join("link.wav")));
  std::unique_ptr<CAudioData> back(LoadAudioFile(path.c_str(), nullptr, 1, -1));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Channel(*back, 0), Ramp(2000, 0.003f));
}

} // namespace
} // namespace Korva::Audio
