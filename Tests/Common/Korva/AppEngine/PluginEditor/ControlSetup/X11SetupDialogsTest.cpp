// The setup dialogs on an Xvfb of the test's own, as a person sees them:
// the control setup of an input and of an output parameter and the action
// trigger setup, each saved as a picture under the build folder
// (ControlSetup-input.png, ControlSetup-output.png, TriggerSetup.png), and
// Escape typed through XTEST closes them.
#include "Korva/AppEngine/PluginEditor/ControlSetup/CGUIActionTriggerSetupDialog.h"
#include "Korva/AppEngine/PluginEditor/ControlSetup/CGUIControlSetupDialog.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIActionTriggerSetting.h"
#include "Korva/Audio/Plugin/MIDI/CMIDICCSetting.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/GUI/System/GUISystemFunctions.h"
#include "SetupDialogTestSupport.h"
#include "Support/CX11ServerTest.h"
#include "Support/CX11WindowPicture.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace Korva::Audio::Plugin {
namespace {

class X11SetupDialogs : public Korva::Testing::CX11ServerTest
{
protected:
  void SetUp() override
  {
    CX11ServerTest::SetUp();
    if (HasFatalFailure())
      return;
    parameter.SetName("Cutoff");
    parameter.SetMin(20.0);
    parameter.SetMax(20000.0);
    parameter.SetUnit("Hz");
    setting.SetMin(200.0);
    setting.SetMax(8000.0);
    setting.SetChannel(2);
    setting.SetNumber(74);
    setting.SetMIDIEnabled(true);
  }

  // Opens the dialog, saves its picture and answers its top left pixel;
  // then Escape closes it.
  unsigned long ShowSaveAndEscape(GUI::CWindow& dialog, const std::string& name)
  {
    dialog.SetPosition(Core::C2DPoint(40, 40));
    EXPECT_TRUE(dialog.Create(static_cast<Platform::NativeGUI::INativeWindow*>(nullptr)));
    if (!dialog.HasNativeWindow())
      return 0;
    dialog.Show(true);
    Pump(8);
    const Window native = static_cast<Window>(dialog.GetNativeWindow()->GetNativeHandle());
    const Korva::Testing::CX11WindowPicture picture(m_user, native);
    EXPECT_TRUE(picture.IsValid());
    picture.SavePNG(std::string(KORVA_TEST_BINARY_DIR) + "/" + name);
    const unsigned long corner = picture.GetPixel(2, 2);
    dialog.SetFocus(true);
    Pump();
    XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, XK_Escape), True, 0);
    XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, XK_Escape), False, 0);
    PumpUntil([&] { return !dialog.HasNativeWindow(); });
    EXPECT_FALSE(dialog.HasNativeWindow()) << name;
    return corner;
  }
  // The windows' grey, as the preferences window under the dialogs has it,
  // not the controls' white.
  unsigned long Background() const
  {
    const Core::CColor colour = GUI::GetSystemColor(2);
    return (static_cast<unsigned long>(colour.red) << 16) | (colour.green << 8) | colour.blue;
  }

  DataModel::Objects::CParamInfo parameter;
  CInputMIDICCSetting setting;
  CMIDIActionTriggerSetting trigger;
  Testing::CTestMessage message;
  Testing::CCountingCapture capture;
};

TEST_F(X11SetupDialogs, EachDialogIsDrawnAndEscapeClosesIt)
{
  CGUIControlSetupDialog input(setting, message, parameter, capture, false);
  EXPECT_EQ(ShowSaveAndEscape(input, "ControlSetup-input.png"), Background());
  CGUIControlSetupDialog output(setting, message, parameter, capture, true);
  EXPECT_EQ(ShowSaveAndEscape(output, "ControlSetup-output.png"), Background());
  CGUIActionTriggerSetupDialog tapTempo(trigger, message, "Tap Tempo", capture);
  EXPECT_EQ(ShowSaveAndEscape(tapTempo, "TriggerSetup.png"), Background());
}

} // namespace
} // namespace Korva::Audio::Plugin
