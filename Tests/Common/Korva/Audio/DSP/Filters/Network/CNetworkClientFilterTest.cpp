// The send filter streaming to a server on loopback: what the filter is
// given arrives at the server's stream buffer exactly (raw, lossless) or
// within the codec's bound (lossy); in the "Application" scope it arrives in
// the process's shared buffer of the port instead.

#include "Common/Korva/Audio/DSP/Filters/CEffectBench.h"

#include "Korva/Audio/DSP/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/Filters/Network/CApplicationStreamRegistry.h"
#include "Korva/Audio/DSP/Filters/Network/CNetworkClientFilter.h"
#include "Korva/Audio/IO/TCPIO/CNetworkStreamBuffer.h"
#include "Korva/Audio/IO/TCPIO/ThreadedTCPAudioMIDIServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace Korva::Audio::DSP::Filters {
namespace {

using F = CNetworkClientFilter;
using Testing::CEffectBench;
using Testing::Signal;
constexpr double kRate = 48000;
constexpr int kBlock = 128;
constexpr int kSamples = 16 * kBlock;

bool WaitFor(const std::function<bool()>& condition)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

Signal TestSignal()
{
  Signal signal(2, std::vector<float>(kSamples));
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kSamples; ++i)
      signal[static_cast<size_t>(c)][static_cast<size_t>(i)] =
          static_cast<float>(0.4 * std::sin(0.003 * (i + 1) * (c + 2)));
  return signal;
}

double PeakError(IO::TCPIO::CNetworkStreamBuffer& buffer, const Signal& expected)
{
  CDynamicAudioStreams outputs;
  outputs.SetSize(2);
  for (int c = 0; c < 2; ++c)
    outputs.GetItem(c).SetSize(kSamples);
  FilterProcessRecord block;
  block.outputs = &outputs;
  block.samplesCount = kSamples;
  EXPECT_TRUE(buffer.Pull(block, false, nullptr));
  double peak = 0;
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kSamples; ++i)
      peak = std::max(peak, std::fabs(double(outputs.GetItem(c).GetReadData()[i]) -
                                      expected[static_cast<size_t>(c)][static_cast<size_t>(i)]));
  return peak;
}

TEST(CNetworkClientFilterTest, StreamsToAServerRawExactlyAndCompressedWithinTheBound)
{
  struct Case
  {
    const char* name;
    int compression;
    double bound;
  };
  const Case cases[] = {{"None", 0, 0.0}, {"Lossless", 1, 0.0}, {"Lossy HD", 3, 0.01}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    IO::TCPIO::ThreadedTCPAudioMIDIServer server("127.0.0.1", 0, kRate);
    ASSERT_TRUE(server.GetBuffer()->SetChannels(2, 40960));
    server.GetBuffer()->SetServerName("Filter Test Server");
    ASSERT_TRUE(server.Start());
    server.EnableStreaming();

    F filter(2);
    CEffectBench bench(filter, kRate, kBlock, 2, 0);
    bench.SetParam(F::kSendScope, F::kLocalMachine);
    bench.SetParam(F::kSendPort, server.GetBoundPort());
    bench.SetParam(F::kCompression, c.compression);
    bench.SetParam(F::kSend, 1);
    const Signal signal = TestSignal();
    bench.Run(signal);
    // The last block may have met the busy worker: offered again, as an
    // owner whose blocks stop does.
    ASSERT_TRUE(WaitFor([&] {
      (void)filter.HandOverStaged();
      return server.GetBuffer()->GetFill() >= kSamples;
    })) << "arrived: " << server.GetBuffer()->GetFill();
    EXPECT_LE(PeakError(*server.GetBuffer(), signal), c.bound);
    EXPECT_TRUE(filter.IsConnected());
    EXPECT_TRUE(WaitFor([&] {
      filter.UpdateOutputData();
      return std::string(filter.GetOutputStringsValues().GetValue(0)) == "Filter Test Server";
    })) << "the status shows the server's name";
  }
}

TEST(CNetworkClientFilterTest, WithoutServerStaysDisconnectedAndSaysSo)
{
  F filter(2);
  CEffectBench bench(filter, kRate, kBlock, 2, 0);
  bench.SetParam(F::kSendScope, F::kLocalMachine);
  bench.SetParam(F::kSendPort, 1);
  bench.SetParam(F::kSend, 1);
  bench.Run(TestSignal());
  EXPECT_TRUE(WaitFor([&] {
    filter.UpdateOutputData();
    return std::string(filter.GetOutputStringsValues().GetValue(0)) == "[CONNECTING...]";
  }));
  EXPECT_FALSE(filter.IsConnected());
}

TEST(CNetworkClientFilterTest, ApplicationScopeHoldsOneSharedBufferPerPort)
{
  constexpr int kPort = 47001;
  F first(2);
  CEffectBench bench(first, kRate, kBlock, 2, 0);
  bench.SetParam(F::kSendScope, F::kApplication);
  bench.SetParam(F::kSendPort, kPort);
  bench.SetParam(F::kSend, 1);
  // The worker acquires the buffer; blocks pushed before that are not kept.
  // Blocks keep coming while it starts, as a host's would.
  ASSERT_TRUE(WaitFor([&] {
    bench.Run(Signal(2, std::vector<float>(kBlock)));
    return CApplicationStreamRegistry::Get().IsHeld(kPort);
  }));

  F second(2);
  CEffectBench secondBench(second, kRate, kBlock, 2, 0);
  secondBench.SetParam(F::kSendScope, F::kApplication);
  secondBench.SetParam(F::kSendPort, kPort);
  secondBench.SetParam(F::kSend, 1);
  secondBench.Run(Signal(2, std::vector<float>(kBlock)));
  EXPECT_EQ(CApplicationStreamRegistry::Get().Acquire(kPort), nullptr) << "one holder per port";
}

} // namespace
} // namespace Korva::Audio::DSP::Filters

namespace Korva::Audio::DSP::Filters {
namespace {

TEST(CNetworkClientFilterTest, ClockModesShiftAsTheirNamesSay)
{
  struct Case
  {
    int mode;
    double expected;
  };
  // A server holding its audio 20 ms, a round trip of 6 ms.
  const Case cases[] = {{F::kClockOff, 0.0}, {F::kClockUnaltered, 0.0}, {F::kClockAhead, 0.020},
                        {F::kClockRoundtrip, 0.026}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(F::ClockOffsetSeconds(c.mode, 20.0, 6.0), c.expected) << c.mode;
}

} // namespace
} // namespace Korva::Audio::DSP::Filters

#include "Support/CScriptedTransport.h"

namespace Korva::Audio::DSP::Filters {
namespace {

TEST(CNetworkClientFilterTest, GeneratedClockReachesTheServerWithMIDIOff)
{
  IO::TCPIO::ThreadedTCPAudioMIDIServer server("127.0.0.1", 0, kRate);
  ASSERT_TRUE(server.GetBuffer()->SetChannels(2, 40960));
  ASSERT_TRUE(server.Start());
  server.EnableStreaming();
  F filter(2);
  CEffectBench bench(filter, kRate, kBlock, 2, 0);
  Korva::Testing::CScriptedTransport transport(kRate, 120.0);
  transport.playing = true;
  bench.SetTransport(&transport);
  bench.SetParam(F::kSendScope, F::kLocalMachine);
  bench.SetParam(F::kSendPort, server.GetBoundPort());
  bench.SetParam(F::kSendMIDI, 0);
  bench.SetParam(F::kSendClock, F::kClockUnaltered);
  bench.SetParam(F::kSend, 1);
  bench.Run(TestSignal());
  ASSERT_TRUE(WaitFor([&] {
    (void)filter.HandOverStaged();
    return server.GetBuffer()->GetFill() >= kSamples;
  }));
  CDynamicAudioStreams outputs;
  outputs.SetSize(2);
  for (int c = 0; c < 2; ++c)
    outputs.GetItem(c).SetSize(kSamples);
  MIDI::CBufferMIDITarget midi(1024);
  FilterProcessRecord block;
  block.outputs = &outputs;
  block.samplesCount = kSamples;
  block.midiOutput = &midi;
  ASSERT_TRUE(server.GetBuffer()->Pull(block, false, nullptr));
  int clocks = 0;
  for (int i = 0; i < midi.GetStoredCount(); ++i)
    clocks += midi.GetWritableEvents().GetAt(i)->GetData()[0] == 0xF8 ? 1 : 0;
  // 2048 samples at 120 bpm and 48 kHz: 42.7 ms, 24 clocks a beat of 500 ms.
  EXPECT_GE(clocks, 2);
  EXPECT_LE(clocks, 3);
}

} // namespace
} // namespace Korva::Audio::DSP::Filters
