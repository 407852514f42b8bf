// The control setup dialog of one parameter over the off-screen back end:
// its columns on both sides, the title, the texts of its lists and of
// "Min"/"Max", learning from messages, the gestures it reports, and what
// closing and reopening leave behind.
#include "SetupDialogTestSupport.h"

#include "Korva/AppEngine/PluginEditor/ControlSetup/CGUIControlSetupDialog.h"
#include "Korva/AppEngine/SkinModel/TConnectCommand.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"
#include "Korva/Audio/Plugin/MIDI/CMIDICCSetting.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamCheckBox.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamDropDownList.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamTextEditBox.h"
#include "Korva/DataModel/GUIWidgets/Text/CGUIParamTextControl.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/GUI/InputEvents.h"
#include "Support/ModelObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio::Plugin {
namespace {
namespace GW = DataModel::GUIWidgets;
using Testing::CCountingCapture;
using Testing::CTestMessage;

// Holds one parameter, "Cutoff" from -60 to 12 dB, and what a dialog over it needs. Tests call
// Open for the side they want, and may do so more than once; the setting keeps its values between
// the openings.
class ControlSetupDialog : public ::testing::Test
{
protected:
  ControlSetupDialog()
  {
    parameter.SetName("Cutoff");
    parameter.SetType(DataModel::Objects::kReal);
    parameter.SetMin(-60.0);
    parameter.SetMax(12.0);
    parameter.SetDefault(0.0);
    parameter.SetUnit("dB");
  }
  // The dialog goes first, while the setting, message, parameter and capture it was built over
  // still exist.
  ~ControlSetupDialog() override { dialog.reset(); }

  CGUIControlSetupDialog& Open(bool output)
  {
    // The new dialog is constructed before the assignment destroys the previous one, so references
    // to the earlier dialog or its controls end here.
    dialog = std::make_unique<CGUIControlSetupDialog>(setting, message, parameter, capture, output);
    EXPECT_TRUE(dialog->Create(static_cast<Testing::NG::INativeWindow*>(nullptr)));
    dialog->Show(true);
    return *dialog;
  }
  template <class Widget>
  Widget& Control(const char* id)
  {
    // Looks in the dialog of the latest Open, so a test must have called that first. The cast
    // turns a control of the wrong widget type into a null pointer, which the expectation reports
    // with the id.
    auto* control = dynamic_cast<Widget*>(dialog->GetControl(id));
    EXPECT_NE(control, nullptr) << id;
    return *control;
  }
  std::string ListText(const char* id)
  {
    auto& list = Control<GW::CGUISysParamDropDownList>(id);
    // Reads the text of the selected entry, so the tests compare what a user sees and not an
    // index.
    return list.GetItemText(list.GetSelectedIndex());
  }
  std::string TextOf(const char* id) { return Control<GW::CGUIParamTextControl>(id).GetViewer().GetValue(); }
  std::string FieldText(const char* id)
  {
    return Control<GW::CGUISysParamTextEditBox>(id).GetTextValue().GetValue();
  }
  void Type(const char* id, const char* text)
  {
    auto& field = Control<GW::CGUISysParamTextEditBox>(id).GetTextControl();
    // Typing is wrapped in its own capture so that it counts as one gesture, which the test of the
    // capture pairs relies on.
    field.BeginCapture();
    field.SetValue(text);
    field.EndCapture();
  }

  DataModel::Objects::CParamInfo parameter;
  CInputMIDICCSetting setting;
  CTestMessage message;
  CCountingCapture capture;
  std::unique_ptr<CGUIControlSetupDialog> dialog;
};

TEST_F(ControlSetupDialog, ColumnsTitleAndChannelRangeOfEachSide)
{
  // "Channel/" is only the first half of a header. The loop below completes it with the range of
  // the side, so an input expects "Channel/(0-16)" and an output "Channel/(1-16)".
  const std::vector<std::string> shared = {"MIDI Control/Type", "Channel/", "MIDI/Ctrl #", "", "", "",
                                           "Control/Response", "Control/Min", "Control/Max"};
  const struct
  {
    bool output;
    const char* title;
    std::vector<std::string> headers;
    const char* channelRange;
    double firstChannel;
  } sides[] = {
    {false, "\"Cutoff\" - MIDI & Automation Input Settings", {"Enable/MIDI"}, "(0-16)", 0},
    {true, "\"Cutoff\" - MIDI & Automation Output Settings", {"Enable/Autom.", "Enable/MIDI"}, "(1-16)", 1},
  };
  for (const auto& side : sides)
  {
    CGUIControlSetupDialog& shown = Open(side.output);
    // The enable columns differ between the sides and come first: one for an input, two for an
    // output. The nine shared columns follow, which gives ten and eleven headers.
    std::vector<std::string> headers = side.headers;
    for (const std::string& header : shared)
      headers.push_back(header == "Channel/" ? header + side.channelRange : header);
    EXPECT_EQ(shown.GetHeaderTexts(), headers) << side.title;
    EXPECT_EQ(shown.GetTitle(), std::string(side.title));
    EXPECT_EQ(shown.GetControl("automationEnabled") != nullptr, side.output);
    // Check boxes, the type list, two fields, the toggle and the curve list.
    EXPECT_EQ(shown.GetNativeControlCount(), side.output ? 7 : 6);
    // The header text and the real limits are separate things, so the range of the parameter
    // behind the field is checked as well: from 0 for an input, from 1 for an output, up to 16 for
    // both.
    auto* channel = AppEngine::GetTypedObject<DataModel::ICaptureParam>(shown.GetModel().GetObjects(), "channel", true);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->GetInfo().GetMin(), side.firstChannel);
    EXPECT_EQ(channel->GetInfo().GetMax(), 16);
    EXPECT_GT(shown.GetContentSize().width, 400);
  }
}

TEST_F(ControlSetupDialog, TitleAddsADisplayNameOnlyWhenItDiffers)
{
  // An empty display name and one equal to the parameter's name both give the plain title; only a
  // different one is added after a slash.
  const struct
  {
    const char* displayName;
    const char* title;
  } cases[] = {
    {"Brightness", "\"Cutoff / Brightness\" - MIDI & Automation Input Settings"},
    {"Cutoff", "\"Cutoff\" - MIDI & Automation Input Settings"},
    {"", "\"Cutoff\" - MIDI & Automation Input Settings"},
  };
  for (const auto& c : cases)
  {
    DataModel::Testing::CTestMetadata metadata;
    metadata.AddString("display_name", c.displayName);
    parameter.SetMetadata(&metadata);
    // MakeTitle needs no window, so this dialog is never created or shown.
    CGUIControlSetupDialog unopened(setting, message, parameter, capture, false);
    EXPECT_EQ(unopened.MakeTitle(), c.title) << c.displayName;
  }
}

TEST_F(ControlSetupDialog, ListsNameKindsAndCurvesAndAnOutputReadsTheCurvesBackwards)
{
  // Curve 0 tells the two sides apart: an input reads it as "Fast 5", an output as "Slow 5".
  setting.SetCurve(0);
  setting.SetType(IMIDICCSetting::kPitchBend);
  Open(false);
  EXPECT_EQ(ListText("curve"), "Fast 5");
  EXPECT_EQ(ListText("type"), "Pitch Bend");
  EXPECT_EQ(Control<GW::CGUISysParamDropDownList>("type").GetItemCount(), 9);
  // The setting is untouched between the two openings; only the side of the dialog has changed.
  Open(true);
  EXPECT_EQ(ListText("curve"), "Slow 5");
  // This changes the setting behind the open dialog. The list shows the new curve once the main
  // loop has run.
  setting.SetCurve(6);
  Testing::PumpMainLoop(80);
  EXPECT_EQ(ListText("curve"), "Linear");
}

TEST_F(ControlSetupDialog, MinAndMaxShowTheParametersUnitAndResetToItsRangeNotItsDefaultValue)
{
  DataModel::Testing::CTestMetadata metadata;
  // Three candidates for a reset are kept apart: this -6, the parameter's default 0 and its range
  // ends. Only the range ends, -60 for Min and 12 for Max, satisfy the checks after the loop.
  metadata.AddParam("default_value", -6.0);
  parameter.SetMetadata(&metadata);
  // Both values lie inside the range and differ from its ends, so the reset below has a visible
  // effect on each.
  setting.SetMin(-20.0);
  setting.SetMax(6.0);
  Open(false);
  EXPECT_EQ(TextOf("min"), "-20.00 dB");
  EXPECT_EQ(TextOf("max"), "6.00 dB");
  for (const char* id : {"min", "max"})
  {
    auto& control = Control<GW::CGUIParamTextControl>(id).GetControl();
    control.BeginCapture();
    control.ResetToDefault();
    control.EndCapture();
  }
  EXPECT_EQ(setting.GetMin(), -60.0);
  EXPECT_EQ(setting.GetMax(), 12.0);

  parameter.SetUnit("");
  Open(false);
  // Min is still -60 from the reset above, and without a unit no blank follows the number.
  EXPECT_EQ(TextOf("min"), "-60.00");
  // Large range ends read with a multiplier letter.
  parameter.SetMax(20000.0);
  parameter.SetUnit("Hz");
  setting.SetMax(8000.0);
  Open(false);
  // 8000 is shown as 8.00 with the letter k, and the unit comes after it.
  EXPECT_EQ(TextOf("max"), "8.00k Hz");
}

TEST_F(ControlSetupDialog, TypedChannelAndNumberAreClampedToTheirRangeAndTheKind)
{
  Open(false);
  // The rows build on each other: each one states both values after its own edit, so a row that
  // types a channel also proves that the number stayed as it was, and the other way round.
  const struct
  {
    const char* field;
    const char* typed;
    int channel;
    int number;
  } steps[] = {
    {"channel", "20", 16, 0}, {"channel", "0", 0, 0}, {"channel", "abc", 0, 0},
    {"number", "200", 0, 127}, {"number", "-3", 0, 0},
  };
  for (const auto& step : steps)
  {
    Type(step.field, step.typed);
    EXPECT_EQ(setting.GetChannel(), step.channel) << step.typed;
    EXPECT_EQ(setting.GetNumber(), step.number) << step.typed;
  }
  // The upper limit of the number depends on the kind. Under the kind the setting starts with,
  // "200" became 127; under NRPN 9000 is accepted. The main loop does not run between the change
  // of kind and the typing, so the new limit has to apply to the very next edit.
  setting.SetType(IMIDICCSetting::kNRPN);
  Type("number", "9000");
  EXPECT_EQ(setting.GetNumber(), 9000);
  Testing::PumpMainLoop(80);
  EXPECT_EQ(FieldText("number"), "9000");
}

TEST_F(ControlSetupDialog, EveryGestureIsOneCapturePairAndOneChangeNotification)
{
  // The output side is opened because it has the automation check box as well as the MIDI one.
  Open(true);
  int changes = 0;
  struct CCount : Core::ICommand
  {
    int& n;
    explicit CCount(int& counter) : n(counter) {}
    void Execute() override { ++n; }
  } counter(changes);
  dialog->changeEvent.AddListener(counter);
  Control<GW::CGUISysParamCheckBox>("midiEnabled").Click();
  Control<GW::CGUISysParamCheckBox>("automationEnabled").Click();
  Control<GW::CGUISysParamDropDownList>("type").Choose(IMIDICCSetting::kNote);
  Type("channel", "3");
  EXPECT_TRUE(setting.IsMIDIEnabled());
  // The setting starts with automation on, so one click turns it off, while the same click on the
  // MIDI box turns that on.
  EXPECT_FALSE(setting.IsAutomationEnabled());
  EXPECT_EQ(setting.GetType(), IMIDICCSetting::kNote);
  EXPECT_EQ(setting.GetChannel(), 3);
  // Two clicks, one choice from a list and one typed field make four gestures.
  EXPECT_EQ(capture.begins, 4);
  EXPECT_EQ(capture.ends, 4);
  EXPECT_EQ(changes, 4);
  // The counter is local to this test, but the dialog lives on until the fixture is destroyed, so
  // the listener must be taken off before the counter goes.
  dialog->changeEvent.RemoveListener(&counter);
}

TEST_F(ControlSetupDialog, LearnFillsTheSettingFromEachMessageUntilSwitchedOff)
{
  // Starting from the 14-bit kind matters for the first message only: that kind is kept for a
  // controller and decides how its number is read.
  setting.SetType(IMIDICCSetting::kCC14Bit);
  Open(false);
  EXPECT_EQ(message.changed.listeners, 0) << "nothing listens before Learn is pressed";
  auto& learn = Control<GW::CGUISysParamCheckBox>("learn");
  learn.Click();
  ASSERT_TRUE(dialog->IsLearning());
  // Each message meets the kind the previous one left. Controller 40 under the 14-bit kind belongs
  // to the pair of 40 - 32 = 8. The note then changes the kind to velocity, so the last controller
  // is learnt as a plain CC with its own number 7.
  const struct
  {
    bool note;
    int channel, number;
    IMIDICCSetting::EEventTrigger type;
    int learntNumber;
  } messages[] = {
    {false, 5, 40, IMIDICCSetting::kCC14Bit, 8}, // a 14-bit pair's low half names its high controller
    {true, 2, 60, IMIDICCSetting::kVelocity, 60},
    {false, 16, 7, IMIDICCSetting::kCC, 7},
  };
  for (const auto& m : messages)
  {
    m.note ? message.SendNoteOn(m.channel, m.number) : message.SendCC(m.channel, m.number);
    EXPECT_EQ(setting.GetChannel(), m.channel);
    EXPECT_EQ(setting.GetType(), m.type);
    EXPECT_EQ(setting.GetNumber(), m.learntNumber);
  }
  Testing::PumpMainLoop(80);
  EXPECT_EQ(FieldText("channel"), "16");
  EXPECT_EQ(FieldText("number"), "7");
  EXPECT_EQ(ListText("type"), "CC");
  // The second click on the same toggle ends learning, and the message loses its listener at once.
  learn.Click();
  EXPECT_FALSE(dialog->IsLearning());
  EXPECT_EQ(message.changed.listeners, 0);
  // Sent after learning has ended, so the number must stay at the 7 learnt last.
  message.SendCC(1, 99);
  EXPECT_EQ(setting.GetNumber(), 7);
}

TEST_F(ControlSetupDialog, EscapeClosesStopsLearningAndReopeningShowsOneSetOfEverything)
{
  CGUIControlSetupDialog& shown = Open(true);
  // The count of the first opening, 18, is the measure for the later ones.
  const int lightWidgets = shown.GetLightWidgetCount();
  EXPECT_EQ(lightWidgets, 2 * 8 + 2) << "two labels in each of eight headers, and Min and Max";
  Control<GW::CGUISysParamCheckBox>("learn").Click();
  ASSERT_TRUE(shown.IsLearning());
  // Each pass closes the window, checks that nothing is left, and creates it again. In the first
  // pass learning is still on when Escape arrives; the later passes close a dialog that was not
  // touched.
  for (int opening = 0; opening < 3; ++opening)
  {
    shown.OnNativeKeyEvent(GUI::Testing::KeyDown(GUI::Keys::kKeyEsc));
    EXPECT_FALSE(shown.HasNativeWindow());
    EXPECT_FALSE(shown.IsLearning());
    EXPECT_EQ(message.changed.listeners, 0);
    EXPECT_EQ(shown.GetEditListenerCount(), 0);
    EXPECT_EQ(shown.GetLightWidgetCount(), 0);
    ASSERT_TRUE(shown.Create(static_cast<Testing::NG::INativeWindow*>(nullptr)));
    // Widgets kept from an earlier opening would raise this to 36 or more.
    EXPECT_EQ(shown.GetLightWidgetCount(), lightWidgets);
    EXPECT_EQ(shown.GetNativeControlCount(), 7);
    EXPECT_FALSE(Control<GW::CGUISysParamCheckBox>("learn").IsChecked());
  }
  // A second build while the window is up starts from nothing too.
  ASSERT_TRUE(shown.BuildContent());
  // The last pass of the loop left the window open, so this build replaced content that was in
  // place, and the count is still 18.
  EXPECT_EQ(shown.GetLightWidgetCount(), lightWidgets);
}

TEST_F(ControlSetupDialog, ChangesMadeElsewhereAppearWithinATimerTick)
{
  Open(false);
  // These calls go to the setting directly, so no control of the dialog takes part in the change;
  // the dialog has to pick it up itself.
  setting.SetNumber(42);
  setting.SetMIDIEnabled(true);
  Testing::PumpMainLoop(80);
  EXPECT_EQ(FieldText("number"), "42");
  EXPECT_TRUE(Control<GW::CGUISysParamCheckBox>("midiEnabled").IsChecked());
}

TEST_F(ControlSetupDialog, LookupsOfItsModelAnswerByKindAndReportTheWrongOne)
{
  // The model can be searched although the window was never created.
  CGUIControlSetupDialog unopened(setting, message, parameter, capture, false);
  CoreUtilities::CMemMessageLog log;
  unopened.SetMessageLog(&log);
  auto& objects = unopened.GetModel().GetObjects();
  EXPECT_NE(AppEngine::GetTypedObject<DataModel::ICaptureParam>(objects, "min", true), nullptr);
  // "min" exists but is a parameter, so asking for an action gives null and the first message.
  EXPECT_EQ(AppEngine::GetTypedObject<DataModel::Objects::IConstAction>(objects, "min", true), nullptr);
  // An input dialog has no automation switch, so this id is unknown to its model and gives the
  // second message. The successful lookup of "min" adds none, hence two in all.
  EXPECT_EQ(AppEngine::GetTypedObject<DataModel::ICaptureParam>(objects, "automationEnabled", true), nullptr);
  ASSERT_EQ(log.GetMessageCount(), 2);
  EXPECT_STREQ(log.GetMessageText(0), "min: Unknown action identifier (wrong object type).");
  EXPECT_STREQ(log.GetMessageText(1), "automationEnabled: Unknown identifier (object does not exist).");
}

} // namespace
} // namespace Korva::Audio::Plugin
