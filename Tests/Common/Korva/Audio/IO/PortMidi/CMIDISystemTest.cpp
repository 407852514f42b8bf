// The MIDI system over the machine's PortMidi. Without an ALSA sequencer
// (no /dev/snd/seq) PortMidi lists no port; with one, its ports are listed
// in id order and split by direction.
#include <gtest/gtest.h>

#include <portmidi.h>

#include "Korva/Audio/IO/MIDIDevices/IMIDIDevice.h"
#include "Korva/Audio/IO/PortMidi/CMIDISystem.h"

namespace {
using Korva::Audio::MIDIIO::CMIDISystem;
using Korva::Audio::MIDIIO::IMIDIDevice;

// A device of another kind, listed after PortMidi's.
class CExtraDevice : public IMIDIDevice
{
public:
  const char* GetName() const override { return "Extra"; }
  const char* GetInterfaceName() const override { return "Network MIDI"; }
  // Not a position in any list: the device has no PortMidi id.
  int GetIndex() const override { return -1; }
  bool IsInput() const override { return true; }
  bool IsOutput() const override { return false; }
  // The test only lists this device, so neither direction needs a session.
  Korva::Audio::MIDIIO::IMIDIInputSession* OpenInput(int, Korva::System::ITimeProvider*) override { return nullptr; }
  Korva::Audio::MIDIIO::IMIDIOutputSession* OpenOutput(int, Korva::System::ITimeProvider*, double) override
  {
    return nullptr;
  }
};

TEST(CMIDISystemTest, ListsPortMidiPortsThenTheExtraDevicesAndListsAgainAfterTerminate)
{
  // The device and its list are declared before the system, so they outlive the pointers handed to
  // it.
  CExtraDevice extra;
  Korva::Containers::Vector<IMIDIDevice, IMIDIDevice*> extras;
  extras.SetCount(1);
  extras[0] = &extra;
  CMIDISystem system;
  system.SetTrailingDevices(&extras);
  // The second round shows that the list is built anew after Terminate, and that the extra
  // devices, set only once, are still appended.
  for (int round = 0; round < 2; ++round)
  {
    SCOPED_TRACE(round);
    ASSERT_TRUE(system.Initialize());
    // Initializing again while running succeeds and must not list anything twice, as the count
    // below confirms.
    EXPECT_TRUE(system.Initialize());
    // May be zero on a machine without a sequencer; the extra device is then the only one, at
    // index 0.
    const int portMidiCount = Pm_CountDevices();
    ASSERT_EQ(system.GetDevices().GetCount(), portMidiCount + 1);
    EXPECT_EQ(system.GetDevices().GetAt(portMidiCount), &extra);
    int inputs = 0;
    for (int id = 0; id < portMidiCount; ++id)
    {
      IMIDIDevice* device = system.GetDevices().GetAt(id);
      EXPECT_EQ(device->GetIndex(), id);
      EXPECT_STREQ(device->GetName(), Pm_GetDeviceInfo(id)->name);
      // Counts the inputs to find where the extra device has to stand in the input list. A port
      // that is not an input has to refuse OpenInput with null.
      inputs += device->IsInput() ? 1 : 0;
      if (!device->IsInput())
      {
        EXPECT_EQ(device->OpenInput(16, nullptr), nullptr);
      }
    }
    EXPECT_EQ(system.GetInputDevices().GetCount(), inputs + 1);
    EXPECT_EQ(system.GetInputDevices().GetAt(inputs), &extra);
    EXPECT_TRUE(system.Terminate());
    EXPECT_EQ(system.GetDevices().GetCount(), 0);
    // Terminating a system that is already terminated still answers true.
    EXPECT_TRUE(system.Terminate());
  }
}
} // namespace
