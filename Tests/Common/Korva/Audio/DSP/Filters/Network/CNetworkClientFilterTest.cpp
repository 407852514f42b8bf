// The send filter streaming to a server on loopback: what the filter is
// given arrives at the server's stream buffer exactly (raw, lossless) or
// within the codec's bound (lossy); in the "Application" scope it arrives in
// the process's shared buffer of the port instead.

#include "Common/Korva/Audio/DSP/Filters/CEffectBench.h"

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/Filters/Network/CApplicationStreamRegistry.h"
#include "Korva/Audio/DSP/Filters/Network/CNetworkClientFilter.h"
#include "Korva/Audio/IO/TCPIO/CNetworkStreamBuffer.h"
#include "Korva/Audio/IO/TCPIO/ThreadedTCPAudioMIDIServer.h"
#include "Support/WaitFor.h"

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
  return Korva::Testing::WaitFor(condition, std::chrono::seconds(10), std::chrono::milliseconds(2));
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

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Korva::Audio::DSP::Filters {
namespace {

// "auto" sends all that is queued; a fixed size sends only whole packets of
// it and keeps the rest queued for the next run.
TEST(CNetworkClientFilterTest, SendPacketSizesSendWholePacketsAndKeepTheRest)
{
  struct Case
  {
    const char* name;
    int packet;
    int firstArrival;  // after 1000 samples
    int secondArrival; // after 24 more
  };
  const Case cases[] = {{"auto", 0, 1000, 1024}, {"256", 256, 768, 1024}, {"300", 300, 900, 900}};
  constexpr int kBlockOf100 = 100;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    IO::TCPIO::ThreadedTCPAudioMIDIServer server("127.0.0.1", 0, kRate);
    ASSERT_TRUE(server.GetBuffer()->SetChannels(2, 40960));
    ASSERT_TRUE(server.Start());
    server.EnableStreaming();
    F filter(2, true);
    CEffectBench bench(filter, kRate, kBlockOf100, 2, 0);
    bench.SetParam(F::kSendScope, F::kLocalMachine);
    bench.SetParam(F::kSendPort, server.GetBoundPort());
    bench.SetParam(F::kCompression, 0);
    bench.SetParam(F::kSendPacket, c.packet);
    bench.SetParam(F::kSend, 1);
    // Audio sent before the connection stands has nowhere to go: the counts
    // below start from a standing connection.
    ASSERT_TRUE(WaitFor([&] {
      (void)filter.HandOverStaged();
      return filter.IsConnected();
    }));
    const Signal signal = TestSignal();
    const auto part = [&](int from, int count) {
      Signal slice(2);
      for (int channel = 0; channel < 2; ++channel)
        slice[static_cast<size_t>(channel)].assign(signal[static_cast<size_t>(channel)].begin() + from,
                                                   signal[static_cast<size_t>(channel)].begin() + from + count);
      return slice;
    };
    const auto arrivesAndStays = [&](int expected) {
      EXPECT_TRUE(WaitFor([&] {
        (void)filter.HandOverStaged();
        return server.GetBuffer()->GetFill() >= expected;
      })) << "arrived: " << server.GetBuffer()->GetFill();
      // Nothing beyond whole packets follows.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      (void)filter.HandOverStaged();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      EXPECT_EQ(server.GetBuffer()->GetFill(), expected);
    };
    bench.Run(part(0, 1000));
    arrivesAndStays(c.firstArrival);
    bench.Run(part(1000, 24));
    arrivesAndStays(c.secondArrival);
    // What arrived is the signal's start, in order.
    CDynamicAudioStreams outputs;
    outputs.SetSize(2);
    for (int channel = 0; channel < 2; ++channel)
      outputs.GetItem(channel).SetSize(c.secondArrival);
    FilterProcessRecord block;
    block.outputs = &outputs;
    block.samplesCount = c.secondArrival;
    ASSERT_TRUE(server.GetBuffer()->Pull(block, false, nullptr));
    for (int i = 0; i < c.secondArrival; i += 97)
      ASSERT_EQ(outputs.GetItem(1).GetReadData()[i], signal[1][static_cast<size_t>(i)]) << i;
  }
}

// A peer that takes the connection and never answers: a "Connect" waits
// for its reply until the read times out (1 s on the local machine).
class CSilentListener
{
public:
  CSilentListener()
  {
    m_socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(m_socket, 4) == 0 &&
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      m_port = ntohs(address.sin_port);
  }
  ~CSilentListener() { close(m_socket); }
  int GetPort() const { return m_port; }

private:
  int m_socket = -1;
  int m_port = 0;
};

// Offline rendering waits for the network only with "Offline Support": the
// first offline block then returns after the worker's connection attempt,
// which this silent peer makes last the read time-out.
TEST(CNetworkClientFilterTest, OfflineSupportMakesAnOfflineBlockWaitForTheNetwork)
{
  for (const bool support : {false, true})
  {
    SCOPED_TRACE(support ? "Offline Support on" : "Offline Support off");
    CSilentListener peer;
    ASSERT_NE(peer.GetPort(), 0);
    F filter(2);
    CEffectBench bench(filter, kRate, kBlock, 2, 0);
    bench.SetPrivateParam(F::kOfflineSupport, support ? 1 : 0);
    bench.SetParam(F::kSendScope, F::kLocalMachine);
    bench.SetParam(F::kSendPort, peer.GetPort());
    bench.SetParam(F::kSend, 1);
    bench.GetRecord().offline = true;
    Signal block(2, std::vector<float>(kBlock, 0.25f));
    const auto start = std::chrono::steady_clock::now();
    bench.Run(block);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (support)
      EXPECT_GE(seconds, 0.9) << "the block waited for the connection attempt";
    else
      EXPECT_LT(seconds, 0.5) << "the block was only queued";
    EXPECT_FALSE(filter.IsConnected());
  }
}

} // namespace
} // namespace Korva::Audio::DSP::Filters

namespace Korva::Audio::DSP::Filters {
namespace {

// A render announced by a new initialisation, with "Offline Support": each
// block is handed to the worker and sent before the block returns, so all
// of it arrives without any offer of staged audio afterwards.
TEST(CNetworkClientFilterTest, AnOfflineRenderWithOfflineSupportSendsEveryBlock)
{
  IO::TCPIO::ThreadedTCPAudioMIDIServer server("127.0.0.1", 0, kRate);
  ASSERT_TRUE(server.GetBuffer()->SetChannels(2, 40960));
  ASSERT_TRUE(server.Start());
  server.EnableStreaming();
  F filter(2);
  CEffectBench bench(filter, kRate, kBlock, 2, 0);
  bench.SetPrivateParam(F::kOfflineSupport, 1);
  bench.SetParam(F::kSendScope, F::kLocalMachine);
  bench.SetParam(F::kSendPort, server.GetBoundPort());
  bench.SetParam(F::kCompression, 0);
  bench.SetParam(F::kSend, 1);
  FilterInitRecord render;
  render.maxBlockSize = kBlock;
  render.variationReserve = 2;
  render.inputsCount = 2;
  render.outputsCount = 0;
  render.offline = true;
  filter.Initialize(render, kRate);
  bench.GetRecord().offline = true;
  const Signal signal = TestSignal();
  bench.Run(signal);
  EXPECT_TRUE(filter.IsConnected()) << "the first block waited for the connection";
  ASSERT_TRUE(WaitFor([&] { return server.GetBuffer()->GetFill() >= kSamples; }))
      << "arrived: " << server.GetBuffer()->GetFill();
  EXPECT_EQ(PeakError(*server.GetBuffer(), signal), 0.0);
}

} // namespace
} // namespace Korva::Audio::DSP::Filters
