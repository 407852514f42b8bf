// The device layer against a real PortAudio over a JACK server of the test's
// own (dummy driver): enumeration, opening, a running stream, a sine the
// session plays read back by a JACK client of the test, and the connections
// a user made kept across streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <jack/jack.h>

#include "Korva/Audio/IO/Devices/IAudioDevice.h"
#include "Korva/Audio/IO/Devices/IAudioIOCallback.h"
#include "Korva/Audio/IO/Devices/IAudioSession.h"
#include "Korva/Audio/IO/PortAudio/CAudioSystem.h"
#include "Support/CJackServer.h"
#include "Support/CountingAllocator.h"

namespace {
using namespace Korva::Audio;
using Korva::Audio::IOPortAudioImpl::CAudioSystem;

// The server, the sessions and the recorder share this rate. The recorder keeps exactly kRate
// samples, one second, so index differences in the recording convert directly to time: half of it
// is 24000 frames.
constexpr int kRate = 48000;

class CPortAudioJackTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The assertions here are fatal: when one fails, GoogleTest skips the test body but still runs
    // TearDown, so Terminate is then called on a system that may not have been initialized.
    ASSERT_TRUE(m_server.IsRunning()) << "jackd -d dummy did not start";
    ASSERT_TRUE(m_system.Initialize());
    // The sub-system is found by PortAudio's name for the host API, as its place in the list
    // depends on what else the machine's PortAudio offers.
    m_jack = FindSubSystem("JACK Audio Connection Kit");
    ASSERT_NE(m_jack, nullptr);
    ASSERT_GT(m_jack->GetDevices().GetCount(), 0);
    m_device = m_jack->GetDevices().GetAt(0);
  }
  void TearDown() override { EXPECT_TRUE(m_system.Terminate()); }

  // Returns null when no sub-system bears the name. The null check on GetName comes first because
  // strcmp must not be given a null pointer.
  IO::IAudioSubSystem* FindSubSystem(const char* name)
  {
    auto& list = m_system.GetSubSystems();
    for (int index = 0; index < list.GetCount(); ++index)
      if (list.GetAt(index)->GetName() != nullptr && std::strcmp(list.GetAt(index)->GetName(), name) == 0)
        return list.GetAt(index);
    return nullptr;
  }

  // Declared before m_system so that the server is constructed first and destroyed last; the
  // system never outlives the server it talks to.
  Korva::Testing::CJackServer m_server{kRate, 256, 2};
  CAudioSystem m_system;
  // Both pointers are borrowed from the lists of m_system and are not deleted here.
  IO::IAudioSubSystem* m_jack = nullptr;
  IO::IAudioDevice* m_device = nullptr;
};

TEST_F(CPortAudioJackTest, TheServerIsListedOnceInItsSubSystemAndInTheSystem)
{
  // SetUp has already initialized the system: a second call has to succeed too, and the one
  // Terminate in TearDown still has to be enough.
  EXPECT_TRUE(m_system.Initialize());
  EXPECT_EQ(m_device->GetInputsCount(), 2);
  EXPECT_EQ(m_device->GetOutputsCount(), 2);
  EXPECT_EQ(m_device->GetSubSystem(), m_jack);
  EXPECT_TRUE(m_jack->SupportsSeparateDevices());
  // The index of a sub-system's device is its position in the list of the whole system. The two
  // lists hold separate objects for the same device, hence the comparison by name and not by
  // pointer.
  IO::IAudioDevice* listed = m_system.GetDevices().GetAt(m_device->GetIndex());
  EXPECT_NE(listed, m_device);
  EXPECT_STREQ(listed->GetName(), m_device->GetName());
  EXPECT_EQ(listed->GetSubSystem(), m_jack);
  // Channel names count from one: index 1 is the second output and ends in ": 2".
  EXPECT_EQ(std::string(m_device->GetOutputName(1)), std::string(m_device->GetName()) + ": 2");
}

TEST_F(CPortAudioJackTest, RatesAreCheckedWithPortAudioAndZeroNeverIs)
{
  EXPECT_TRUE(m_device->IsSampleRateSupported(kRate));
  EXPECT_FALSE(m_device->IsSampleRateSupported(0.0));
  // A rate of zero is refused even when neither an input nor an output device is given.
  EXPECT_FALSE(m_jack->IsSampleRateSupported(nullptr, nullptr, 0.0));
  // The server runs at one rate only.
  EXPECT_FALSE(m_device->IsSampleRateSupported(kRate / 2));
}

TEST_F(CPortAudioJackTest, OpeningChecksRateAndChannels)
{
  EXPECT_EQ(m_device->OpenSession(64, 2, 2, 0.0), nullptr);
  // Zero inputs asks for none, while -1 outputs asks for as many as the device has, which the
  // counts below show to be 2.
  std::unique_ptr<IO::IAudioSession> outputOnly(m_device->OpenSession(64, 0, -1, kRate));
  ASSERT_NE(outputOnly, nullptr);
  EXPECT_EQ(outputOnly->GetInputsCount(), 0);
  EXPECT_EQ(outputOnly->GetOutputsCount(), 2);
  EXPECT_EQ(outputOnly->GetBufferSize(), 64);
  EXPECT_DOUBLE_EQ(outputOnly->GetSampleRate(), kRate);
  EXPECT_TRUE(outputOnly->GetWorkGroup()->IsEmpty());
  // Opening does not start the stream, and Stop on a session that was never started still answers
  // true.
  EXPECT_FALSE(outputOnly->IsRunning());
  EXPECT_TRUE(outputOnly->Stop());
}

// Writes a sine into output 0, and records what the callback saw.
class CSineCallback : public IO::IAudioIOCallback
{
public:
  // Runs on the audio thread, so it only adds to atomic counters; the test thread checks them
  // after Stop. Failing expectations in here would themselves allocate and disturb the allocation
  // count.
  bool Process(DSP::IAudioStreams& inputs, DSP::IAudioStreams& outputs, int frames,
               const IO::AudioIOTimeInfo* time) override
  {
    // The count is kept per thread, so what the test thread allocates meanwhile does not enter the
    // difference taken at the end.
    const int64_t before = Korva::Testing::GetThreadAllocationCount();
    if (frames != expectedFrames)
      wrongSizes.fetch_add(1);
    if (inputs.GetCount() != 2 || outputs.GetCount() != 2)
      wrongCounts.fetch_add(1);
    // JACK's clock may step back after an xrun on a loaded machine; the
    // session's never does.
    if (time->currentTime < lastTime)
      timeWentBack.fetch_add(1);
    lastTime = time->currentTime;
    float* out = outputs.GetAt(0)->GetWriteData();
    // The phase runs on across calls. Restarting it at each block would make the sine jump at
    // block borders whenever the block is not a multiple of the 48-frame period, as with 64, and
    // spoil the crossing count.
    for (int frame = 0; frame < frames; ++frame, ++m_phase)
      out[frame] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 1000.0 * m_phase / kRate));
    std::memset(outputs.GetAt(1)->GetWriteData(), 0, sizeof(float) * frames);
    blocks.fetch_add(1);
    // The counter was raised just above, so the first four calls may allocate while things settle;
    // from the fifth on, each allocation counts against the test.
    if (blocks.load() > 4)
      allocations.fetch_add(Korva::Testing::GetThreadAllocationCount() - before);
    return true;
  }
  int GetLatency() override { return 0; }
  // Set before Start and only read by Process afterwards, so it needs no atomic.
  int expectedFrames = 0;
  std::atomic<int> blocks{0};
  std::atomic<int> wrongSizes{0};
  std::atomic<int> wrongCounts{0};
  std::atomic<int> timeWentBack{0};
  std::atomic<int64_t> allocations{0};
  // Far below zero so that the first call cannot count as a step back. Only Process touches it.
  double lastTime = -1e9;

private:
  int64_t m_phase = 0;
};

// A JACK client of the test that records one input port.
class CJackRecorder
{
public:
  // JackNoStartServer makes the open fail when no server answers, where JACK might otherwise
  // launch one of its own. The client pointer then stays null, and ConnectFrom reports false.
  CJackRecorder()
  {
    m_client = jack_client_open("korva-recorder", JackNoStartServer, nullptr);
    if (m_client == nullptr)
      return;
    m_port = jack_port_register(m_client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    // Sized before activation because OnProcess writes into it and must not allocate. It starts as
    // zeros.
    m_samples.resize(kRate);
    jack_set_process_callback(m_client, &CJackRecorder::OnProcess, this);
    // Has to come last: from here on JACK may call OnProcess on its own thread, which uses the
    // port and the sample buffer.
    jack_activate(m_client);
  }
  ~CJackRecorder()
  {
    if (m_client != nullptr)
      jack_client_close(m_client);
  }
  bool ConnectFrom(const std::string& port)
  {
    return m_client != nullptr && jack_connect(m_client, port.c_str(), jack_port_name(m_port)) == 0;
  }
  // The first output port of another client whose name holds pattern.
  std::string FindOutputPort(const char* pattern)
  {
    // JACK treats the pattern as a regular expression over full port names and returns null when
    // nothing matches, which the loop condition covers.
    const char** ports = jack_get_ports(m_client, pattern, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    std::string found;
    for (int index = 0; ports != nullptr && ports[index] != nullptr && found.empty(); ++index)
      if (std::strncmp(ports[index], "system:", 7) != 0)
        found = ports[index];
    jack_free(ports);
    return found;
  }
  std::string ListPorts()
  {
    const char** ports = jack_get_ports(m_client, nullptr, nullptr, 0);
    std::string list;
    for (int index = 0; ports != nullptr && ports[index] != nullptr; ++index)
      list += std::string(ports[index]) + " ";
    jack_free(ports);
    return list;
  }
  int GetRecorded() const { return m_recorded.load(); }
  const std::vector<float>& GetSamples() const { return m_samples; }

private:
  // Called on JACK's thread. It stops writing at the size of the buffer, so the count ends at
  // exactly kRate however long the client stays active.
  static int OnProcess(jack_nframes_t frames, void* self)
  {
    auto* recorder = static_cast<CJackRecorder*>(self);
    const auto* in = static_cast<const float*>(jack_port_get_buffer(recorder->m_port, frames));
    int at = recorder->m_recorded.load();
    for (jack_nframes_t frame = 0; frame < frames && at < static_cast<int>(recorder->m_samples.size()); ++frame)
      recorder->m_samples[at++] = in[frame];
    // Stored after the samples are written: a thread that reads this count also sees all samples
    // below it.
    recorder->m_recorded.store(at);
    return 0;
  }
  jack_client_t* m_client = nullptr;
  jack_port_t* m_port = nullptr;
  std::vector<float> m_samples;
  std::atomic<int> m_recorded{0};
};

TEST_F(CPortAudioJackTest, ARunningStreamCallsBackAtTheBlockSizeAndItsSineReachesJack)
{
  // One block size below the 256 the server is started with and one equal to it. The callback has
  // to see the session's block size in both cases.
  for (int block : {64, 256})
  {
    SCOPED_TRACE(block);
    std::unique_ptr<IO::IAudioSession> session(m_device->OpenSession(block, 2, 2, kRate));
    ASSERT_NE(session, nullptr);
    CSineCallback callback;
    callback.expectedFrames = block;
    // Set before Start so that the first block already reaches the callback.
    session->SetIOCallback(&callback);
    ASSERT_TRUE(session->Start());
    EXPECT_TRUE(session->IsRunning());
    CJackRecorder recorder;
    // The stream's first output port is its channel 0.
    const std::string port = recorder.FindOutputPort("out_");
    ASSERT_FALSE(port.empty()) << recorder.ListPorts();
    ASSERT_TRUE(recorder.ConnectFrom(port)) << port;
    // One second of audio takes about a second to record. The deadline keeps a stalled stream from
    // hanging the test; the recorded count checked below then fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (recorder.GetRecorded() < kRate && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(session->Stop());
    EXPECT_FALSE(session->IsRunning());
    // The callback is declared after the session and so is destroyed before it. Detaching it here
    // keeps the session from holding a pointer to a dead object.
    session->SetIOCallback(nullptr);

    EXPECT_GT(callback.blocks.load(), 10);
    EXPECT_EQ(callback.wrongSizes.load(), 0);
    EXPECT_EQ(callback.wrongCounts.load(), 0);
    EXPECT_EQ(callback.timeWentBack.load(), 0);
    EXPECT_EQ(callback.allocations.load(), 0);
    // Fatal, because the unrecorded tail of the buffer would be zeros and make the signal checks
    // below meaningless.
    ASSERT_EQ(recorder.GetRecorded(), kRate);
    // The recording holds the 1 kHz sine at amplitude 0.5 (after the frames
    // recorded before the connection): its peak and a zero-crossing count.
    const auto& samples = recorder.GetSamples();
    float peak = 0.0f;
    int crossings = 0;
    // Only the second half is examined, which leaves half a second for the connection to take
    // effect. The index starts well above zero, so reading the sample before it is in range.
    for (int at = kRate / 2; at < kRate; ++at)
    {
      peak = std::max(peak, std::fabs(samples[at]));
      crossings += (samples[at - 1] < 0.0f) != (samples[at] < 0.0f) ? 1 : 0;
    }
    // With 48 frames to a period, the quarter period falls on frame 12, so the samples hit the
    // sine's top exactly and the peak is 0.5 but for rounding.
    EXPECT_NEAR(peak, 0.5f, 1e-3f);
    // A 1 kHz sine changes sign 2000 times a second, so 24000 frames at 48000 hold 1000 changes.
    // The tolerance allows for the cut at both ends and for samples near zero.
    EXPECT_NEAR(crossings, 1000, 4);
  }
}
// A JACK client of the test that connects ports as a user's patchbay does.
class CJackPatchbay
{
public:
  // The client registers no port and is never activated; it only asks the server about the ports
  // of others and connects them.
  CJackPatchbay() : m_client(jack_client_open("korva-patchbay", JackNoStartServer, nullptr)) {}
  ~CJackPatchbay()
  {
    if (m_client != nullptr)
      jack_client_close(m_client);
  }
  // The stream's ports of one direction in channel order ("PortAudio:out_2"
  // and on: PortAudio numbers each stream's ports anew).
  std::vector<std::string> StreamPorts(bool input)
  {
    std::vector<std::string> ports;
    // The direction is picked by the anchored name pattern, not by port flags, so the system's own
    // ports do not match.
    const char** names = jack_get_ports(m_client, input ? "^PortAudio:in_" : "^PortAudio:out_",
                                        JACK_DEFAULT_AUDIO_TYPE, 0);
    for (int index = 0; names != nullptr && names[index] != nullptr; ++index)
      ports.emplace_back(names[index]);
    jack_free(names);
    // Sorted by the number after the last underscore: as text, "out_10" would come before "out_9"
    // and swap channels.
    std::sort(ports.begin(), ports.end(), [](const std::string& a, const std::string& b) {
      return std::stol(a.substr(a.rfind('_') + 1)) < std::stol(b.substr(b.rfind('_') + 1));
    });
    return ports;
  }
  // Returned as a set because the order of connections does not matter. JACK answers null for a
  // port without connections, which gives an empty set.
  std::set<std::string> ConnectionsOf(const std::string& port)
  {
    std::set<std::string> others;
    const char** names = jack_port_get_all_connections(m_client, jack_port_by_name(m_client, port.c_str()));
    for (int index = 0; names != nullptr && names[index] != nullptr; ++index)
      others.insert(names[index]);
    jack_free(names);
    return others;
  }
  // JACK wants the source, an output port, first and the destination second; the same holds for
  // Disconnect.
  void Connect(const std::string& from, const std::string& to)
  {
    EXPECT_EQ(jack_connect(m_client, from.c_str(), to.c_str()), 0);
  }
  void Disconnect(const std::string& from, const std::string& to)
  {
    EXPECT_EQ(jack_disconnect(m_client, from.c_str(), to.c_str()), 0);
  }

private:
  jack_client_t* m_client;
};

// Every reopening (a buffer size changed, "Restart Audio Engine") opens a
// new stream, whose ports PortAudio names anew and connects to the first
// physical ports: what the user had connected comes back channel by channel.
// A started stream of two channels each way and its ports.
struct SStartedStream
{
  std::unique_ptr<IO::IAudioSession> session;
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
};

// Fills a reference instead of returning a value because the ASSERT macros need a void function. A
// failure only leaves this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as
// well.
void StartStream(IO::IAudioDevice& device, CJackPatchbay& patchbay, int block, SStartedStream& stream)
{
  stream.session.reset(device.OpenSession(block, 2, 2, kRate));
  ASSERT_NE(stream.session, nullptr);
  ASSERT_TRUE(stream.session->Start());
  // Ports are looked up once the stream has started. Exactly two each way also means that no
  // earlier stream's ports are still listed.
  stream.inputs = patchbay.StreamPorts(true);
  stream.outputs = patchbay.StreamPorts(false);
  ASSERT_EQ(stream.inputs.size(), 2u);
  ASSERT_EQ(stream.outputs.size(), 2u);
}

TEST_F(CPortAudioJackTest, TheConnectionsAUserMadeComeBackWithTheNextStream)
{
  CJackPatchbay patchbay;
  {
    // The inner scope deletes the first session before the next one is opened, so the ports found
    // later belong to the new stream alone.
    SStartedStream first;
    ASSERT_NO_FATAL_FAILURE(StartStream(*m_device, patchbay, 256, first));
    // Checks the starting point: a first stream has the default connection, so what is seen later
    // stems from the changes below.
    ASSERT_EQ(patchbay.ConnectionsOf(first.outputs[0]), std::set<std::string>{"system:playback_1"});
    // The outputs swapped, the first input taken away from the capture.
    patchbay.Disconnect(first.outputs[0], "system:playback_1");
    patchbay.Disconnect(first.outputs[1], "system:playback_2");
    patchbay.Connect(first.outputs[0], "system:playback_2");
    patchbay.Connect(first.outputs[1], "system:playback_1");
    patchbay.Disconnect("system:capture_1", first.inputs[0]);
    EXPECT_TRUE(first.session->Stop());
  }
  SStartedStream next;
  ASSERT_NO_FATAL_FAILURE(StartStream(*m_device, patchbay, 128, next));
  EXPECT_EQ(patchbay.ConnectionsOf(next.outputs[0]), std::set<std::string>{"system:playback_2"});
  EXPECT_EQ(patchbay.ConnectionsOf(next.outputs[1]), std::set<std::string>{"system:playback_1"});
  // A connection the user removed must stay away, though a new stream would get it by default. The
  // second input was left alone and keeps its default.
  EXPECT_EQ(patchbay.ConnectionsOf(next.inputs[0]), std::set<std::string>{});
  EXPECT_EQ(patchbay.ConnectionsOf(next.inputs[1]), std::set<std::string>{"system:capture_2"});
  EXPECT_TRUE(next.session->Stop());
}
} // namespace
