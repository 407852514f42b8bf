// The session's cut of a device buffer into the callback's sub-blocks, driven
// directly (no stream): sizes, times, stopping and silence.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <portaudio.h>

#include "Korva/Audio/IO/Devices/IAudioIOCallback.h"
#include "Korva/Audio/IO/PortAudio/CAudioSession.h"
#include "Support/CountingAllocator.h"
#include "Support/LockCounter.h"

namespace {
using Korva::Audio::DSP::IAudioStreams;
using Korva::Audio::IO::AudioIOTimeInfo;
using Korva::Audio::IOPortAudioImpl::CAudioSession;

// Records what each sub-block was given and fills every output channel with its index plus one, so
// channel 1 holds 2.0 wherever the callback ran.
class CRecordingCallback : public Korva::Audio::IO::IAudioIOCallback
{
public:
  struct Call
  {
    int frames;
    AudioIOTimeInfo time;
    // Kept for comparing addresses only; null when the session has no inputs.
    const float* firstInput;
  };
  bool Process(IAudioStreams& inputs, IAudioStreams& outputs, int frames, const AudioIOTimeInfo* time) override
  {
    // The time is copied through its pointer, so the session has to pass one even when the device
    // gave none, as the lock test below does.
    calls.push_back({frames, *time, inputs.GetCount() > 0 ? inputs.GetAt(0)->GetReadData() : nullptr});
    for (int channel = 0; channel < outputs.GetCount(); ++channel)
    {
      float* out = outputs.GetAt(channel)->GetWriteData();
      for (int frame = 0; frame < frames; ++frame)
        out[frame] = static_cast<float>(channel + 1);
    }
    // The call is already recorded here, so stopAtCall counts from 1: with 2, the second call
    // answers false. The default -1 matches no call.
    return static_cast<int>(calls.size()) != stopAtCall;
  }
  int GetLatency() override { return 0; }
  std::vector<Call> calls;
  int stopAtCall = -1;
};

// Two channels in PortAudio's non-interleaved form, an array of channel pointers. Outputs start at
// 9.0, which neither silence (0) nor the recording callback (1 and 2) writes, so an untouched
// frame shows. The pointers lead into this object's own vectors; a copy would still point at the
// original's samples.
struct CDeviceBuffers
{
  explicit CDeviceBuffers(int frames) : in(2, std::vector<float>(frames, 0.5f)), out(2, std::vector<float>(frames, 9.0f))
  {
    for (int channel = 0; channel < 2; ++channel)
    {
      inPointers[channel] = in[channel].data();
      outPointers[channel] = out[channel].data();
    }
  }
  std::vector<std::vector<float>> in;
  std::vector<std::vector<float>> out;
  const float* inPointers[2];
  float* outPointers[2];
};

// Any non-null device pointer: the session only tests for presence here.
Korva::Audio::IO::IAudioDevice* const kSomeDevice = reinterpret_cast<Korva::Audio::IO::IAudioDevice*>(0x10);

TEST(CAudioSessionBufferTest, ADeviceBufferIsCutIntoSubBlocksOfTheBufferSizeWithAdvancingTimes)
{
  constexpr int kBlock = 64;
  constexpr double kRate = 48000.0;
  CAudioSession session(kSomeDevice, kSomeDevice, 2, 2, kBlock, kRate);
  CRecordingCallback callback;
  session.SetIOCallback(&callback);
  // 197 frames: three full blocks of 64 and a rest of 5.
  const int frames = 3 * kBlock + 5;
  CDeviceBuffers buffers(frames);
  // PortAudio's order is input, current, output time.
  PaStreamCallbackTimeInfo deviceTime{1.0, 2.0, 3.0};

  EXPECT_EQ(session.HandleDeviceBuffer(buffers.inPointers, buffers.outPointers, frames, &deviceTime), paContinue);

  ASSERT_EQ(callback.calls.size(), 4u);
  const int expected[] = {kBlock, kBlock, kBlock, 5};
  for (int call = 0; call < 4; ++call)
  {
    SCOPED_TRACE(call);
    EXPECT_EQ(callback.calls[call].frames, expected[call]);
    // The input reaches the callback in place, not copied: call 1 starts at sample 64 of the
    // device's own buffer.
    EXPECT_EQ(callback.calls[call].firstInput, buffers.in[0].data() + call * kBlock);
    // Each block's times move on by the frames before it: the last one starts 192 frames in, so
    // its current time is 2.0 + 192 / 48000 = 2.004.
    EXPECT_DOUBLE_EQ(callback.calls[call].time.currentTime, 2.0 + call * kBlock / kRate);
    EXPECT_DOUBLE_EQ(callback.calls[call].time.inputTime, 1.0 + call * kBlock / kRate);
    EXPECT_DOUBLE_EQ(callback.calls[call].time.outputTime, 3.0 + call * kBlock / kRate);
  }
  for (int frame = 0; frame < frames; ++frame)
    ASSERT_EQ(buffers.out[1][frame], 2.0f) << frame;
}

// The device's clock may step back (JACK re-estimates it after an xrun):
// the times handed on stay where they were until the clock catches up, the
// latencies between them kept.
TEST(CAudioSessionBufferTest, ADeviceClockSteppingBackNeverTakesTheTimesBack)
{
  // One buffer is one block here, 100 frames at 1000 Hz, or 0.1 s.
  CAudioSession session(kSomeDevice, kSomeDevice, 2, 2, 100, 1000.0);
  CRecordingCallback callback;
  session.SetIOCallback(&callback);
  CDeviceBuffers buffers(100);
  const double currents[] = {2.0, 1.5, 2.05, 2.4};
  for (double current : currents)
  {
    PaStreamCallbackTimeInfo deviceTime{current - 0.5, current, current + 0.25};
    session.HandleDeviceBuffer(buffers.inPointers, buffers.outPointers, 100, &deviceTime);
  }
  ASSERT_EQ(callback.calls.size(), 4u);
  // The clock's 1.5 is held at 2.0, the last time handed on. 2.05 then passes unchanged although
  // the first block lasted until 2.1: the limit is the previous block's start, not its end. For
  // the held buffer the input time is 1.5 rather than 1.0, and the output time 2.25 rather than
  // 1.75.
  const double expected[] = {2.0, 2.0, 2.05, 2.4};
  for (int call = 0; call < 4; ++call)
  {
    SCOPED_TRACE(call);
    EXPECT_DOUBLE_EQ(callback.calls[call].time.currentTime, expected[call]);
    EXPECT_DOUBLE_EQ(callback.calls[call].time.inputTime, expected[call] - 0.5);
    EXPECT_DOUBLE_EQ(callback.calls[call].time.outputTime, expected[call] + 0.25);
  }
}

TEST(CAudioSessionBufferTest, WithoutADirectionItsTimeIsDerivedFromTheCurrentTime)
{
  CAudioSession session(nullptr, kSomeDevice, 0, 2, 100, 1000.0);
  CRecordingCallback callback;
  session.SetIOCallback(&callback);
  CDeviceBuffers buffers(100);
  // The 7.0 must be ignored, as there is no input device. The input time becomes the current time
  // less one buffer, 2.0 - 100 / 1000 = 1.9, while the output keeps the device's 3.0.
  PaStreamCallbackTimeInfo deviceTime{7.0, 2.0, 3.0};
  session.HandleDeviceBuffer(nullptr, buffers.outPointers, 100, &deviceTime);
  ASSERT_EQ(callback.calls.size(), 1u);
  EXPECT_DOUBLE_EQ(callback.calls[0].time.inputTime, 2.0 - 0.1);
  EXPECT_DOUBLE_EQ(callback.calls[0].time.outputTime, 3.0);
}

TEST(CAudioSessionBufferTest, AProcessAnsweringFalseEndsTheBufferAndAbortsTheStream)
{
  CAudioSession session(kSomeDevice, kSomeDevice, 2, 2, 32, 48000.0);
  CRecordingCallback callback;
  // 128 frames would make four calls of 32; the false from the second skips the other two. paAbort
  // has PortAudio end the stream without playing out its pending buffers.
  callback.stopAtCall = 2;
  session.SetIOCallback(&callback);
  CDeviceBuffers buffers(128);
  PaStreamCallbackTimeInfo deviceTime{0.0, 0.0, 0.0};
  EXPECT_EQ(session.HandleDeviceBuffer(buffers.inPointers, buffers.outPointers, 128, &deviceTime), paAbort);
  EXPECT_EQ(callback.calls.size(), 2u);
}

TEST(CAudioSessionBufferTest, WithoutACallbackOrWhileTheLockIsTakenTheDevicePlaysSilence)
{
  CAudioSession session(kSomeDevice, kSomeDevice, 2, 2, 32, 48000.0);
  CDeviceBuffers idle(64);
  EXPECT_EQ(session.HandleDeviceBuffer(idle.inPointers, idle.outPointers, 64, nullptr), paContinue);
  for (const auto& channel : idle.out)
    for (float sample : channel)
      ASSERT_EQ(sample, 0.0f);

  // A main thread inside SetIOCallback holds the lock: the audio thread does
  // not wait for it and calls no client for that buffer.
  CRecordingCallback first;
  session.SetIOCallback(&first);
  std::atomic<bool> inside{false};
  std::atomic<bool> release{false};
  // A local class cannot use the enclosing function's automatic variables, so the two flags come
  // in as pointers, set before the thread starts.
  class CBlockingCallback : public CRecordingCallback
  {
  public:
    std::atomic<bool>* inside;
    std::atomic<bool>* release;
    bool Process(IAudioStreams& inputs, IAudioStreams& outputs, int frames, const AudioIOTimeInfo* time) override
    {
      // Process runs with the session's lock held, so this flag tells the main thread that the
      // lock is taken, and it stays taken until release is set.
      inside->store(true);
      while (!release->load())
        std::this_thread::yield();
      return CRecordingCallback::Process(inputs, outputs, frames, time);
    }
  } blocking;
  blocking.inside = &inside;
  blocking.release = &release;
  session.SetIOCallback(&blocking);
  std::thread audio([&] {
    CDeviceBuffers buffers(32);
    session.HandleDeviceBuffer(buffers.inPointers, buffers.outPointers, 32, nullptr);
  });
  // Without this wait the main thread could take the lock first, enter Process itself and spin
  // forever, since it sets release only further down.
  while (!inside.load())
    std::this_thread::yield();
  CDeviceBuffers contended(32);
  // Here the roles are turned round: the second thread holds the lock and this call finds it
  // taken. Waiting for the lock would hang the test.
  EXPECT_EQ(session.HandleDeviceBuffer(contended.inPointers, contended.outPointers, 32, nullptr), paContinue);
  for (float sample : contended.out[0])
    ASSERT_EQ(sample, 0.0f);
  // Must come before the join, which otherwise waits for a thread that never leaves Process.
  release.store(true);
  audio.join();
  // One call, from the second thread: the contended buffer never reached the callback. The first
  // callback was replaced before any buffer came.
  EXPECT_EQ(blocking.calls.size(), 1u);
  EXPECT_TRUE(first.calls.empty());
}
// What the device's thread runs for a buffer: no allocation, no wait.
TEST(CAudioSessionBufferTest, ADeviceBufferAllocatesNothingAndWaitsForNoLock)
{
  // Stands in for CRecordingCallback, whose growing list of calls would itself allocate.
  class CQuietCallback : public Korva::Audio::IO::IAudioIOCallback
  {
  public:
    bool Process(IAudioStreams&, IAudioStreams& outputs, int frames, const AudioIOTimeInfo*) override
    {
      for (int channel = 0; channel < outputs.GetCount(); ++channel)
        outputs.GetAt(channel)->GetWriteData()[frames - 1] = 0.0f;
      return true;
    }
    int GetLatency() override { return 0; }
  } callback;
  CAudioSession session(kSomeDevice, kSomeDevice, 2, 2, 64, 48000.0);
  session.SetIOCallback(&callback);
  CDeviceBuffers buffers(256);
  PaStreamCallbackTimeInfo deviceTime{0.0, 0.0, 0.0};
  // Run before the counters exist, so anything set up once by the first buffer is not counted.
  session.HandleDeviceBuffer(buffers.inPointers, buffers.outPointers, 256, &deviceTime);
  Korva::Testing::CAllocationCounter allocations;
  Korva::Testing::CBlockingLockCounter locks;
  // Each buffer is cut into four blocks of 64, so the counts cover 400 calls of Process.
  for (int buffer = 0; buffer < 100; ++buffer)
    session.HandleDeviceBuffer(buffers.inPointers, buffers.outPointers, 256, &deviceTime);
  EXPECT_EQ(allocations.GetThreadAllocations(), 0);
  // Where locks cannot be counted, the test checks allocations alone.
  if (Korva::Testing::CBlockingLockCounter::IsAvailable())
  {
    EXPECT_EQ(locks.GetThreadLocks(), 0);
  }
}
} // namespace
