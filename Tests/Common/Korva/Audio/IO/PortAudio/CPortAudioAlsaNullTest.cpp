// A real PortAudio stream through ALSA's "null" plug-in: an ALSA
// configuration of the test's own (the system's, plus a null PCM that device
// listings show) is set for this process before PortAudio starts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "Korva/Audio/IO/Devices/IAudioDevice.h"
#include "Korva/Audio/IO/Devices/IAudioIOCallback.h"
#include "Korva/Audio/IO/Devices/IAudioSession.h"
#include "Korva/Audio/IO/PortAudio/CAudioSystem.h"

namespace {
using namespace Korva::Audio;

class CCountingCallback : public IO::IAudioIOCallback
{
public:
  bool Process(DSP::IAudioStreams& inputs, DSP::IAudioStreams& outputs, int frames, const IO::AudioIOTimeInfo*) override
  {
    if (frames != 256 || inputs.GetCount() != 0 || outputs.GetCount() != 2)
      wrong.fetch_add(1);
    for (int channel = 0; channel < outputs.GetCount(); ++channel)
      std::memset(outputs.GetAt(channel)->GetWriteData(), 0, sizeof(float) * frames);
    blocks.fetch_add(1);
    return true;
  }
  int GetLatency() override { return 0; }
  std::atomic<int> blocks{0};
  std::atomic<int> wrong{0};
};

TEST(CPortAudioAlsaNullTest, AnOutputStreamRunsThroughTheNullPlugIn)
{
  const std::string path = "/tmp/korva-alsa-null-" + std::to_string(getpid()) + ".conf";
  std::ofstream(path) << "</usr/share/alsa/alsa.conf>\n"
                         "pcm.korvanull {\n type null\n hint { show on description \"Korva null PCM\" }\n}\n";
  // The configuration holds for this test only: later tests of the process
  // read the system's again (ALSA reads the variable on each update).
  struct SConfigurationScope
  {
    explicit SConfigurationScope(const std::string& file) : path(file) { setenv("ALSA_CONFIG_PATH", file.c_str(), 1); }
    ~SConfigurationScope()
    {
      unsetenv("ALSA_CONFIG_PATH");
      std::remove(path.c_str());
    }
    std::string path;
  } scope(path);
  IOPortAudioImpl::CAudioSystem system;
  ASSERT_TRUE(system.Initialize());
  IO::IAudioDevice* device = nullptr;
  for (int index = 0; index < system.GetDevices().GetCount() && device == nullptr; ++index)
    if (std::strcmp(system.GetDevices().GetAt(index)->GetName(), "korvanull") == 0)
      device = system.GetDevices().GetAt(index);
  ASSERT_NE(device, nullptr);
  ASSERT_NE(device->GetSubSystem(), nullptr);
  EXPECT_STREQ(device->GetSubSystem()->GetName(), "ALSA");
  std::unique_ptr<IO::IAudioSession> session(device->OpenSession(256, 0, 2, 48000.0));
  ASSERT_NE(session, nullptr);
  CCountingCallback callback;
  session->SetIOCallback(&callback);
  ASSERT_TRUE(session->Start());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (callback.blocks.load() < 20 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(session->Stop());
  session->SetIOCallback(nullptr);
  session.reset();
  EXPECT_TRUE(system.Terminate());
  EXPECT_GE(callback.blocks.load(), 20);
  EXPECT_EQ(callback.wrong.load(), 0);
}
} // namespace
