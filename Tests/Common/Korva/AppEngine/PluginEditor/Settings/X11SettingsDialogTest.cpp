// The settings dialog shown under an Xvfb of the test's own, each tab in
// turn: the pictures are saved under the build folder
// (PluginSettingsDialog-X11-*.png) for a person to look at, and the tab
// area must show the dialog's own drawing, not the server's black.
#include "Korva/AppEngine/PluginEditor/Settings/CPluginSettingsDialog.h"
#include "SettingsFixture.h"
#include "Support/CX11ServerTest.h"
#include "Support/CX11WindowPicture.h"

#include <gtest/gtest.h>

#include <string>

namespace Korva::Audio::Plugin {
namespace {

class X11SettingsDialog : public Korva::Testing::CX11ServerTest
{
protected:
  void Picture(CPluginSettingsDialog& dialog, const std::string& name)
  {
    Pump(6);
    const Window id = static_cast<Window>(dialog.GetNativeWindow()->GetNativeHandle());
    const Korva::Testing::CX11WindowPicture picture(m_user, id);
    ASSERT_TRUE(picture.IsValid());
    picture.SavePNG(std::string(KORVA_TEST_BINARY_DIR) + "/PluginSettingsDialog-X11-" + name + ".png");
    EXPECT_NE(picture.GetPixel(picture.GetWidth() / 2, picture.GetHeight() / 2), 0u) << name;
  }
};

TEST_F(X11SettingsDialog, EveryTabOfBothModesIsDrawn)
{
  for (const bool preset : {false, true})
  {
    Korva::Testing::SSettingsPlugin plugin(12, 4);
    plugin.useGlobalOutputs.SetValue(true);
    CPluginSettingsDialog dialog(plugin.lastMessage, plugin.skinPath, plugin.inputView, plugin.inputSettings,
                                 plugin.outputView, plugin.outputSettings, preset ? nullptr : &plugin.refreshRate,
                                 preset ? &plugin.useGlobalSkin : nullptr,
                                 preset ? &plugin.useGlobalInputs : nullptr,
                                 preset ? &plugin.useGlobalOutputs : nullptr, &plugin.sendMIDI);
    ASSERT_TRUE(dialog.Open(nullptr, preset ? "Current Preset Settings" : "Global Settings"));
    dialog.Show(true);
    const char* names[] = {"General", "ControlInput", "ControlOutput"};
    for (int tab = 0; tab < dialog.GetTabs().GetTabCount(); ++tab)
    {
      dialog.GetTabs().SelectTab(tab);
      Picture(dialog, std::string(preset ? "Preset-" : "Global-") + names[tab]);
    }
    dialog.Close();
    Pump();
  }
}

} // namespace
} // namespace Korva::Audio::Plugin
