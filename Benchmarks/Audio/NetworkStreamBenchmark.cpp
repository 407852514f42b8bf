// Loopback streaming of 8 channels at 48 kHz in 128-frame packets, raw and
// lossless, from the stream sender to the threaded server, against a plain
// TCP echo of as many bytes as our message carries (the ideal of one packet
// crossing loopback and coming back). One iteration is one packet: sent,
// received, decoded and pushed into the server's stream buffer (our case),
// or sent and echoed back (the peer's). Counters: "latency_us" the time per
// packet from sending to its samples in the buffer (or its echo back),
// "cpu_per_audio_s" the CPU seconds both ends spend per second of audio
// (aim: well below 0.05, the budget a network link may take of one core).
#include "RatioReporter.h"

#include <Korva/Audio/DSP/Streams/CDynamicAudioStream.h>
#include <Korva/Audio/IO/CAudioData.h>
#include <Korva/Audio/IO/CAudioDataSerializer.h>
#include <Korva/Audio/IO/StreamCodec/WavpackStreamEncoder.h>
#include <Korva/Audio/IO/TCPIO/CNetworkStreamBuffer.h>
#include <Korva/Audio/IO/TCPIO/CNetworkStreamSender.h>
#include <Korva/Audio/IO/TCPIO/NetworkMessage.h>
#include <Korva/Audio/IO/TCPIO/ThreadedTCPAudioMIDIServer.h>
#include <Korva/Serialization/DataObjects/CMemDataObject.h>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <cmath>
#include <ctime>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Korva::Audio;
using namespace Korva::Audio::IO::TCPIO;

namespace {

constexpr double kRate = 48000;
constexpr int kChannels = 8;
constexpr int kFrames = 128;

double ProcessCPUSeconds()
{
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + now.tv_nsec * 1e-9;
}

double ElapsedMicroseconds(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

struct CPacket
{
  DSP::CDynamicAudioStreams channels;
  CPacket()
  {
    channels.SetSize(kChannels);
    for (int c = 0; c < kChannels; ++c)
    {
      channels.GetItem(c).SetSize(kFrames);
      float* data = channels.GetItem(c).GetWriteData();
      for (int i = 0; i < kFrames; ++i)
        data[i] = float(0.3 * std::sin(0.01 * (i + 1) * (c + 1)) + 0.01 * std::sin(0.37 * i));
    }
  }
};

// Bytes of the "Stream" message of one packet, raw or compressed, framed.
size_t MessageBytes(bool compressed)
{
  CPacket packet;
  Korva::Serialization::CMemDataObject message;
  message.WriteString(MessageKeys::kType, MessageKeys::kStream);
  CAudioData audio;
  audio.GetChannels().SetSize(kChannels);
  for (int c = 0; c < kChannels; ++c)
    audio.GetChannels()[c].Attach(packet.channels.GetItem(c).GetWriteData(), kFrames, 0, 1, false);
  audio.SetSampleRate(kRate);
  (void)audio.SetSamplesCount(kFrames);
  if (compressed)
  {
    DSP::WavpackStreamSingleFrameEncoder encoder(kChannels);
    encoder.Configure(kFrames, kRate);
    encoder.SetLosslessMode(3);
    std::vector<uint8_t> bytes(size_t(encoder.GetMaxEncodedSize(kFrames)));
    const int size = encoder.EncodeFrame(audio.GetStreams(), bytes.data(), kFrames);
    message.WriteData(MessageKeys::kCompressedAudio, bytes.data(), uint64_t(size));
  }
  else
  {
    CAudioDataSerializer serializer(&audio);
    message.WriteObject(MessageKeys::kAudio, serializer);
    serializer.SetAudioData(nullptr);
  }
  return size_t(message.GetBinarySize()) + kFrameHeaderSize;
}

void StreamThroughServer(benchmark::State& state, int compression)
{
  ThreadedTCPAudioMIDIServer server("127.0.0.1", 0, kRate);
  CNetworkStreamBuffer& buffer = *server.GetBuffer();
  buffer.SetChannels(kChannels, 40960);
  buffer.Reset(kRate);
  if (!server.Start())
  {
    state.SkipWithError("no loopback server");
    return;
  }
  server.EnableStreaming();
  CNetworkStreamSender sender;
  sender.SetTarget("127.0.0.1", server.GetBoundPort(), true);
  sender.SetCompression(compression);
  if (!sender.EnsureSession(kRate))
  {
    state.SkipWithError("no connection");
    return;
  }
  CPacket packet;
  CNetworkStreamSender::Packet send;
  send.channels = &packet.channels;
  send.samplesCount = kFrames;
  send.sampleRate = kRate;
  DSP::CDynamicAudioStreams outputs;
  outputs.SetSize(kChannels);
  for (int c = 0; c < kChannels; ++c)
    outputs.GetItem(c).SetSize(kFrames);
  DSP::FilterProcessRecord pull;
  pull.outputs = &outputs;
  pull.samplesCount = kFrames;
  const double cpuStart = ProcessCPUSeconds();
  const auto wallStart = std::chrono::steady_clock::now();
  for (auto _ : state)
  {
    if (!sender.SendPacket(send))
    {
      state.SkipWithError("send failed");
      break;
    }
    // The packet is in when the buffer holds it: spin as a waiting audio
    // thread would be woken.
    while (buffer.GetFill() < kFrames)
      std::this_thread::yield();
    int produced = 0;
    buffer.Pull(pull, true, &produced);
    sender.ReadReplies();
  }
  const double packets = double(state.iterations());
  state.counters["latency_us"] = ElapsedMicroseconds(wallStart) / packets;
  state.counters["cpu_per_audio_s"] = (ProcessCPUSeconds() - cpuStart) / (packets * kFrames / kRate);
  state.counters["bytes"] = double(MessageBytes(compression != CNetworkStreamSender::kNone));
}

// The ideal: the same bytes sent over loopback and echoed back by a thread
// that only reads and writes.
void EchoSameBytes(benchmark::State& state, bool compressed)
{
  const size_t size = MessageBytes(compressed);
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  ::listen(listener, 1);
  socklen_t length = sizeof(address);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::thread echo([&] {
    const int peer = ::accept(listener, nullptr, nullptr);
    const int on = 1;
    ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    std::vector<char> bytes(size);
    for (;;)
    {
      size_t got = 0;
      while (got < size)
      {
        const ssize_t n = ::recv(peer, bytes.data() + got, size - got, 0);
        if (n <= 0)
        {
          ::close(peer);
          return;
        }
        got += size_t(n);
      }
      ::send(peer, bytes.data(), size, MSG_NOSIGNAL);
    }
  });
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  std::vector<char> bytes(size, 'x');
  std::vector<char> back(size);
  const double cpuStart = ProcessCPUSeconds();
  const auto wallStart = std::chrono::steady_clock::now();
  for (auto _ : state)
  {
    ::send(client, bytes.data(), size, MSG_NOSIGNAL);
    size_t got = 0;
    while (got < size)
    {
      const ssize_t n = ::recv(client, back.data() + got, size - got, 0);
      if (n <= 0)
        break;
      got += size_t(n);
    }
  }
  const double packets = double(state.iterations());
  state.counters["latency_us"] = ElapsedMicroseconds(wallStart) / packets;
  state.counters["cpu_per_audio_s"] = (ProcessCPUSeconds() - cpuStart) / (packets * kFrames / kRate);
  state.counters["bytes"] = double(size);
  ::shutdown(client, SHUT_RDWR);
  ::close(client);
  echo.join();
  ::close(listener);
}

void BM_Raw_Korva(benchmark::State& state) { StreamThroughServer(state, CNetworkStreamSender::kNone); }
void BM_Raw_Std(benchmark::State& state) { EchoSameBytes(state, false); }
void BM_Lossless_Korva(benchmark::State& state) { StreamThroughServer(state, CNetworkStreamSender::kLossless); }
void BM_Lossless_Std(benchmark::State& state) { EchoSameBytes(state, true); }

} // namespace

BENCHMARK(BM_Raw_Korva)->Name("Loopback8chRaw/Korva")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Raw_Std)->Name("Loopback8chRaw/Std")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Lossless_Korva)->Name("Loopback8chLossless/Korva")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Lossless_Std)->Name("Loopback8chLossless/Std")->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv)
{
  return Korva::Benchmarks::RunWithRatios(
      argc, argv,
      "Korva / Std: one 8-channel 128-frame packet through our sender, server and stream buffer over the time the "
      "same bytes take to cross loopback and come back; 1 is the bare socket's cost.");
}
