// The file recorder against soxi and sndfile-info: Arm, On and Off, the
// latency trimmed exactly, names that never overwrite, the broadcast-wave
// time reference only while the host plays, and sub-folders from "File".
#include "Common/Korva/Audio/DSP/Filters/CEffectBench.h"

#include "Korva/Audio/DSP/Filters/Files/CFileRecorder.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/System/Threads/CThread.h"
#include "Korva/System/Threads/CWorkerThreadsPool.h"
#include "Platform/CoreFoundation/UnicodeText.h"
#include "Support/CSmallDisk.h"
#include "Support/CountingAllocator.h"
#include "Support/LogLines.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

namespace {

using R = CFileRecorder;

// Every thread of the background pool, where the recorder's worker runs,
// kept busy for a while from now on, as a loaded machine may keep the
// worker away.
class CHeldBackgroundPool
{
public:
  explicit CHeldBackgroundPool(std::chrono::milliseconds hold)
  {
    Korva::System::CWorkerThreadsPool& pool = Korva::System::CWorkerThreadsPool::GetBackgroundPool();
    // More tasks than the pool has threads, each holding one.
    for (int task = 0; task < 64; ++task)
    {
      m_tasks.emplace_back(pool.CreateTask(&m_wait, false));
      m_tasks.back()->Wake();
    }
    m_releaser = std::thread([this, hold] {
      std::this_thread::sleep_for(hold);
      m_wait.released.store(true);
    });
  }
  ~CHeldBackgroundPool()
  {
    m_releaser.join();
    m_tasks.clear();
  }

private:
  struct CWait : Korva::Core::ICommand
  {
    void Execute() override
    {
      while (!released.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::atomic<bool> released{false};
  };

  CWait m_wait;
  std::vector<std::unique_ptr<Korva::System::IPoolWorkerTask>> m_tasks;
  std::thread m_releaser;
};

constexpr double kRate = 48000.0;

std::string Capture(const std::string& command)
{
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return output;
  char buffer[512];
  while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
    output += buffer;
  pclose(pipe);
  return output;
}

// Every sample different: index / 10000 on channel 0, its negative on 1.
Signal Numbered(int samples, int from = 0)
{
  Signal signal(2, std::vector<float>(static_cast<size_t>(samples)));
  for (int index = 0; index < samples; ++index)
  {
    signal[0][index] = static_cast<float>((from + index) % 10000) / 10000.0f;
    signal[1][index] = -signal[0][index];
  }
  return signal;
}

// The broadcast-wave time reference of a WAV file, or -1 without a "bext"
// chunk: the chunks walked as RIFF lays them out.
int64_t TimeReference(const std::string& path)
{
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return -1;
  std::vector<unsigned char> bytes;
  int c = 0;
  while ((c = std::fgetc(file)) != EOF)
    bytes.push_back(static_cast<unsigned char>(c));
  std::fclose(file);
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
  };
  for (size_t at = 12; at + 8 <= bytes.size();)
  {
    const std::string id(bytes.begin() + at, bytes.begin() + at + 4);
    const uint32_t size = u32(at + 4);
    // Description, originator, reference, date and time come first.
    if (id == "bext" && at + 8 + 346 <= bytes.size())
      return static_cast<int64_t>(u32(at + 8 + 338)) | static_cast<int64_t>(u32(at + 8 + 342)) << 32;
    at += 8 + size + (size & 1);
  }
  return -1;
}

void ExpectSameSamples(const Signal& actual, const Signal& expected)
{
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t channel = 0; channel < actual.size(); ++channel)
  {
    ASSERT_EQ(actual[channel].size(), expected[channel].size()) << channel;
    // sox reads float through its 32-bit integer samples.
    for (size_t index = 0; index < actual[channel].size(); ++index)
      ASSERT_NEAR(actual[channel][index], expected[channel][index], 1e-6) << channel << " at " << index;
  }
}

class FileRecorder : public testing::Test
{
protected:
  FileRecorder()
  {
    m_settings.channelsCount = 2;
    m_settings.fileName = "Take";
    m_settings.directory = m_folder.Join("Recordings");
  }

  void SetString(R& recorder, int index, const std::string& text)
  {
    CFilterProperties properties;
    properties.InitFromFilter(recorder);
    properties.ClearAllDirty();
    TextItem* item = CFilterProperties::CreateTextItem(text.c_str());
    properties.GetInputStringsValues().SetValue(index, item);
    item->Release();
    properties.GetFlags(kInputStringsGroup).GetItem(index).SetDirty();
    recorder.SetProperties(properties);
  }

  // Waits until the worker has the file open (or closed).
  static bool WaitForFile(R& recorder, bool open)
  {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (recorder.IsFileOpen() != open && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return recorder.IsFileOpen() == open;
  }

  // Feeds silence-free blocks after a stop at the pace of an audio device
  // until the file has closed. The worker takes the blocks through a queue
  // of a quarter of a second of audio, and a loaded machine may keep it off
  // the CPU for longer, while blocks keep coming: the recorder then rightly
  // drops the oldest audio, the tail the file still waits for among it. So
  // only a few blocks are played, enough for the longest latency's tail
  // here (300 samples) and, beside the longest recording here (40 blocks)
  // should the worker not have taken any of it yet, within the queue's 47;
  // then the test waits for the worker, re-sending the unchanged mode as a
  // host may: that hands over what the processing thread could not yet and
  // wakes the worker, without adding audio.
  static bool RunUntilClosed(CEffectBench& bench, R& recorder, int from)
  {
    constexpr int kMaxBlocks = 4;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto period = std::chrono::microseconds(static_cast<int>(256 * 1e6 / kRate));
    const double mode = bench.GetProperties().GetInputParamsValues().GetValue(0);
    auto next = std::chrono::steady_clock::now();
    for (int played = 0; recorder.IsFileOpen() && std::chrono::steady_clock::now() < deadline; ++played)
    {
      if (played < kMaxBlocks)
      {
        (void)bench.Run(Numbered(256, from));
        from += 256;
      }
      else
        bench.SetParam(0, mode);
      next += period;
      std::this_thread::sleep_until(next);
    }
    return !recorder.IsFileOpen();
  }

  std::vector<std::string> Recordings(const std::string& folder = "Recordings") const
  {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Join(folder)))
      if (entry.is_regular_file())
        files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
  }

  // The file's samples as sox reads them, channel after channel.
  static Signal ReadBack(const std::string& path, int channels)
  {
    Korva::Testing::CTestFolder scratch;
    Signal signal;
    for (int channel = 1; channel <= channels; ++channel)
    {
      const std::string raw = scratch.Join("channel.f32");
      if (std::system(("sox -D \"" + path + "\" -t f32 \"" + raw + "\" remix " + std::to_string(channel)).c_str()) !=
          0)
        return {};
      FILE* file = std::fopen(raw.c_str(), "rb");
      std::vector<float> samples;
      float value = 0.0f;
      while (std::fread(&value, sizeof(value), 1, file) == 1)
        samples.push_back(value);
      std::fclose(file);
      signal.push_back(samples);
    }
    return signal;
  }

  Korva::Testing::CTestFolder m_folder;
  R::Settings m_settings;
};

} // namespace

// "On" records until "Off": the file soxi and sndfile-info read holds the
// samples exactly, as 32-bit float, without a time reference (no transport).
TEST_F(FileRecorder, OnRecordsTheInputExactly)
{
  R recorder(m_settings);
  CEffectBench bench(recorder, kRate, 256, 2, 0);
  bench.SetParam(0, R::kOn);
  (void)bench.Run(Numbered(256 * 40));
  ASSERT_TRUE(WaitForFile(recorder, true));
  bench.SetParam(0, R::kOff);
  ASSERT_TRUE(RunUntilClosed(bench, recorder, 256 * 40));
  (void)recorder.UpdateOutputData();
  const std::vector<std::string> files = Recordings();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(recorder.GetOutputStringsValues().GetValue(R::kFilePath), files[0]);
  EXPECT_TRUE(recorder.GetOutputStringsDirtyFlags().GetAt(R::kFilePath)->IsDirty());
  EXPECT_NE(files[0].find(" Take.wav"), std::string::npos) << files[0];
  EXPECT_EQ(Capture("soxi -c \"" + files[0] + "\""), "2\n");
  EXPECT_EQ(Capture("soxi -r \"" + files[0] + "\""), "48000\n");
  EXPECT_EQ(Capture("soxi -e \"" + files[0] + "\""), "Floating Point PCM\n");
  const std::string info = Capture("sndfile-info \"" + files[0] + "\"");
  EXPECT_EQ(info.find("bext"), std::string::npos) << info;
  const Signal recorded = ReadBack(files[0], 2);
  ASSERT_EQ(recorded.size(), 2u);
  ASSERT_GE(recorded[0].size(), 256u * 40);
  EXPECT_EQ(TimeReference(files[0]), -1);
  ExpectSameSamples(recorded, Numbered(static_cast<int>(recorded[0].size())));
}

// With the owner's latency L the first L samples are dropped and L more are
// written after the stop: the file holds exactly the recorded span of the
// signal as it was before the latency.
TEST_F(FileRecorder, LatencyIsTrimmedExactly)
{
  R recorder(m_settings);
  CEffectBench bench(recorder, kRate, 256, 2, 0);
  recorder.SetLatencyCompensation(300, 0);
  bench.SetParam(0, R::kOn);
  (void)bench.Run(Numbered(256 * 20));
  ASSERT_TRUE(WaitForFile(recorder, true));
  bench.SetParam(0, R::kOff);
  ASSERT_TRUE(RunUntilClosed(bench, recorder, 256 * 20));
  const std::vector<std::string> files = Recordings();
  ASSERT_EQ(files.size(), 1u);
  const Signal recorded = ReadBack(files[0], 2);
  ASSERT_EQ(recorded.size(), 2u);
  ExpectSameSamples(recorded, Numbered(static_cast<int>(recorded[0].size()), 300));
  EXPECT_EQ(Capture("soxi -s \"" + files[0] + "\""), std::to_string(recorded[0].size()) + "\n");
}

// A worker kept away for longer than its queue would last at the device's
// pace still writes the tail exactly once it runs: the host here plays only
// the blocks the tail needs meanwhile, so nothing overflows.
TEST_F(FileRecorder, AWorkerHeldUpAfterTheStopStillWritesTheTailExactly)
{
  R recorder(m_settings);
  CEffectBench bench(recorder, kRate, 256, 2, 0);
  recorder.SetLatencyCompensation(300, 0);
  bench.SetParam(0, R::kOn);
  (void)bench.Run(Numbered(256 * 20));
  ASSERT_TRUE(WaitForFile(recorder, true));
  bench.SetParam(0, R::kOff);
  {
    const CHeldBackgroundPool held(std::chrono::milliseconds(600));
    ASSERT_TRUE(RunUntilClosed(bench, recorder, 256 * 20));
  }
  const std::vector<std::string> files = Recordings();
  ASSERT_EQ(files.size(), 1u);
  const Signal recorded = ReadBack(files[0], 2);
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[0].size(), 256u * 20);
  ExpectSameSamples(recorded, Numbered(static_cast<int>(recorded[0].size()), 300));
}

// "Arm" writes nothing until the host records; the host position (plus the
// latency) stamps the file while the host plays.
TEST_F(FileRecorder, ArmFollowsTheHostAndStampsItsPosition)
{
  R recorder(m_settings);
  CEffectBench bench(recorder, kRate, 256, 2, 0);
  CScriptedTransport transport(kRate);
  transport.samples = 96000;
  bench.SetTransport(&transport);
  recorder.SetLatencyCompensation(64, 0);
  bench.SetParam(0, R::kArm);
  (void)bench.Run(Numbered(256 * 10));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(recorder.IsFileOpen());
  EXPECT_FALSE(std::filesystem::exists(m_folder.Join("Recordings")) && !Recordings().empty());
  struct CRecordingTransport : CScriptedTransport
  {
    using CScriptedTransport::CScriptedTransport;
    bool IsRecording() const override { return recording; }
    bool recording = true;
  } recordingTransport(kRate);
  recordingTransport.samples = transport.samples;
  bench.SetTransport(&recordingTransport);
  const int64_t start = recordingTransport.samples + 64;
  (void)bench.Run(Numbered(256 * 10));
  ASSERT_TRUE(WaitForFile(recorder, true));
  recordingTransport.recording = false;
  ASSERT_TRUE(RunUntilClosed(bench, recorder, 0));
  const std::vector<std::string> files = Recordings();
  ASSERT_EQ(files.size(), 1u);
  const std::string info = Capture("sndfile-info \"" + files[0] + "\"");
  EXPECT_NE(info.find("bext"), std::string::npos) << info;
  EXPECT_EQ(TimeReference(files[0]), start);
}

// Recordings within the same second get the counter suffix; neither
// overwrites the other. A "File" with a sub-folder, an extension and a
// colon records into that sub-folder under a clean name.
TEST_F(FileRecorder, NewNamesNeverOverwriteAndSubFoldersAreCreated)
{
  R recorder(m_settings);
  CEffectBench bench(recorder, kRate, 256, 2, 0);
  for (int take = 0; take < 3; ++take)
  {
    bench.SetParam(0, R::kOn);
    (void)bench.Run(Numbered(2560, take * 1000));
    ASSERT_TRUE(WaitForFile(recorder, true));
    bench.SetParam(0, R::kOff);
    ASSERT_TRUE(RunUntilClosed(bench, recorder, take * 1000 + 2560));
  }
  const std::vector<std::string> files = Recordings();
  ASSERT_EQ(files.size(), 3u);
  for (size_t take = 0; take < files.size(); ++take)
  {
    const Signal recorded = ReadBack(files[take], 1);
    ASSERT_FALSE(recorded.empty());
    EXPECT_FALSE(recorded[0].empty());
  }
  // Sorted names: the counter suffix follows the plain name within a second.
  bool suffixed = false;
  for (const std::string& file : files)
    suffixed = suffixed || file.find(" Take-1.wav") != std::string::npos;
  EXPECT_TRUE(suffixed || files[0].substr(0, files[0].size() - 8) != files[1].substr(0, files[1].size() - 8));
  SetString(recorder, R::kFile, "Session A/Vox: lead.wav");
  bench.SetParam(0, R::kOn);
  (void)bench.Run(Numbered(2560));
  ASSERT_TRUE(WaitForFile(recorder, true));
  bench.SetParam(0, R::kOff);
  ASSERT_TRUE(RunUntilClosed(bench, recorder, 2560));
  const std::vector<std::string> inFolder = Recordings("Recordings/Session A");
  ASSERT_EQ(inFolder.size(), 1u);
  EXPECT_NE(inFolder[0].find(" Vox_ lead.wav"), std::string::npos) << inFolder[0];
}

// An unwritable folder opens no file and reports an empty path; "Status"
// and the log (once, though the open is tried again on every block) say
// which folder and why.
TEST_F(FileRecorder, AnUnwritableFolderOpensNothingAndSaysWhy)
{
  Korva::Testing::CSmallDisk readOnly(64 * 1024, /*readOnly=*/true);
  struct
  {
    std::string directory;
    const char* reason;
  } cases[] = {
      {"/proc/korva-no-such-folder", "No such file or directory"},
      {readOnly.Join("Takes"), "Read-only file system"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.directory);
    if (c.directory.rfind("/proc", 0) != 0 && !readOnly.IsMounted())
      continue;
    Korva::CoreUtilities::CMemMessageLog log;
    Korva::System::SetThreadMessageLog(&log);
    m_settings.directory = c.directory;
    {
      R recorder(m_settings);
      CEffectBench bench(recorder, kRate, 256, 2, 0);
      bench.SetParam(0, R::kOn);
      for (int block = 0; block < 10; ++block)
      {
        (void)bench.Run(Numbered(256, 256 * block));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      EXPECT_FALSE(recorder.IsFileOpen());
      (void)recorder.UpdateOutputData();
      EXPECT_STREQ(recorder.GetOutputStringsValues().GetValue(R::kFilePath), "");
      const std::string status = recorder.GetOutputStringsValues().GetValue(R::kStatus);
      EXPECT_EQ(status, "Cannot record into \"" + c.directory + "/\": " + c.reason + ".");
      EXPECT_EQ(Korva::Testing::LogLinesStartingWith(log, 0, "File Recorder: "),
                std::vector<std::string>{"File Recorder: " + status});
    }
    Korva::System::SetThreadMessageLog(nullptr);
  }
}

// A disk that fills up mid-recording ends the file where the disk stopped
// taking it, finished so that sox reads every sample that reached it in
// order; "Status" and the log say so, and nothing more is written to it.
TEST_F(FileRecorder, AFullDiskEndsTheFileReadableAndSaysSo)
{
  Korva::Testing::CSmallDisk disk(64 * 1024);
  if (!disk.IsMounted())
    GTEST_SKIP() << "a tmpfs cannot be mounted here (not root)";
  Korva::CoreUtilities::CMemMessageLog log;
  Korva::System::SetThreadMessageLog(&log);
  m_settings.directory = disk.GetPath();
  std::string path;
  {
    R recorder(m_settings);
    CEffectBench bench(recorder, kRate, 256, 2, 0);
    bench.SetParam(0, R::kOn);
    // 2 KiB a block: the disk is full after about 32 blocks. 40 fit in the
    // worker's queue (47) however late it runs; re-sending the mode then
    // hands over what was staged and wakes it, as RunUntilClosed does.
    for (int block = 0; block < 40; ++block)
      (void)bench.Run(Numbered(256, 256 * block));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string status;
    while (status.empty() && std::chrono::steady_clock::now() < deadline)
    {
      bench.SetParam(0, R::kOn);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      (void)recorder.UpdateOutputData();
      status = recorder.GetOutputStringsValues().GetValue(R::kStatus);
    }
    EXPECT_FALSE(recorder.IsFileOpen());
    path = recorder.GetOutputStringsValues().GetValue(R::kFilePath);
    EXPECT_EQ(status, "The recording into \"" + path + "\" stopped: No space left on device. What was written "
                      "before is kept.");
    EXPECT_EQ(Korva::Testing::LogLinesStartingWith(log, 0, "File Recorder: "),
              std::vector<std::string>{"File Recorder: " + status});
    (void)bench.Run(Numbered(256));
    bench.SetParam(0, R::kOff);
  }
  Korva::System::SetThreadMessageLog(nullptr);
  ASSERT_FALSE(path.empty());
  const Signal recorded = ReadBack(path, 2);
  ASSERT_EQ(recorded.size(), 2u);
  const int kept = static_cast<int>(recorded[0].size());
  EXPECT_GT(kept, 256 * 25);
  EXPECT_LT(kept, 256 * 33);
  ExpectSameSamples(recorded, Numbered(kept));
}

TEST_F(FileRecorder, RecordingAllocatesNothingOnTheAudioThread)
{
  R recorder(m_settings);
  CEffectBench bench(recorder, kRate, 256, 2, 0);
  bench.SetParam(0, R::kOn);
  (void)bench.Run(Numbered(2560));
  ASSERT_TRUE(WaitForFile(recorder, true));
  const Signal block = Numbered(256);
  for (int channel = 0; channel < 2; ++channel)
    std::copy(block[channel].begin(), block[channel].end(), bench.GetInputStreams().GetItem(channel).GetWriteData());
  Korva::Testing::CAllocationCounter counter;
  for (int index = 0; index < 200; ++index)
  {
    bench.ProcessPrepared(256);
    (void)recorder.UpdateOutputData();
  }
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
}

// A "File" that names nothing inside "Directory" records under the default
// name inside it, not beside it under the directory's own name.
TEST_F(FileRecorder, ANamelessFileRecordsInsideTheDirectory)
{
  for (const char* file : {"", ".", "Sub/.."})
  {
    SCOPED_TRACE(file);
    R recorder(m_settings);
    CEffectBench bench(recorder, kRate, 256, 2, 0);
    SetString(recorder, R::kFile, file);
    bench.SetParam(0, R::kOn);
    (void)bench.Run(Numbered(2560));
    ASSERT_TRUE(WaitForFile(recorder, true));
    bench.SetParam(0, R::kOff);
    ASSERT_TRUE(RunUntilClosed(bench, recorder, 2560));
  }
  const std::vector<std::string> files = Recordings();
  ASSERT_EQ(files.size(), 3u);
  for (const std::string& file : files)
    EXPECT_NE(file.find(" Take"), std::string::npos) << file;
  for (const auto& entry : std::filesystem::directory_iterator(m_folder.GetPath()))
    EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

// Stopped and gone at once: what the audio thread handed over is written
// before the recorder goes.
TEST_F(FileRecorder, ARecordingStoppedJustBeforeDestructionIsKept)
{
  {
    R recorder(m_settings);
    CEffectBench bench(recorder, kRate, 256, 2, 0);
    bench.SetParam(0, R::kOn);
    (void)bench.Run(Numbered(512));
    bench.SetParam(0, R::kOff);
  }
  const std::vector<std::string> files = Recordings();
  ASSERT_EQ(files.size(), 1u);
  const Signal recorded = ReadBack(files[0], 2);
  ExpectSameSamples(recorded, Numbered(512));
}

namespace {
bool IsWellFormedUTF8(const std::string& text)
{
  for (size_t at = 0; at < text.size();)
  {
    const size_t length = Korva::Platform::GetUTF8SequenceLength(
        reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at);
    if (length == 0)
      return false;
    at += length;
  }
  return true;
}
} // namespace

// Names as users give them, in a folder named the same way, record under
// that name; one as long as a file system takes (the stamp and the counter
// then come on top) still records, under the name cut at a whole character,
// every take under a name of its own.
TEST_F(FileRecorder, UsersNamesRecordAndALongOneIsCutAtACharacter)
{
  std::string longName;
  while (longName.size() + 13 <= 246)
    longName += "Gesang \xC3\x9C" "bung ";
  longName += ".wav";
  const struct
  {
    std::string file;
    int takes;
    std::string ending; // of the leaf, after the stamp; empty: the name is cut
  } cases[] = {
      {"Gesang \xC3\x9C" "bung.wav", 1, " Gesang \xC3\x9C" "bung.wav"},
      {"\xE6\x97\xA5\xE6\x9C\xAC Rock 'n' Roll a;b&c  #2 (100%) .wav", 1,
       " \xE6\x97\xA5\xE6\x9C\xAC Rock 'n' Roll a;b&c  #2 (100%) .wav"},
      {longName, 2, ""},
  };
  m_settings.directory = m_folder.Join("\xC3\x9C" "ber Ordner #1 (a;b&c)  x ");
  std::filesystem::create_directories(m_settings.directory);
  size_t before = 0;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.file);
    // The recorder's own name from the start: a "File" set just before the
    // first take reaches its worker a block or more later (the exchange is
    // only tried), which a slow build may see as the take's start.
    m_settings.fileName = c.file;
    R recorder(m_settings);
    CEffectBench bench(recorder, kRate, 256, 2, 0);
    for (int take = 0; take < c.takes; ++take)
    {
      bench.SetParam(0, R::kOn);
      (void)bench.Run(Numbered(2560));
      ASSERT_TRUE(WaitForFile(recorder, true));
      bench.SetParam(0, R::kOff);
      ASSERT_TRUE(RunUntilClosed(bench, recorder, 2560));
    }
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(m_settings.directory))
      files.push_back(entry.path().filename().string());
    ASSERT_EQ(files.size(), before + static_cast<size_t>(c.takes));
    before = files.size();
    for (const std::string& leaf : files)
    {
      SCOPED_TRACE(leaf);
      EXPECT_LE(leaf.size(), static_cast<size_t>(NAME_MAX));
      EXPECT_TRUE(IsWellFormedUTF8(leaf));
      EXPECT_TRUE(leaf.ends_with(".wav"));
      EXPECT_FALSE(ReadBack(m_settings.directory + "/" + leaf, 1).empty());
    }
    const auto named = [&](const std::string& ending) {
      return std::count_if(files.begin(), files.end(), [&](const std::string& leaf) { return leaf.ends_with(ending); });
    };
    if (!c.ending.empty())
      EXPECT_EQ(named(c.ending), 1);
    else
      EXPECT_EQ(std::count_if(files.begin(), files.end(),
                              [&](const std::string& leaf) { return leaf.find(" Gesang \xC3\x9C" "bung Gesang") == 19; }),
                c.takes);
  }
}
