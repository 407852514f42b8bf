/*
 * Checks the network device's saved settings, how it and its subsystem describe themselves, and
 * the MIDI sessions opened on it. Settings make a round trip from one device through a memory
 * document into another, which shows how missing and out-of-range values are replaced. The MIDI
 * tests open sessions through a MIDI device built on an audio device; the audio device keeps track
 * of the current input session, and its running state decides whether output is buffered. Apart
 * from the subsystem's shared device, each test builds its own devices, so no settings carry over.
 */
#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioDevice.h"
#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioSubSystem.h"
#include "Korva/Audio/IO/NetworkDevice/CNetworkMIDIDevice.h"
#include "Korva/Audio/IO/NetworkDevice/CNetworkMIDISession.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Containers/Vector.h"
#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace Korva::Audio::IO {
namespace {

using Serialization::CMemDataObject;

TEST(CNetworkAudioDeviceTest, NewDeviceSavesItsSettingsWithoutTheCapabilityKeys)
{
  CNetworkAudioDevice device(nullptr);
  CMemDataObject saved;
  ASSERT_TRUE(device.SerializeTo(saved));
  // The ten keys are the ones written whatever the device can do; the three below depend on
  // capabilities this device lacks. A new setting changes this count.
  EXPECT_EQ(saved.GetCount(), 10);
  for (const char* absent : {"bufferSize", "driftComp", "serverEnabled"})
    EXPECT_FALSE(saved.HasValue(absent)) << absent;
  // Each start value differs from the one expected, so a read that reports success without storing
  // anything is caught.
  int port = 0, compression = -1, quality = -1;
  bool local = false;
  EXPECT_TRUE(saved.ReadInt("serverPort", port));
  EXPECT_EQ(port, 8080);
  EXPECT_TRUE(saved.ReadInt("clientPort", port));
  EXPECT_EQ(port, 8081);
  EXPECT_TRUE(saved.ReadInt("clientAudioCompression", compression));
  EXPECT_EQ(compression, 1);
  EXPECT_TRUE(saved.ReadInt("serverResamplingQuality", quality));
  EXPECT_EQ(quality, 0);
  EXPECT_TRUE(saved.ReadBool("localServer", local));
  EXPECT_TRUE(local);

  CNetworkAudioDevice loaded(nullptr);
  // Moved away from the defaults first; otherwise the checks after loading would pass even if
  // nothing had been read.
  loaded.SetServerPort(9000);
  loaded.SetClientAudioCompression(4);
  EXPECT_TRUE(loaded.DeSerializeFrom(saved));
  EXPECT_EQ(loaded.GetServerPort(), 8080);
  EXPECT_EQ(loaded.GetClientAudioCompression(), 1);
}

TEST(CNetworkAudioDeviceTest, MissingValuesReadAsANewDevicesDefaults)
{
  CNetworkAudioDevice device(nullptr);
  device.SetClientAudioCompression(5);
  device.SetServerPort(9000);
  CMemDataObject empty;
  // The false result does not mean the device was left alone: every missing key has still been
  // reset, so 9000 goes back to 8080 and compression 5 to 1.
  EXPECT_FALSE(device.DeSerializeFrom(empty)) << "a document without its keys is reported";
  EXPECT_EQ(device.GetClientAudioCompression(), 1) << "a new device's default, not 0";
  EXPECT_EQ(device.GetServerPort(), 8080);

  device.SetServerPort(9000);
  // Here a missing key means unchanged, so the same lack of keys counts as success and the port
  // stays at 9000.
  Serialization::CIncrementalMemDataObject incremental(nullptr, true, nullptr);
  EXPECT_TRUE(device.DeSerializeFrom(incremental));
  EXPECT_EQ(device.GetServerPort(), 9000) << "an incremental document changes nothing it lacks";
}

// A bad value does not make the load fail, unlike a missing key. 70000 lies above the highest
// port, 65535, and is answered with 8080, while -5 for the client port gives 8081.
TEST(CNetworkAudioDeviceTest, OutOfRangeSettingsFallBackToDefaults)
{
  CNetworkAudioDevice source(nullptr);
  source.SetServerPort(70000);
  source.SetClientPort(-5);
  source.SetClientAudioCompression(99);
  source.SetServerResamplingQuality(7);
  CMemDataObject saved;
  ASSERT_TRUE(source.SerializeTo(saved));
  CNetworkAudioDevice device(nullptr);
  EXPECT_TRUE(device.DeSerializeFrom(saved));
  EXPECT_EQ(device.GetServerPort(), 8080);
  EXPECT_EQ(device.GetClientPort(), 8081);
  EXPECT_EQ(device.GetClientAudioCompression(), 1);
  EXPECT_EQ(device.GetServerResamplingQuality(), 0);
}

TEST(CNetworkAudioDeviceTest, DeviceAndSubSystemDescribeThemselves)
{
  CNetworkAudioSubSystem& subSystem = CNetworkAudioSubSystem::Get();
  EXPECT_STREQ(subSystem.GetName(), "Network Audio");
  ASSERT_EQ(subSystem.GetDevices().GetCount(), 1);
  IAudioDevice& device = *subSystem.GetDevices().GetAt(0);
  EXPECT_STREQ(device.GetName(), "Dravix Slave");
  EXPECT_EQ(device.GetSubSystem(), &subSystem);
  EXPECT_EQ(device.GetInputsCount(), 32);
  // Indexes start at 0 and the names at 1, so index 31 is "Output 32" and index 32, one past the
  // end, gives "None" instead of failing.
  EXPECT_STREQ(device.GetInputName(0), "Input 1");
  EXPECT_STREQ(device.GetOutputName(31), "Output 32");
  EXPECT_STREQ(device.GetInputName(32), "None");
  // The output device may be null but the input device may not, and even an odd rate such as 12345
  // is accepted.
  EXPECT_TRUE(subSystem.IsSampleRateSupported(&device, nullptr, 12345.0));
  EXPECT_TRUE(subSystem.IsSampleRateSupported(&device, &device, 96000.0));
  EXPECT_FALSE(subSystem.IsSampleRateSupported(nullptr, &device, 48000.0));
  EXPECT_EQ(subSystem.OpenSession(nullptr, nullptr, 128, 2, 2, 48000), nullptr);

  CNetworkAudioDevice disabled(nullptr);
  disabled.SetClientEnabled(false);
  EXPECT_EQ(disabled.GetOutputsCount(), 0);
  EXPECT_NE(CNetworkAudioDevice::GetDefaultDisplayName().find(" Server"), std::string::npos);
}

// Builds a three-byte note-on for the first MIDI channel (status 0x90) with velocity 100. The key
// is a data byte and must stay within 0 to 127.
MIDI::CMIDIEvent Note(int key, double time)
{
  MIDI::CMIDIEvent event;
  event.SetSize(3);
  event.GetWritableData()[0] = 0x90;
  event.GetWritableData()[1] = static_cast<uint8_t>(key);
  event.GetWritableData()[2] = 100;
  event.SetTime(time);
  return event;
}

TEST(CNetworkMIDIDeviceTest, SessionsReadInArrivalOrderAndDropOutputWhileStopped)
{
  CNetworkAudioDevice audio(nullptr);
  MIDIIO::CNetworkMIDIDevice device(audio);
  EXPECT_STREQ(device.GetName(), "Dravix Slave");
  EXPECT_STREQ(device.GetInterfaceName(), "Network MIDI");
  std::unique_ptr<MIDIIO::IMIDIInputSession> input(device.OpenInput(16, nullptr));
  // Deliver and GetBufferedCount are called on the concrete session. The cast to a reference
  // throws if OpenInput returns another type, which fails the test at this point.
  auto& session = dynamic_cast<MIDIIO::CNetworkMIDISession&>(*input);
  EXPECT_EQ(audio.GetMIDIInputSession(), &session);

  // Reading from an empty session must return false and leave the caller's event as it was, here
  // with key 1.
  MIDI::CMIDIEvent untouched = Note(1, 9.0);
  EXPECT_FALSE(input->ReadEvent(untouched));
  EXPECT_EQ(untouched.GetData()[1], 1);

  for (int key = 60; key < 65; ++key)
    session.Deliver(Note(key, key * 0.01));
  Containers::Vector<MIDI::IMIDIEvent, MIDI::CMIDIEvent> two;
  // The vector's count is the most that ReadEvents may take. Of keys 60 to 64 it gets 60 and 61,
  // the single read gets 62, and 63 and 64 stay buffered.
  two.SetCount(2);
  EXPECT_EQ(input->ReadEvents(two), 2);
  EXPECT_EQ(two[0].GetData()[1], 60);
  EXPECT_EQ(two[1].GetData()[1], 61);
  MIDI::CMIDIEvent next;
  ASSERT_TRUE(input->ReadEvent(next));
  EXPECT_EQ(next.GetData()[1], 62);
  EXPECT_EQ(session.GetBufferedCount(), 2);

  std::unique_ptr<MIDIIO::IMIDIOutputSession> output(device.OpenOutput(16, nullptr, 5.0));
  EXPECT_TRUE(output->IsRealtimeSafe());
  // Returns true although the event is dropped, so a caller cannot tell from the result that no
  // session runs. After SetRunning(true) the same call leaves one event buffered.
  EXPECT_TRUE(output->AddEvent(Note(70, 0)));
  EXPECT_EQ(dynamic_cast<MIDIIO::CNetworkMIDISession&>(*output).GetBufferedCount(), 0) << "no session runs";
  audio.SetRunning(true);
  EXPECT_TRUE(output->AddEvent(Note(70, 0)));
  EXPECT_EQ(dynamic_cast<MIDIIO::CNetworkMIDISession&>(*output).GetBufferedCount(), 1);
}

// Opening a second input replaces the first as the registered one. A session being deleted may
// clear the registration only if it is still its own, or the newer session would lose its events;
// deleting the newer one then leaves null and no dangling pointer.
TEST(CNetworkMIDIDeviceTest, DeletingAReplacedSessionKeepsTheNewerRegistered)
{
  CNetworkAudioDevice audio(nullptr);
  MIDIIO::CNetworkMIDIDevice device(audio);
  std::unique_ptr<MIDIIO::IMIDIInputSession> first(device.OpenInput(16, nullptr));
  std::unique_ptr<MIDIIO::IMIDIInputSession> second(device.OpenInput(16, nullptr));
  auto* newer = dynamic_cast<MIDIIO::CNetworkMIDISession*>(second.get());
  EXPECT_EQ(audio.GetMIDIInputSession(), newer);
  first.reset();
  EXPECT_EQ(audio.GetMIDIInputSession(), newer);
  second.reset();
  EXPECT_EQ(audio.GetMIDIInputSession(), nullptr);
}

} // namespace
} // namespace Korva::Audio::IO
