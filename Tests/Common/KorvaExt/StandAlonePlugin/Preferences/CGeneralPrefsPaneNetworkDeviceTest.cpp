// The "General" page with the real network audio device beside a fake sound
// card, on the off-screen back end: the device's "..." button is shown and
// opens the device's settings dialog, modally, over the preferences window.
#include <gtest/gtest.h>

#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioDevice.h"
#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioSubSystem.h"
#include "KorvaExt/StandAlonePlugin/Engine/CAudioMIDIEngine.h"
#include "KorvaExt/StandAlonePlugin/Preferences/CGeneralPrefsPane.h"
#include "KorvaExt/StandAlonePlugin/Preferences/CPrefsWindow.h"
#include "Platform/NativeGUI/Offscreen/COffscreenGUI.h"
#include "Support/CTestCellPlugin.h"
#include "Support/TestFolder.h"
#include "../Engine/FakeDeviceSystems.h"

namespace {
using namespace Korva::Testing;
using KorvaExt::StandAlonePlugin::CAudioMIDIEngine;
using KorvaExt::StandAlonePlugin::CPrefsWindow;
namespace NG = Korva::Platform::NativeGUI;

TEST(CGeneralPrefsPaneNetworkDeviceTest, TheDevicesButtonOpensItsSettingsDialog)
{
  CTestFolder folder;
  CFakeAudioSystem audio;
  audio.AddSubSystem("Cards").AddDevice("Duplex", 2, 2);
  // The process-wide instance, so it is added by reference and the fake system does not own it.
  Korva::Audio::IO::CNetworkAudioSubSystem& network = Korva::Audio::IO::CNetworkAudioSubSystem::Get();
  audio.AddSubSystem(network);
  CFakeMIDISystem midi;
  CTestCellPlugin plugin{STestPluginShape{}, std::make_shared<STestPluginLog>()};
  CAudioMIDIEngine engine{audio, midi};
  // Index 1 is the network sub-system, since "Cards" was added first and has index 0.
  engine.SetSubSystemIndex(1);
  engine.SetInputDeviceIndex(0);
  engine.SetAudioProcessor(&plugin);
  {
    CPrefsWindow window(engine, folder.Join("audio-midi-setup.xml"));
    window.Show();
    auto& pane = window.GetGeneralPane();
    EXPECT_FALSE(engine.IsRunning()) << "no session: nothing listens on the device's ports";
    ASSERT_TRUE(pane.GetInputSetupButton().IsVisible()) << "the network device has a settings dialog";
    NG::COffscreenGUI& gui = NG::COffscreenGUI::GetInstance();
    const int windows = gui.GetWindowCount();
    // Starts at -1, so the check below also fails if the posted function never ran.
    int shown = -1;
    // Has to be posted before the click: Click returns only after the dialog's modal loop has
    // ended, so the open dialog can be counted only from inside that loop.
    gui.Post([&] { shown = gui.GetWindowCount() - windows; });
    pane.GetInputSetupButton().Click();
    EXPECT_EQ(shown, 1) << "the dialog's window, while its modal loop runs";
    EXPECT_EQ(gui.GetWindowCount(), windows) << "and gone when the click is over";
    window.Close();
  }
  // The window is already destroyed at this point, as it refers to the engine. Processing stops
  // before the plug-in is detached, so no block can still be using it.
  engine.StopProcessing();
  engine.SetAudioProcessor(nullptr);
}
} // namespace
