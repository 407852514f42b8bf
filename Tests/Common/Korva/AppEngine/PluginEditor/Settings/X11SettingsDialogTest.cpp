// The settings dialog shown under an Xvfb of the test's own, each tab in
// turn: the pictures are saved under the build folder
// (PluginSettingsDialog-X11-*.png) for a person to look at, and the tab
// area must show the dialog's own drawing, not the server's black.
#include "Korva/AppEngine/PluginEditor/Settings/CPluginSettingsDialog.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamCheckBox.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamTextEditBox.h"
#include "Korva/DataModel/GUIWidgets/Text/CGUIParamTextControl.h"
#include "SettingsFixture.h"
#include "Support/CWindowManager.h"
#include "Support/CX11ServerTest.h"
#include "Support/CX11WindowPicture.h"
#include "Support/X11ViewGeometry.h"

#include <X11/extensions/XTest.h>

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
  void WheelDownAt(Platform::NativeGUI::SPoint point, int steps)
  {
    XTestFakeMotionEvent(m_user, DefaultScreen(m_user), point.x, point.y, 0);
    for (int step = 0; step < steps; ++step)
    {
      XTestFakeButtonEvent(m_user, 5, True, 0);
      XTestFakeButtonEvent(m_user, 5, False, 0);
    }
    Pump(6);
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

// Under a window manager (openbox), which maps and places the dialog in its
// own time, the preset's Control Input table lays out whole, as without one,
// and the wheel scrolls it.
TEST_F(X11SettingsDialog, UnderAWindowManagerTheControlInputTableLaysOutWholeAndScrolls)
{
  Korva::Testing::CWindowManager manager(m_server->GetDisplay());
  ASSERT_TRUE(manager.IsRunning()) << "openbox did not start";
  Korva::Testing::SSettingsPlugin plugin(40, 4);
  CPluginSettingsDialog dialog(plugin.lastMessage, plugin.skinPath, plugin.inputView, plugin.inputSettings,
                               plugin.outputView, plugin.outputSettings, nullptr, &plugin.useGlobalSkin,
                               &plugin.useGlobalInputs, &plugin.useGlobalOutputs, &plugin.sendMIDI);
  ASSERT_TRUE(dialog.Open(nullptr, "Current Preset Settings"));
  dialog.Show(true);
  CMIDICCSettingsPane& page = dialog.GetInputPage(0);
  for (int tab = 0; tab < dialog.GetTabs().GetTabCount(); ++tab)
    if (page.IsVisible())
      break;
    else
      dialog.GetTabs().SelectTab(tab);
  ASSERT_TRUE(page.IsVisible());
  ASSERT_TRUE(manager.WaitUntilPlaced(static_cast<Window>(dialog.GetNativeWindow()->GetNativeHandle()),
                                      [this] { Pump(1); }));
  const std::vector<std::string> misplaced =
    Korva::Testing::ViewsOffTheirFrames(m_user, dialog.GetNativeWindow()->GetContentView());
  EXPECT_TRUE(misplaced.empty()) << misplaced.size() << " views misplaced, the first: " << misplaced.front();
  // The screen, with the manager's frame around the dialog.
  const Korva::Testing::CX11WindowPicture screen(m_user, DefaultRootWindow(m_user));
  screen.SavePNG(std::string(KORVA_TEST_BINARY_DIR) + "/PluginSettingsDialog-X11-Preset-ControlInput-WindowManager.png");

  const Platform::NativeGUI::SRect frame = page.GetNativeView()->GetFrame();
  const Platform::NativeGUI::SPoint centre = page.GetNativeView()->ConvertToScreen({frame.width / 2, frame.height / 2});
  WheelDownAt(centre, 3);
  EXPECT_GT(page.GetScrollPosition().y, 0) << "the wheel did not scroll the table";

  // Over each cell of a row that does not use the wheel itself (the
  // parameter's name, its switches, its fields and its range texts) the
  // wheel scrolls the table as well.
  const CMIDICCSettingsPane::SRowWidgets& row = page.GetRow(4);
  const auto centreOf = [](GUI::IWidget* widget) {
    const Platform::NativeGUI::SRect cell = widget->GetNativeView()->GetFrame();
    return widget->GetNativeView()->ConvertToScreen({cell.width / 2, cell.height / 2});
  };
  const auto centreOfText = [](GUI::ILightWidget* text) {
    const Core::C2DPoint corner = text->GetScreenPosition();
    return Platform::NativeGUI::SPoint{corner.x + text->GetSize().width / 2, corner.y + text->GetSize().height / 2};
  };
  const std::pair<const char*, Platform::NativeGUI::SPoint> cells[] = {
      {"name", centreOf(row.name)},          {"MIDI switch", centreOf(row.midiEnabled)},
      {"channel", centreOf(row.channel)},    {"number", centreOf(row.number)},
      {"learn", centreOf(row.learn)},        {"minimum", centreOfText(row.min)},
      {"maximum", centreOfText(row.max)}};
  for (const auto& [what, point] : cells)
  {
    page.ScrollTo(0, 0);
    Pump(3);
    WheelDownAt(point, 1);
    EXPECT_GT(page.GetScrollPosition().y, 0) << "the wheel over the row's " << what << " did not scroll the table";
  }
  dialog.Close();
  Pump();
}

} // namespace
} // namespace Korva::Audio::Plugin
