// The MIDI setup menu commands of a parameter and of an action, driven
// through a scripted host: the entries and their index mapping, learning
// once and continuously, the global-settings switch, the capture around
// every execution, and the dialogs they keep.
#include "SetupDialogTestSupport.h"
#include "../COffscreenSkinHost.h"
#include "Korva/GUI/Widgets/CPopupList.h"
#include "Support/CX11ServerTest.h"

#include "Korva/AppEngine/PluginEditor/ControlSetup/MIDISetupMenuCommands.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIActionTriggerSetting.h"
#include "Korva/Audio/Plugin/MIDI/CMIDICCSetting.h"
#include "Korva/Core/Values/TValue.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamCheckBox.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio::Plugin {
namespace {
using Testing::CScriptedSetupHost;
using Lines = std::vector<std::string>;

class CCounter : public Core::ICommand
{
public:
  void Execute() override { ++count; }
  int count = 0;
};

// Builds commands over a scripted host that records the menu it is shown and answers from a queue.
// The use-global value starts as true, so that a test can see when a command clears it.
class MIDIAutomSetupMenu : public ::testing::Test
{
protected:
  MIDIAutomSetupMenu()
  {
    parameter.SetName("Gain");
    useGlobal.SetValue(true);
  }

  // Covers the combinations of optional entries. The use-global value is passed each time, while
  // the settings listener is left at its default; tests that need other options build the command
  // themselves.
  std::unique_ptr<CMIDIAutomSetupMenuCommand> Make(bool output, bool automationItem, bool allControls)
  {
    CMIDIAutomSetupMenuCommand::SOptions options;
    options.useGlobal = &useGlobal;
    options.output = output;
    options.allControlsCommand = allControls ? &allControlsCommand : nullptr;
    options.automationItem = automationItem;
    return std::make_unique<CMIDIAutomSetupMenuCommand>(host, setting, message, parameter, capture, options);
  }
  void Choose(CMIDIAutomSetupMenuCommand& command, int index)
  {
    // The answer must be queued before Execute, which shows the menu and acts on the reply within
    // the call. Calling Execute with nothing queued acts as dismissing the menu.
    host.answers.push_back(index);
    command.Execute();
  }

  CScriptedSetupHost host;
  CInputMIDICCSetting setting;
  Testing::CTestMessage message;
  DataModel::Objects::CParamInfo parameter;
  Testing::CCountingCapture capture;
  Core::TValue<bool> useGlobal;
  CCounter allControlsCommand;
};

TEST_F(MIDIAutomSetupMenu, EntriesOfEachSideWithAndWithoutTheOptionalOnes)
{
  // These four come first on both sides and take indices 0 to 3, so the optional entries start at
  // index 4.
  const Lines learn = {"MIDI Learn Once", "MIDI Learn", "MIDI Unlearn", "---"};
  const struct
  {
    bool output, automation, allControls;
    Lines tail;
  } cases[] = {
    {false, true, true, {"[x] (-) Enable Automation", "Control Settings...", "All Controls Settings..."}},
    {true, true, true, {"Enable Automation Output", "Control Output Settings...", "All Controls Output Settings..."}},
    {false, false, false, {"Control Settings..."}},
    {true, false, true, {"Control Output Settings...", "All Controls Output Settings..."}},
  };
  for (const auto& c : cases)
  {
    // An input setting starts with automation on, an output one off.
    setting.SetAutomationEnabled(!c.output);
    const auto command = Make(c.output, c.automation, c.allControls);
    // No answer is queued, so the menu is only recorded and the setting stays as it is for the
    // comparison.
    command->Execute();
    Lines expected = learn;
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(host.LastMenu(), expected);
  }
  EXPECT_EQ(capture.begins, 4) << "a dismissed menu is still one gesture";
  EXPECT_EQ(capture.ends, 4);
}

TEST_F(MIDIAutomSetupMenu, MenuIndicesMapToTheSameChoicesWithAndWithoutTheAutomationEntry)
{
  using C = CMIDIAutomSetupMenuCommand;
  // The separator at index 3 and a dismissed menu, -1, both give no choice. From index 4 on the
  // automation entry matters: without it the dialog entry moves up, so index 4 means the control
  // settings instead of the automation switch, and index 5 all controls instead of one.
  const struct
  {
    int index;
    int withAutomation;
    int without;
  } cases[] = {
    {-1, -1, -1},
    {0, C::kLearnOnce, C::kLearnOnce},
    {1, C::kLearn, C::kLearn},
    {2, C::kUnlearn, C::kUnlearn},
    {3, -1, -1},
    {4, C::kToggleAutomation, C::kControlSettings},
    {5, C::kControlSettings, C::kAllControlsSettings},
    {6, C::kAllControlsSettings, 6},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(C::ChoiceOfMenuIndex(c.index, true), c.withAutomation) << c.index;
    EXPECT_EQ(C::ChoiceOfMenuIndex(c.index, false), c.without) << c.index;
  }
}

TEST_F(MIDIAutomSetupMenu, LearnOnceAndLearnStartStopAndReplaceEachOther)
{
  const auto command = Make(false, true, true);
  Choose(*command, 0);
  ASSERT_TRUE(command->IsLearningOnce());
  EXPECT_TRUE(setting.IsMIDIEnabled());
  EXPECT_FALSE(useGlobal.GetValue()) << "learning gives the preset its own settings";
  // Shown and dismissed, just to read the check mark; the learner keeps running.
  command->Execute();
  EXPECT_EQ(host.LastMenu()[0], "[x] MIDI Learn Once");
  // The same entry again stops learning.
  Choose(*command, 0);
  EXPECT_EQ(command->GetLearner(), nullptr);
  EXPECT_EQ(message.changed.listeners, 0);
  Choose(*command, 0);
  Choose(*command, 1);
  ASSERT_TRUE(command->IsLearningContinuously());
  // Two listeners here would mean that the first learner was still attached beside the new one.
  EXPECT_EQ(message.changed.listeners, 1) << "the once-learner was replaced";
  // Two messages are needed to tell the kinds of learning apart: a continuous learner ends on the
  // second, channel 4 and number 11.
  message.SendCC(3, 10);
  message.SendCC(4, 11);
  EXPECT_EQ(setting.GetChannel(), 4);
  EXPECT_EQ(setting.GetNumber(), 11);
  // A once-learner stops after its first message.
  Choose(*command, 0);
  message.SendNoteOn(2, 50);
  // The learner ended with the note, so channel 5 must not arrive and channel 2 stays.
  message.SendCC(5, 12);
  EXPECT_EQ(setting.GetChannel(), 2);
  EXPECT_EQ(setting.GetType(), IMIDICCSetting::kVelocity);
  EXPECT_FALSE(command->IsLearningOnce());
  // Unlearn also switches MIDI off for the setting, where choosing a learning entry a second time
  // only ends the learner.
  Choose(*command, 2);
  EXPECT_EQ(command->GetLearner(), nullptr);
  EXPECT_FALSE(setting.IsMIDIEnabled());
}

TEST_F(MIDIAutomSetupMenu, AutomationEntryTogglesOnlyWithTheEntryAndIndexFourOpensTheDialogWithout)
{
  // Automation starts off so that the toggle at index 4 has a visible effect.
  setting.SetAutomationEnabled(false);
  const auto withEntry = Make(true, true, false);
  Choose(*withEntry, 4);
  EXPECT_TRUE(setting.IsAutomationEnabled());
  EXPECT_FALSE(useGlobal.GetValue());
  // With the entry present, index 4 must only toggle. The dialog is made when index 5 is chosen.
  EXPECT_EQ(withEntry->GetDialog(), nullptr);
  Choose(*withEntry, 5);
  ASSERT_NE(withEntry->GetDialog(), nullptr);
  EXPECT_TRUE(withEntry->GetDialog()->IsOutput());

  const auto without = Make(false, false, true);
  Choose(*without, 4);
  ASSERT_NE(without->GetDialog(), nullptr);
  // Automation was switched on above by the other command. If index 4 had toggled here as well, it
  // would now be off.
  EXPECT_TRUE(setting.IsAutomationEnabled());
  Choose(*without, 5);
  EXPECT_EQ(allControlsCommand.count, 1);
}

TEST_F(MIDIAutomSetupMenu, TheDialogIsKeptAndComesBackAtTheMouseAndItsFirstEditClearsUseGlobal)
{
  const auto command = Make(false, true, false);
  host.mouse = {120, 80};
  // With the automation entry in the menu, index 5 is "Control Settings...".
  Choose(*command, 5);
  CGUIControlSetupDialog* dialog = command->GetDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->HasNativeWindow());
  EXPECT_EQ(dialog->GetPosition(), Core::C2DPoint(120, 80));
  EXPECT_EQ(std::string(dialog->GetTitle()), "\"Gain\" - MIDI & Automation Input Settings");
  // The dialog is still open here. Choosing the entry again moves it to the new mouse position but
  // creates no second window.
  host.mouse = {400, 300};
  Choose(*command, 5);
  EXPECT_EQ(command->GetDialog(), dialog);
  EXPECT_EQ(host.windowsCreated, 1) << "an open dialog is only brought forward";
  EXPECT_EQ(dialog->GetPosition(), Core::C2DPoint(400, 300));

  // Taken after both menu gestures, so that only the captures caused by the click are counted.
  const int begins = capture.begins;
  // Opening the dialog alone leaves the preset on the global settings; only an edit changes that.
  EXPECT_TRUE(useGlobal.GetValue());
  dynamic_cast<DataModel::GUIWidgets::CGUISysParamCheckBox*>(dialog->GetControl("midiEnabled"))->Click();
  EXPECT_FALSE(useGlobal.GetValue());
  EXPECT_EQ(capture.begins, begins + 2) << "the click and the switch to the preset's own settings";
  EXPECT_EQ(capture.ends, capture.begins);

  dialog->Close();
  // Closing removed the window but not the dialog object: the pointer from the first opening is
  // used again, now with a second window.
  Choose(*command, 5);
  EXPECT_EQ(host.windowsCreated, 2);
  EXPECT_TRUE(dialog->HasNativeWindow());
}

// The transport controls of the standalone application have no use-global
// value: learning leaves the preset's choice alone. The settings listener
// leaves the events it was registered on with the command.
TEST_F(MIDIAutomSetupMenu, LearningSetsUseGlobalOnlyWhenGivenAndTheListenerGoesWithTheCommand)
{
  for (const bool withUseGlobal : {false, true})
  {
    useGlobal.SetValue(true);
    CCounter listener;
    // The test registers the listener itself, and the command takes it off when it is destroyed at
    // the end of the inner block. The listener is local to this pass while the setting and the
    // use-global value live on, so a registration left behind would point to a dead object.
    setting.GetChangedEvent().AddListener(listener);
    if (withUseGlobal)
      useGlobal.GetValueChangedEvent().AddListener(listener);
    {
      CMIDIAutomSetupMenuCommand::SOptions options;
      options.useGlobal = withUseGlobal ? &useGlobal : nullptr;
      options.settingsListener = &listener;
      options.automationItem = false;
      CMIDIAutomSetupMenuCommand command(host, setting, message, parameter, capture, options);
      Choose(command, 1);
      // Without the option the value stays true although learning has started.
      EXPECT_EQ(useGlobal.GetValue(), !withUseGlobal);
      EXPECT_EQ(listener.count, withUseGlobal ? 2 : 1) << "MIDI enabled, and useGlobal cleared";
      Choose(command, 2);
    }
    // Read after the command is gone, so it includes what Unlearn reported.
    const int count = listener.count;
    // Both values are set to something different from what they were, so a listener still
    // registered would be called and raise the count.
    setting.SetNumber(setting.GetNumber() + 1);
    useGlobal.SetValue(!useGlobal.GetValue());
    EXPECT_EQ(listener.count, count) << withUseGlobal;
  }
}

// The editor builds its commands over its skin host: the menu goes through
// the host's pop-up (entries as actions, chosen by title here) and the
// dialog opens as a window of its own while the skin has no view.
TEST_F(MIDIAutomSetupMenu, OverTheEditorsSkinHostTheChosenEntryRuns)
{
  Korva::Testing::COffscreenSkinHost skin;
  const std::unique_ptr<IMIDISetupHost> editorHost = CreateEditorMIDISetupHost(skin);
  CMIDIAutomSetupMenuCommand::SOptions options;
  // Only the side is set: the automation entry is there by default, and without a command for all
  // controls that entry is missing from the menu.
  options.output = true;
  CMIDIAutomSetupMenuCommand command(*editorHost, setting, message, parameter, capture, options);
  skin.menuChoice = "MIDI Learn";
  command.Execute();
  ASSERT_NE(skin.shownMenu, nullptr);
  // The recorded menu shows the state from before the choice, so "MIDI Learn" has no check mark
  // although it has just been started. Automation is checked because this setting starts with it
  // on.
  EXPECT_EQ(skin.shownMenu->Lines(), (Lines{"MIDI Learn Once", "MIDI Learn", "MIDI Unlearn", "---",
                                            "[x] Enable Automation Output", "Control Output Settings..."}));
  EXPECT_TRUE(command.IsLearningContinuously());
  skin.menuChoice = "Control Output Settings...";
  command.Execute();
  ASSERT_NE(command.GetDialog(), nullptr);
  EXPECT_TRUE(command.GetDialog()->HasNativeWindow());
  // With no title to choose, the menu counts as dismissed. The learner from the first choice must
  // survive both this and the opening of the dialog.
  skin.menuChoice.clear();
  command.Execute();
  EXPECT_TRUE(command.IsLearningContinuously()) << "a dismissed menu changes nothing";
}

// Over a skin widget: the toolkit's pop-up menu opens at the mouse and is
// answered with the keys; the dialog becomes a window of the widget's.
TEST_F(MIDIAutomSetupMenu, OverAWidgetThePopUpMenuAnswersAndTheDialogFollowsItsWindow)
{
  namespace NG = Platform::NativeGUI;
  Korva::Testing::CPlainTestWindow window;
  Korva::Testing::CPlainTestWidget skin;
  window.SetSize(Core::C2DSize(300, 200));
  ASSERT_TRUE(window.Create(static_cast<NG::INativeWindow*>(nullptr)));
  skin.SetSize(Core::C2DSize(300, 200));
  // The skin is a child of the window, so the window is created first; it is also declared first
  // and therefore destroyed last.
  ASSERT_TRUE(skin.Create(static_cast<GUI::IWindow&>(window)));
  CMIDIAutomSetupMenuCommand::SOptions options;
  CMIDIAutomSetupMenuCommand command(skin, setting, message, parameter, capture, options);
  // Queues the key presses that answer the next menu. They must be posted before Execute, because
  // the command acts on the answer before that call returns, and by the time they run the list has
  // to be open.
  const auto answerWithKeys = [](int downs) {
    GUI::Testing::Offscreen().Post([downs] {
      NG::INativeWindow* list = GUI::Widgets::CPopupList::GetOpenWindow();
      ASSERT_NE(list, nullptr);
      auto& items = *static_cast<NG::COffscreenView*>(
        static_cast<NG::COffscreenView&>(list->GetContentView()).GetSubview(0));
      for (int down = 0; down < downs; ++down)
        items.DispatchKey(GUI::Testing::KeyDown(GUI::Keys::kKeyArrowDown));
      items.DispatchKey(GUI::Testing::KeyDown(GUI::Keys::kKeyEnter, "\r"));
    });
  };
  // The first entry is current when the list opens, so one step down reaches "MIDI Learn".
  answerWithKeys(1);
  command.Execute();
  EXPECT_TRUE(command.IsLearningContinuously());
  // Learn, Unlearn, then past the separator and the greyed automation
  // entry of an input to "Control Settings...".
  answerWithKeys(3);
  command.Execute();
  ASSERT_NE(command.GetDialog(), nullptr);
  ASSERT_TRUE(command.GetDialog()->HasNativeWindow());
  // The dialog belongs to the window around the skin, which is why closing that window below
  // closes the dialog too.
  EXPECT_EQ(command.GetDialog()->GetParentWindow(), window.GetNativeWindow());
  window.Close();
  EXPECT_FALSE(command.GetDialog()->HasNativeWindow()) << "it closes with the skin's window";
}

class MIDITriggerSetup : public ::testing::Test
{
protected:
  CScriptedSetupHost host;
  CMIDIActionTriggerSetting setting;
  Testing::CTestMessage message;
  Testing::CCountingCapture capture;
};

TEST_F(MIDITriggerSetup, MenuLearnsTriggersAndOpensTheTriggerDialogAtIndexFour)
{
  CMIDITriggerSetupMenuCommand command(host, setting, message, "Next Preset", capture, nullptr);
  command.Execute();
  EXPECT_EQ(host.LastMenu(), (Lines{"MIDI Learn Once", "MIDI Learn", "MIDI Unlearn", "---", "Control Settings..."}));
  // One answer serves one Execute. The call after the note finds the queue empty again and only
  // shows the menu with its check mark.
  host.answers = {1};
  command.Execute();
  message.SendNoteOn(3, 48);
  EXPECT_TRUE(setting.IsMIDIEnabled());
  EXPECT_EQ(setting.GetType(), IMIDIActionTriggerSetting::kNoteOn);
  EXPECT_EQ(setting.GetNumber(), 48);
  command.Execute();
  EXPECT_EQ(host.LastMenu()[1], "[x] MIDI Learn");
  // Taken in order by the next two calls: 2 unlearns, then 4 opens the dialog. A trigger has no
  // automation entry, so its settings follow directly after the separator.
  host.answers = {2, 4};
  command.Execute();
  EXPECT_EQ(command.GetLearner(), nullptr);
  EXPECT_FALSE(setting.IsMIDIEnabled());
  command.Execute();
  ASSERT_NE(command.GetDialog(), nullptr);
  EXPECT_EQ(std::string(command.GetDialog()->GetTitle()), "\"Next Preset\" - MIDI Control Settings");
  // Execute ran five times, two of them with the menu dismissed; the note learnt in between adds
  // no capture.
  EXPECT_EQ(capture.begins, 5);
  EXPECT_EQ(capture.ends, 5);
}

TEST_F(MIDITriggerSetup, DialogCommandOpensCentredOnTheScreenAndKeepsItsDialog)
{
  CCounter listener;
  setting.GetChangedEvent().AddListener(listener);
  {
    CMIDITriggerSetupDialogCommand command(host, setting, message, "Previous Bank", capture, &listener);
    command.Execute();
    CGUIActionTriggerSetupDialog* dialog = command.GetDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->HasNativeWindow());
    const Platform::NativeGUI::SRect screen = GUI::Testing::Offscreen().GetPrimaryScreenFrame();
    const Core::C2DPoint position = dialog->GetPosition();
    const Core::C2DSize size = dialog->GetSize();
    // Compares the centre of the dialog with that of the screen. The tolerance of 1 allows for
    // rounding when sizes are odd.
    EXPECT_NEAR(position.x + size.width / 2, screen.width / 2, 1);
    EXPECT_NEAR(position.y + size.height / 2, screen.height / 2, 1);
    // A second run while the dialog is open uses the same object and the same window.
    command.Execute();
    EXPECT_EQ(command.GetDialog(), dialog);
    EXPECT_EQ(host.windowsCreated, 1);
  }
  // The command has gone and took the listener off the setting, so this change goes unnoticed. The
  // count of 0 also shows that opening the dialog changed nothing in the setting.
  setting.SetNumber(3);
  EXPECT_EQ(listener.count, 0);
}

} // namespace
} // namespace Korva::Audio::Plugin
