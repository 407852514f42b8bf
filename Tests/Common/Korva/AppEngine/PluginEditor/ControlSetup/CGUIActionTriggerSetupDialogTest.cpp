// The action trigger setup dialog over the off-screen back end: columns
// and title, the ranges of its fields, learning from controllers and notes.
#include "SetupDialogTestSupport.h"

#include "Korva/AppEngine/PluginEditor/ControlSetup/CGUIActionTriggerSetupDialog.h"
#include "Korva/AppEngine/SkinModel/TConnectCommand.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIActionTriggerSetting.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamCheckBox.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamDropDownList.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamTextEditBox.h"
#include "Korva/GUI/InputEvents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio::Plugin {
namespace {
namespace GW = DataModel::GUIWidgets;

// The dialog is the last member, so it is destroyed first, while the setting, message and capture
// it was built with still exist.
class ActionTriggerSetupDialog : public ::testing::Test
{
protected:
  void Open()
  {
    ASSERT_TRUE(dialog.Create(static_cast<Testing::NG::INativeWindow*>(nullptr)));
    dialog.Show(true);
  }
  template <class Widget>
  Widget& Control(const char* id)
  {
    // A control of another widget type fails the expectation below just as a missing one does.
    auto* control = dynamic_cast<Widget*>(dialog.GetControl(id));
    EXPECT_NE(control, nullptr) << id;
    return *control;
  }
  void Type(const char* id, const char* text)
  {
    auto& field = Control<GW::CGUISysParamTextEditBox>(id).GetTextControl();
    // The capture around the new value makes the typed text one complete edit, as a user's would
    // be.
    field.BeginCapture();
    field.SetValue(text);
    field.EndCapture();
  }

  CMIDIActionTriggerSetting setting;
  Testing::CTestMessage message;
  Testing::CCountingCapture capture;
  CGUIActionTriggerSetupDialog dialog{setting, message, "Tap Tempo", capture};
};

TEST_F(ActionTriggerSetupDialog, SevenColumnsAndTheActionsTitle)
{
  Open();
  EXPECT_EQ(std::string(dialog.GetTitle()), "\"Tap Tempo\" - MIDI Control Settings");
  const std::vector<std::string> headers = {"Enable/MIDI", "MIDI Control/Type", "Channel/(0-16)", "MIDI/Ctrl #",
                                            "", "", ""};
  // The three columns without header text still have their place in the list, which makes seven.
  EXPECT_EQ(dialog.GetHeaderTexts(), headers);
  EXPECT_EQ(dialog.GetNativeControlCount(), 5);
  auto& type = Control<GW::CGUISysParamDropDownList>("type");
  ASSERT_EQ(type.GetItemCount(), 2);
  EXPECT_EQ(type.GetItemText(0), "CC");
  EXPECT_EQ(type.GetItemText(1), "Note On");
}

TEST_F(ActionTriggerSetupDialog, FieldsClampTypedTextAndCtrlResetsTo65)
{
  Open();
  Type("number", "200");
  EXPECT_EQ(setting.GetNumber(), 127);
  Type("channel", "20");
  EXPECT_EQ(setting.GetChannel(), 16);
  // Text that is not a number changes nothing, so the 16 from the step before remains.
  Type("channel", "x");
  EXPECT_EQ(setting.GetChannel(), 16);
  auto* number = AppEngine::GetTypedObject<DataModel::ICaptureParam>(dialog.GetModel().GetObjects(), "number", true);
  ASSERT_NE(number, nullptr);
  // No key is pressed here: the test writes the parameter's declared default itself. The number
  // was 127 before, so 65 can only come from this step.
  number->SetValue(number->GetInfo().GetDefault());
  EXPECT_EQ(setting.GetNumber(), 65);
}

TEST_F(ActionTriggerSetupDialog, LearningANoteThenAControllerSwitchesTheKindBack)
{
  Open();
  Control<GW::CGUISysParamDropDownList>("type").Choose(IMIDIActionTriggerSetting::kNoteOn);
  EXPECT_EQ(setting.GetType(), IMIDIActionTriggerSetting::kNoteOn);
  Control<GW::CGUISysParamCheckBox>("learn").Click();
  ASSERT_TRUE(dialog.IsLearning());
  // The kind is Note On at this point, so the controller message has to change the kind as well as
  // channel and number.
  message.SendCC(4, 21);
  EXPECT_EQ(setting.GetType(), IMIDIActionTriggerSetting::kCC);
  EXPECT_EQ(setting.GetChannel(), 4);
  EXPECT_EQ(setting.GetNumber(), 21);
  message.SendNoteOn(9, 36);
  EXPECT_EQ(setting.GetType(), IMIDIActionTriggerSetting::kNoteOn);
  EXPECT_EQ(setting.GetNumber(), 36);
  // The channel must still be the 9 of the note before it.
  message.Send(MIDI::kPitchBend, 1, 0);
  EXPECT_EQ(setting.GetChannel(), 9) << "only notes and controllers are learnt";
  // The setting follows a message at once, but the field is read only after the main loop has run.
  Testing::PumpMainLoop(80);
  EXPECT_EQ(Control<GW::CGUISysParamTextEditBox>("number").GetTextValue().GetValue(), std::string("36"));

  // Learning is still on when Escape arrives, so closing has to end it and take the listener off
  // the message.
  dialog.OnNativeKeyEvent(GUI::Testing::KeyDown(GUI::Keys::kKeyEsc));
  EXPECT_FALSE(dialog.HasNativeWindow());
  EXPECT_FALSE(dialog.IsLearning());
  EXPECT_EQ(message.changed.listeners, 0);
  Open();
  // The same dialog object is opened a second time. Labels left over from the first opening would
  // make this 16.
  EXPECT_EQ(dialog.GetLightWidgetCount(), 8) << "two labels in each of four headers";
  EXPECT_FALSE(Control<GW::CGUISysParamCheckBox>("learn").IsChecked());
}

} // namespace
} // namespace Korva::Audio::Plugin
