// The device-less session: the pace of its blocks, its clock, its silent
// inputs, and what it refuses to start with.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "Korva/Audio/IO/Devices/IAudioIOCallback.h"
#include "KorvaExt/StandAlonePlugin/Engine/CDummyAudioSession.h"

namespace {
using Korva::Audio::DSP::IAudioStreams;
using Korva::Audio::IO::AudioIOTimeInfo;
using KorvaExt::StandAlonePlugin::CDummyAudioSession;

class CBlockRecorder : public Korva::Audio::IO::IAudioIOCallback
{
public:
  bool Process(IAudioStreams& inputs, IAudioStreams& outputs, int frames, const AudioIOTimeInfo* time) override
  {
    std::lock_guard<std::mutex> guard(m_lock);
    for (int channel = 0; channel < inputs.GetCount(); ++channel)
    {
      if (!inputs.GetAt(channel)->IsSilent())
        ++loudInputs;
      // Scribbling on the input must not reach the next block.
      inputs.GetAt(channel)->GetWriteData()[0] = 1.0f;
    }
    blocks.push_back({frames, *time, outputs.GetCount()});
    return true;
  }
  int GetLatency() override { return 0; }
  struct Block
  {
    int frames;
    AudioIOTimeInfo time;
    int outputs;
  };
  std::vector<Block> Take()
  {
    std::lock_guard<std::mutex> guard(m_lock);
    return blocks;
  }
  std::vector<Block> blocks;
  int loudInputs = 0;

private:
  std::mutex m_lock;
};

TEST(CDummyAudioSessionTest, RunsOneBlockPerPeriodWithTimesAroundItsOwnClock)
{
  CDummyAudioSession session(2, 2);
  session.SetSampleRate(44100.0);
  session.SetBufferSize(256);
  EXPECT_NEAR(session.GetPeriodMs(), 5.805, 0.001);
  EXPECT_DOUBLE_EQ(session.GetInputLatency(), 256 / 44100.0);
  EXPECT_DOUBLE_EQ(session.GetOutputLatency(), 256 / 44100.0);
  CBlockRecorder recorder;
  session.SetIOCallback(&recorder);
  ASSERT_TRUE(session.Start());
  ASSERT_TRUE(session.Start());
  EXPECT_TRUE(session.IsRunning());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const double clock = session.GetTime();
  ASSERT_TRUE(session.Stop());
  EXPECT_FALSE(session.IsRunning());
  EXPECT_EQ(session.GetTime(), 0.0);

  const auto blocks = recorder.Take();
  // 300 ms hold about 52 periods; a second timer would double that, a
  // shared machine may lose a few.
  EXPECT_GT(blocks.size(), 35u);
  EXPECT_LT(blocks.size(), 60u);
  EXPECT_GT(clock, 0.29);
  EXPECT_EQ(recorder.loudInputs, 0);
  for (size_t block = 0; block < blocks.size(); ++block)
  {
    const auto& time = blocks[block].time;
    EXPECT_EQ(blocks[block].frames, 256);
    EXPECT_EQ(blocks[block].outputs, 2);
    EXPECT_NEAR(time.outputTime - time.inputTime, 2 * 256 / 44100.0, 1e-12);
    EXPECT_NEAR(time.currentTime - time.inputTime, 256 / 44100.0, 1e-12);
    if (block > 0)
    {
      EXPECT_GE(time.currentTime, blocks[block - 1].time.currentTime);
    }
  }
  // The clock counts again from 0 after a new start.
  ASSERT_TRUE(session.Start());
  EXPECT_LT(session.GetTime(), 0.1);
  session.Stop();
}

TEST(CDummyAudioSessionTest, WithoutARateOrBlockSizeItDoesNotStart)
{
  struct Case
  {
    double rate;
    int block;
  } cases[] = {{0.0, 256}, {48000.0, 0}};
  for (const Case& test : cases)
  {
    CDummyAudioSession session(0, 2);
    session.SetSampleRate(test.rate);
    session.SetBufferSize(test.block);
    EXPECT_FALSE(session.Start());
    EXPECT_FALSE(session.IsRunning());
    EXPECT_TRUE(session.Stop());
  }
  CDummyAudioSession idle(0, 0);
  EXPECT_EQ(idle.GetInputLatency(), 0.0);
}
} // namespace

namespace {
// Halves input 0 into every output and keeps input 1, to check the tone.
class CHalvingCallback : public Korva::Audio::IO::IAudioIOCallback
{
public:
  bool Process(IAudioStreams& inputs, IAudioStreams& outputs, int frames, const AudioIOTimeInfo*) override
  {
    const float* in = inputs.GetAt(0)->GetReadData();
    for (int channel = 0; channel < outputs.GetCount(); ++channel)
      for (int frame = 0; frame < frames; ++frame)
        outputs.GetAt(channel)->GetWriteData()[frame] = 0.5f * in[frame];
    if (recorded.size() < 4096)
      recorded.insert(recorded.end(), inputs.GetAt(1)->GetReadData(), inputs.GetAt(1)->GetReadData() + frames);
    return true;
  }
  int GetLatency() override { return 0; }
  std::vector<float> recorded;
};

// The headless run's tone: a sine on every input, continuous across blocks,
// and the output's peak measured for the report.
TEST(CDummyAudioSessionTest, ATestSignalPlaysASineOnEveryInputAndMeasuresTheOutputPeak)
{
  CDummyAudioSession session(2, 2);
  session.SetSampleRate(48000.0);
  session.SetBufferSize(64);
  session.SetTestSignal(1000.0);
  CHalvingCallback callback;
  session.SetIOCallback(&callback);
  ASSERT_TRUE(session.Start());
  // Ten 64-frame blocks take 13 ms; a loaded machine gets ten seconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (session.GetOutputPeak() == 0.0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(session.Stop());
  ASSERT_GE(callback.recorded.size(), 480u);
  for (size_t frame = 0; frame < 480; ++frame)
    EXPECT_NEAR(callback.recorded[frame], 0.25 * std::sin(2.0 * M_PI * 1000.0 * frame / 48000.0), 1e-5) << frame;
  EXPECT_NEAR(session.GetOutputPeak(), 0.125, 1e-3);
}
} // namespace
