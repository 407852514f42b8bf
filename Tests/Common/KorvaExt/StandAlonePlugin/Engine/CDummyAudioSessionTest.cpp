// The device-less session: the pace of its blocks, its clock, its silent
// inputs, and what it refuses to start with.
#include <gtest/gtest.h>

#include <atomic>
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
      EXPECT_GE(time.currentTime, blocks[block - 1].time.currentTime);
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
