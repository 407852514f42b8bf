// The plug-in settings dialog and its pages on the off-screen back end:
// paging of many parameters, the tabs and their remembered selection, the
// ways of closing, the use-global switches, the "All Parameters" row, learn
// from a MIDI message, and what a closed dialog leaves behind; pictures of
// the pages are saved under the build folder.
#include "Korva/AppEngine/PluginEditor/Settings/CPluginSettingsDialog.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamCheckBox.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamDropDownList.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamTextEditBox.h"
#include "Korva/DataModel/GUIWidgets/Text/CGUIParamTextControl.h"
#include "Korva/GUI/InputEvents.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Platform/NativeGUI/Offscreen/COffscreenGUI.h"
#include "Platform/NativeGUI/Offscreen/COffscreenView.h"
#include "Platform/NativeGUI/Offscreen/COffscreenWindow.h"
#include "SettingsFixture.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Korva::Audio::Plugin {
namespace {
namespace NG = Platform::NativeGUI;
using Testing::SSettingsPlugin;

// A page keeps to the parameters it is given: a first row below 0 counts
// as 0, -1 runs to the last one, a page past the end is empty.
TEST(CMIDICCSettingsPaneTest, ThePageIsClampedToTheParameters)
{
  SSettingsPlugin plugin(10, 0);
  // With 10 parameters, {8, 5} asks for rows 8 to 12 but only 8 and 9 exist, giving a count of 2.
  // {12, -1} starts past the end, so the first row becomes 10 and the count 0.
  const struct
  {
    int first, count, clampedFirst, clampedCount;
  } cases[] = {{-5, -1, 0, 10}, {3, 4, 3, 4}, {8, 5, 8, 2}, {12, -1, 10, 0}, {2, -1, 2, 8}, {0, 0, 0, 0}};
  for (const auto& c : cases)
  {
    CMIDICCSettingsPane pane(plugin.lastMessage, plugin.inputView, plugin.inputSettings, nullptr, c.first, c.count);
    EXPECT_EQ(pane.GetFirstRow(), c.clampedFirst) << c.first << "," << c.count;
    EXPECT_EQ(pane.GetRowCount(), c.clampedCount) << c.first << "," << c.count;
  }
}

// Builds a three-byte channel message. The upper four bits of the status are the kind and the
// lower four the channel counted from 0, so 0x92 is a note-on for channel 3. The default third
// byte is not 0 because MIDI reads a note-on with velocity 0 as a note-off.
MIDI::CMIDIEvent Message(uint8_t status, uint8_t data1, uint8_t data2 = 64)
{
  MIDI::CMIDIEvent event;
  // The size comes first, as the three bytes written below need room.
  event.SetSize(3);
  event.GetWritableData()[0] = status;
  event.GetWritableData()[1] = data1;
  event.GetWritableData()[2] = data2;
  return event;
}

// Needs an open dialog, since the picture is drawn from the native window's content view. The cast
// holds only on the off-screen back end. The image is for looking at; nothing compares it.
void SavePicture(CPluginSettingsDialog& dialog, const std::string& name)
{
  auto& content = static_cast<NG::COffscreenView&>(dialog.GetNativeWindow()->GetContentView());
  cairo_surface_t* picture = content.Render(1.0);
  cairo_surface_write_to_png(picture, (std::string(KORVA_TEST_BINARY_DIR) + "/" + name + ".png").c_str());
  // The rendered surface is released here, once the file is written.
  cairo_surface_destroy(picture);
}

// Decides which optional values the dialog is given: the refresh rate in global mode, the three
// use-global switches in preset mode.
enum class EMode
{
  kGlobal,
  kPreset
};

// The dialog as the editor makes it in each mode.
struct SDialog
{
  // A null pointer stands for an option the mode lacks, and the dialog then leaves out the
  // matching row or box. The dialog works on the plugin's own objects, so the plugin is declared
  // before this struct and outlives it.
  SDialog(SSettingsPlugin& plugin, EMode mode, bool skinSelection = true)
      : dialog(plugin.lastMessage, plugin.skinPath, plugin.inputView, plugin.inputSettings, plugin.outputView,
               plugin.outputSettings, mode == EMode::kGlobal ? &plugin.refreshRate : nullptr,
               mode == EMode::kPreset ? &plugin.useGlobalSkin : nullptr,
               mode == EMode::kPreset ? &plugin.useGlobalInputs : nullptr,
               mode == EMode::kPreset ? &plugin.useGlobalOutputs : nullptr, &plugin.sendMIDI)
  {
    // Set before Open, because it helps decide whether the "General" tab is made at all.
    dialog.SetSkinSelectionEnabled(skinSelection);
  }
  CPluginSettingsDialog dialog;
};

// Rows are shared out evenly and the last page takes the remainder: 45 inputs give 22 and 23, 200
// give 66, 66 and 68, and 492 outputs give six pages of 70 and one of 72. One input more than 43
// is enough for a second page.
TEST(CPluginSettingsDialogTest, PagesOfPluginsOfManySizes)
{
  struct SCase
  {
    int inputs;
    int outputs;
    std::vector<std::string> tabs;
    // Input pages first, then output pages, in the order the loops below collect them.
    std::vector<int> rows;
    // The cases without outputs expect 745, those with outputs 765.
    int width;
  };
  const SCase cases[] = {
    {11, 0, {"General", "Control Input"}, {11}, 745},
    {44, 0, {"General", "Control Input", "In (2/2)"}, {22, 22}, 745},
    {45, 0, {"General", "Control Input", "In (2/2)"}, {22, 23}, 745},
    {200,
     300,
     {"General", "Control Input", "In (2/3)", "In (3/3)", "Control Output", "Out (2/5)", "Out (3/5)", "Out (4/5)",
      "Out (5/5)"},
     {66, 66, 68, 60, 60, 60, 60, 60},
     765},
    {43, 492, {"General", "Control Input", "Control Output", "Out (2/7)", "Out (3/7)", "Out (4/7)", "Out (5/7)",
               "Out (6/7)", "Out (7/7)"}, {43, 70, 70, 70, 70, 70, 70, 72}, 765},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.inputs) + "+" + std::to_string(c.outputs));
    SSettingsPlugin plugin(c.inputs, c.outputs);
    SDialog made(plugin, EMode::kGlobal);
    ASSERT_TRUE(made.dialog.Open(nullptr, "Global Settings"));
    EXPECT_EQ(made.dialog.GetTabLabels(), c.tabs);
    EXPECT_EQ(made.dialog.GetNativeWindow()->GetContentView().GetFrame().width, c.width);
    // One picture of the "General" page is enough, so only the first case saves it.
    if (c.inputs == 11)
      SavePicture(made.dialog, "PluginSettingsDialog-General");
    std::vector<int> rows;
    for (int page = 0; page < made.dialog.GetInputPageCount(); ++page)
    {
      // In global mode "General" is tab 0, so input page n sits on tab 1 + n. The output pages
      // below are counted without being selected, which shows that their rows exist before the tab
      // is first shown.
      made.dialog.GetTabs().SelectTab(1 + page);
      rows.push_back(made.dialog.GetInputPage(page).GetShownRowCount());
    }
    for (int page = 0; page < made.dialog.GetOutputPageCount(); ++page)
      rows.push_back(made.dialog.GetOutputPage(page).GetShownRowCount());
    EXPECT_EQ(rows, c.rows);
    made.dialog.Close();
  }
}

// Output pages have the automation column, the 1-16 channel range and the
// curves from slow to fast; input pages the "Send MIDI" row.
TEST(CPluginSettingsDialogTest, InputAndOutputPagesDifferInTheirColumns)
{
  SSettingsPlugin plugin(3, 2);
  // Index 0 is set on both sides because the two curve lists start at opposite ends: "Fast 5" for
  // inputs, "Slow 5" for outputs.
  plugin.inputSettings.GetAt(0)->SetCurve(0);
  plugin.outputSettings.GetAt(0)->SetCurve(0);
  SDialog made(plugin, EMode::kGlobal);
  ASSERT_TRUE(made.dialog.Open(nullptr, "Global Settings"));
  CMIDICCSettingsPane& input = made.dialog.GetInputPage(0);
  CMIDICCSettingsPane& output = made.dialog.GetOutputPage(0);
  EXPECT_EQ(input.GetHeaderTexts(), (std::vector<std::string>{"Parameter Name", "Enable", "MIDI", "MIDI Control",
                                                               "Type", "Channel", "(0-16)", "MIDI", "Ctrl #",
                                                               "Control", "Response", "Control", "Min", "Control",
                                                               "Max"}));
  // The automation column puts two more texts, "Enable" and "Autom.", ahead of the MIDI column, so
  // the channel range moves from index 6 on an input page to index 8 here.
  EXPECT_EQ(output.GetHeaderTexts()[1], "Enable");
  EXPECT_EQ(output.GetHeaderTexts()[2], "Autom.");
  EXPECT_EQ(output.GetHeaderTexts()[8], "(1-16)");
  // Optional widgets are null when the page lacks them, so code that handles both kinds of page
  // has to check before use.
  EXPECT_NE(input.GetSendMIDIBox(), nullptr);
  EXPECT_EQ(output.GetSendMIDIBox(), nullptr);
  EXPECT_EQ(input.GetRow(0).automation, nullptr);
  EXPECT_NE(output.GetRow(0).automation, nullptr);
  EXPECT_EQ(input.GetRow(0).curve->GetSelectedIndex(), 0);
  EXPECT_EQ(input.GetRow(0).curve->GetItemText(0), "Fast 5");
  EXPECT_EQ(output.GetRow(0).curve->GetItemText(0), "Slow 5");
  EXPECT_EQ(input.GetRow(1).curve->GetItemText(6), "Linear");
  EXPECT_EQ(input.GetRow(0).min->GetViewer().GetValue(), std::string("0.00 dB"));
  EXPECT_EQ(input.GetRow(0).max->GetViewer().GetValue(), std::string("0.00 dB"));
  // The tab is selected first so that the picture shows that page.
  made.dialog.GetTabs().SelectTab(1);
  SavePicture(made.dialog, "PluginSettingsDialog-ControlInput");
  made.dialog.GetTabs().SelectTab(2);
  SavePicture(made.dialog, "PluginSettingsDialog-ControlOutput");
}

// Opening pushes nothing into the records; choosing in the "All
// Parameters" row sets every row of that page, and only that page.
TEST(CPluginSettingsDialogTest, AllParametersRowSetsItsPageOnlyAndOpeningChangesNothing)
{
  // 44 inputs fill two pages of 22, the smallest number here that leaves a second page to stay
  // untouched.
  SSettingsPlugin plugin(44, 0);
  for (int i = 0; i < 44; ++i)
  {
    // Known values go into the records before the dialog exists. A widget that wrote its own
    // starting value while opening would overwrite one of them and fail the checks after Open.
    plugin.inputSettings.GetAt(i)->SetType(IMIDICCSetting::kNote);
    plugin.inputSettings.GetAt(i)->SetChannel(3);
    plugin.inputSettings.GetAt(i)->SetMIDIEnabled(true);
    plugin.inputSettings.GetAt(i)->SetCurve(2);
  }
  SDialog made(plugin, EMode::kGlobal);
  ASSERT_TRUE(made.dialog.Open(nullptr, "Global Settings"));
  for (int i = 0; i < 44; ++i)
  {
    EXPECT_EQ(plugin.inputSettings.GetAt(i)->GetType(), IMIDICCSetting::kNote) << i;
    EXPECT_EQ(plugin.inputSettings.GetAt(i)->GetChannel(), 3) << i;
    EXPECT_TRUE(plugin.inputSettings.GetAt(i)->IsMIDIEnabled()) << i;
    EXPECT_EQ(plugin.inputSettings.GetAt(i)->GetCurve(), 2) << i;
  }
  CMIDICCSettingsPane& first = made.dialog.GetInputPage(0);
  // List positions run from 0 to 1 in steps of 1/8, so 2.0 / 8.0 picks index 2, which is kNRPN.
  first.GetAllParametersRow().type->GetControl().SetPosition(2.0 / 8.0);
  // Records 0 to 21 belong to the first page and change; 22 to 43 keep kNote.
  for (int i = 0; i < 44; ++i)
    EXPECT_EQ(plugin.inputSettings.GetAt(i)->GetType(), i < 22 ? IMIDICCSetting::kNRPN : IMIDICCSetting::kNote) << i;
  EXPECT_EQ(first.GetRow(5).type->GetSelectedIndex(), 2) << "the rows follow their records";
}

// Both switches are on before the dialog is made, so the disabled state has to be right at opening
// and not only after a click.
TEST(CPluginSettingsDialogTest, UseGlobalDisablesThePageAndTheSkinRowsButNotItsOwnBox)
{
  SSettingsPlugin plugin(2, 1);
  plugin.useGlobalInputs.SetValue(true);
  plugin.useGlobalSkin.SetValue(true);
  SDialog made(plugin, EMode::kPreset);
  ASSERT_TRUE(made.dialog.Open(nullptr, "Current Preset Settings"));
  CMIDICCSettingsPane& input = made.dialog.GetInputPage(0);
  CMIDICCSettingsPane& output = made.dialog.GetOutputPage(0);
  const auto& row = input.GetRow(1);
  // The widgets have different types; the explicit list of base pointers lets one loop check them
  // all.
  for (GUI::CWidget* widget : std::initializer_list<GUI::CWidget*>{
         row.name, row.midiEnabled, row.type, row.channel, row.number, row.learn, row.curve,
         input.GetAllParametersRow().type, input.GetAllParametersRow().name, input.GetSendMIDIBox()})
    EXPECT_FALSE(widget->IsEnabled());
  EXPECT_FALSE(row.min->IsEnabled());
  EXPECT_FALSE(row.max->IsEnabled());
  // The box has to stay usable, or the user could not switch the global settings off again.
  EXPECT_TRUE(input.GetUseGlobalBox()->IsEnabled());
  EXPECT_TRUE(output.GetRow(0).type->IsEnabled()) << "the outputs have their own switch";
  CGeneralSettingsPane& general = made.dialog.GetGeneralPane();
  EXPECT_FALSE(general.GetPathBox().IsEnabled());
  EXPECT_FALSE(general.GetBrowseButton().IsEnabled());
  EXPECT_TRUE(general.GetUseGlobalSkinBox()->IsEnabled());

  // The click turns the value from true to false, and the rows must become usable at once, without
  // reopening the dialog.
  input.GetUseGlobalBox()->Click();
  EXPECT_FALSE(plugin.useGlobalInputs.GetValue());
  EXPECT_TRUE(row.type->IsEnabled());
  EXPECT_TRUE(row.min->IsEnabled());
  general.GetUseGlobalSkinBox()->Click();
  EXPECT_TRUE(general.GetPathBox().IsEnabled());
  EXPECT_TRUE(general.GetBrowseButton().IsEnabled());
}

TEST(CPluginSettingsDialogTest, GlobalModeHasNoUseGlobalRowsAndEverythingEnabled)
{
  SSettingsPlugin plugin(2, 0);
  SDialog made(plugin, EMode::kGlobal);
  ASSERT_TRUE(made.dialog.Open(nullptr, "Global Settings"));
  // Global mode passes null for the use-global switches, so the box is not made at all, rather
  // than made and disabled.
  EXPECT_EQ(made.dialog.GetInputPage(0).GetUseGlobalBox(), nullptr);
  EXPECT_TRUE(made.dialog.GetInputPage(0).GetRow(0).type->IsEnabled());
  EXPECT_EQ(made.dialog.GetGeneralPane().GetShownRows(),
            (std::vector<std::string>{"Skin file path:", "Output data refresh rate:"}));
  EXPECT_TRUE(made.dialog.GetGeneralPane().GetPathBox().IsEnabled());
  EXPECT_STREQ(made.dialog.GetGeneralPane().GetRefreshRateBox()->GetTextControl().GetValue(), "20");
}

// Without skin selection the preset mode has nothing for "General": the
// tab is left out, and the initial tab 1 is then the first input page.
TEST(CPluginSettingsDialogTest, GeneralTabOnlyWhenItShowsSomething)
{
  // Both dialogs share this plugin; the inner scope ends the first before the second is made.
  SSettingsPlugin plugin(2, 2);
  {
    // Without skin selection the refresh rate row is still there in global mode, and that alone
    // keeps the tab.
    SDialog made(plugin, EMode::kGlobal, false);
    ASSERT_TRUE(made.dialog.Open(nullptr, "Global Settings"));
    EXPECT_EQ(made.dialog.GetTabLabels().front(), "General");
    EXPECT_EQ(made.dialog.GetGeneralPane().GetShownRows(), (std::vector<std::string>{"Output data refresh rate:"}));
  }
  SDialog made(plugin, EMode::kPreset, false);
  made.dialog.SelectInitialTab(1);
  ASSERT_TRUE(made.dialog.Open(nullptr, "Current Preset Settings"));
  EXPECT_EQ(made.dialog.GetTabLabels(), (std::vector<std::string>{"Control Input", "Control Output"}));
  EXPECT_EQ(made.dialog.GetTabs().GetSelectedTab(), 0);
}

// Each opening is a new dialog; its state record brings back the tab.
TEST(CPluginSettingsDialogTest, OkCancelEscapeAndCloseBoxAndTheTabComesBack)
{
  struct SCase
  {
    const char* how;
    // Performs one way of closing on the open dialog; accepted is what Run must then return. Only
    // "Ok" counts as accepted.
    std::function<void(CPluginSettingsDialog&)> close;
    bool accepted;
  };
  const SCase cases[] = {
    {"Ok", [](CPluginSettingsDialog& d) { d.GetOkButton().Click(); }, true},
    {"Cancel", [](CPluginSettingsDialog& d) { d.GetCancelButton().Click(); }, false},
    {"Escape",
     [](CPluginSettingsDialog& d) {
       // Sent through the native window as a key press, so the dialog's own key handling is what
       // closes it.
       NG::SKeyEvent escape;
       escape.kind = NG::EKeyEventKind::kKeyDown;
       escape.keyCode = GUI::Keys::kKeyEsc;
       static_cast<NG::COffscreenWindow*>(d.GetNativeWindow())->DispatchKey(escape);
     },
     false},
    {"close box", [](CPluginSettingsDialog& d) { static_cast<NG::COffscreenWindow*>(d.GetNativeWindow())->PressCloseBox(); },
     false},
  };
  // The sizes have to give at least four tabs, because the loop selects tabs 2 and 3.
  SSettingsPlugin plugin(50, 3);
  Serialization::CMemDataObject state;
  // -1 means that no state has been saved yet. It makes the first round expect DeSerializeFrom to
  // fail and tab 0 to be selected.
  int tab = -1;
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.how);
    SDialog made(plugin, EMode::kGlobal);
    EXPECT_EQ(made.dialog.DeSerializeFrom(state), tab >= 0) << "the first opening has no state";
    ASSERT_TRUE(made.dialog.Open(nullptr, "Global Settings"));
    EXPECT_EQ(made.dialog.GetTabs().GetSelectedTab(), tab >= 0 ? tab : 0);
    // Goes 2, 3, 2, 3 over the four rounds. The tab restored at opening is always different from
    // the one saved at the end, so a state that was not rewritten would be noticed.
    tab = tab == 2 ? 3 : 2;
    made.dialog.GetTabs().SelectTab(tab);
    // Put back to 0 in each round, so the 77 found at the end comes from this round's edit.
    plugin.inputSettings.GetAt(0)->SetNumber(0);
    // Run does not return until the dialog is closed, so the edit and the closing are posted
    // beforehand and carried out while it runs. The references captured stay valid because Run
    // returns within the same round.
    NG::COffscreenGUI::GetInstance().Post([&] {
      made.dialog.GetInputPage(0).GetRow(0).number->GetTextControl().SetValue("77");
      c.close(made.dialog);
    });
    EXPECT_EQ(made.dialog.Run(), c.accepted);
    EXPECT_FALSE(made.dialog.HasNativeWindow());
    EXPECT_EQ(made.dialog.GetInputPage(0).GetLearnerCount(), 0) << "closing removes the learners";
    // Emptied first, so the tab read back can only come from this save. Saving has to work after
    // the window is gone.
    state.Clear();
    EXPECT_TRUE(made.dialog.SerializeTo(state));
    int saved = -1;
    EXPECT_TRUE(state.ReadInt("tab", saved));
    EXPECT_EQ(saved, tab);
    // This holds for Cancel, Escape and the close box as well: the dialog does not take the edit
    // back. The handed-in settings are a working copy, and the result of Run is what tells the
    // caller whether to keep it.
    EXPECT_EQ(plugin.inputSettings.GetAt(0)->GetNumber(), 77) << "the edit reaches the handed-in copy at once";
  }
}

// A learn from a note-on and from a control change writes the row's record
// and its widgets follow; the toggle stays on until switched off.
TEST(CPluginSettingsDialogTest, LearnWritesTheRowsRecordUntilSwitchedOff)
{
  SSettingsPlugin plugin(3, 0);
  SDialog made(plugin, EMode::kGlobal);
  ASSERT_TRUE(made.dialog.Open(nullptr, "Global Settings"));
  CMIDICCSettingsPane& page = made.dialog.GetInputPage(0);
  const auto& row = page.GetRow(1);
  row.learn->Click();
  EXPECT_TRUE(row.learn->IsChecked());
  // A note-on: status 0x92 has channel bits 2, shown as channel 3, and note 60 becomes the number.
  // The learned type is kVelocity.
  plugin.lastMessage.SetEvent(Message(0x92, 60));
  IMIDICCSetting& setting = *plugin.inputSettings.GetAt(1);
  EXPECT_EQ(setting.GetType(), IMIDICCSetting::kVelocity);
  EXPECT_EQ(setting.GetChannel(), 3);
  EXPECT_EQ(setting.GetNumber(), 60);
  EXPECT_EQ(row.type->GetSelectedIndex(), IMIDICCSetting::kVelocity);
  EXPECT_STREQ(row.channel->GetTextControl().GetValue(), "3");
  // The toggle is still on, so a second message overwrites the first: 0xB4 is a control change
  // with channel bits 4, giving channel 5 and controller 21.
  plugin.lastMessage.SetEvent(Message(0xB4, 21));
  EXPECT_EQ(setting.GetType(), IMIDICCSetting::kCC);
  EXPECT_EQ(setting.GetChannel(), 5);
  EXPECT_STREQ(row.number->GetTextControl().GetValue(), "21");
  EXPECT_TRUE(row.learn->IsChecked());
  row.learn->Click();
  // Learning is off now, so controller 99 must not replace the 21 learned before.
  plugin.lastMessage.SetEvent(Message(0xB0, 99));
  EXPECT_EQ(setting.GetNumber(), 21);
  EXPECT_EQ(plugin.inputSettings.GetAt(0)->GetNumber(), 0) << "other rows learn nothing";
}

// Every column writes its property of the row's record, and shows the
// record's value when the record changes elsewhere.
TEST(CPluginSettingsDialogTest, EveryColumnEditsItsRecordBothWays)
{
  SSettingsPlugin plugin(1, 1);
  SDialog made(plugin, EMode::kGlobal);
  ASSERT_TRUE(made.dialog.Open(nullptr, "Global Settings"));
  const auto& in = made.dialog.GetInputPage(0).GetRow(0);
  const auto& out = made.dialog.GetOutputPage(0).GetRow(0);
  IMIDICCSetting& input = *plugin.inputSettings.GetAt(0);
  IMIDICCSetting& output = *plugin.outputSettings.GetAt(0);

  // From here to the reset, changes go from widget to record; afterwards they go from record to
  // widget.
  in.midiEnabled->Click();
  EXPECT_TRUE(input.IsMIDIEnabled());
  out.automation->Click();
  // Compared with the box rather than with true, so the check holds whichever state the automation
  // flag starts in.
  EXPECT_EQ(output.IsAutomationEnabled(), out.automation->IsChecked());
  // Index 3 in the same steps of 1/8 as the "All Parameters" row, which is kVelocity.
  in.type->GetControl().SetPosition(3.0 / 8.0);
  EXPECT_EQ(input.GetType(), IMIDICCSetting::kVelocity);
  in.channel->GetTextControl().SetValue("16");
  EXPECT_EQ(input.GetChannel(), 16);
  // Input channels run from 0 to 16, so 99 is cut to 16 instead of being refused.
  in.channel->GetTextControl().SetValue("99");
  EXPECT_EQ(input.GetChannel(), 16) << "clamped to the column's range";
  in.channel->GetTextControl().SetValue("abc");
  EXPECT_EQ(input.GetChannel(), 16) << "text that does not parse changes nothing";
  in.number->GetTextControl().SetValue("64");
  EXPECT_EQ(input.GetNumber(), 64);
  in.curve->GetControl().SetPosition(0.0);
  EXPECT_EQ(input.GetCurve(), 0);
  out.curve->GetControl().SetPosition(0.0);
  EXPECT_EQ(output.GetCurve(), 0);
  EXPECT_EQ(out.curve->GetItemText(out.curve->GetSelectedIndex()), "Slow 5");
  // Positions are normalised: 1.0 is the top of the parameter's range, here 10.0, and not a value
  // in dB.
  in.max->GetControl().SetPosition(1.0);
  EXPECT_DOUBLE_EQ(input.GetMax(), 10.0);
  in.min->GetControl().ResetToDefault();
  EXPECT_DOUBLE_EQ(input.GetMin(), 0.0) << "a reset gives the parameter's minimum";

  // Only the records are touched here, so the widgets can follow only by listening to them.
  input.SetNumber(5);
  input.SetType(IMIDICCSetting::kNRPN);
  input.SetMax(2.5);
  EXPECT_STREQ(in.number->GetTextControl().GetValue(), "5");
  EXPECT_EQ(in.type->GetSelectedIndex(), IMIDICCSetting::kNRPN);
  // The viewer formats the record's 2.5 with two decimals and the parameter's unit.
  EXPECT_EQ(in.max->GetViewer().GetValue(), std::string("2.50 dB"));
}

// Closing removes what the pages listen to; reopening makes each widget
// once.
TEST(CPluginSettingsDialogTest, ReopeningMakesNoSecondSetOfWidgets)
{
  // One dialog object is opened twice. Rows, learners or tabs left over from the first opening
  // would double the counts in the second.
  SSettingsPlugin plugin(4, 0);
  SDialog made(plugin, EMode::kGlobal);
  for (int opening = 0; opening < 2; ++opening)
  {
    ASSERT_TRUE(made.dialog.Open(nullptr, "Global Settings"));
    EXPECT_EQ(made.dialog.GetInputPage(0).GetShownRowCount(), 4);
    // One learner for each of the four rows.
    EXPECT_EQ(made.dialog.GetInputPage(0).GetLearnerCount(), 4);
    // "General" and one input page; without outputs there is no output tab.
    EXPECT_EQ(made.dialog.GetTabs().GetTabCount(), 2);
    made.dialog.Close();
    EXPECT_EQ(made.dialog.GetInputPage(0).GetShownRowCount(), 0);
    EXPECT_EQ(made.dialog.GetInputPage(0).GetLearnerCount(), 0);
  }
  plugin.lastMessage.SetEvent(Message(0xB0, 12));
  EXPECT_EQ(plugin.inputSettings.GetAt(0)->GetNumber(), 0);
}

TEST(CPluginSettingsDialogTest, BrowseProposesOnlyAnExistingFileAndKeepsTheTextWhenCancelled)
{
  SSettingsPlugin plugin(1, 0);
  SDialog made(plugin, EMode::kGlobal);
  std::vector<std::string> proposed;
  bool pick = false;
  // The chooser replaces the real file dialog. It fills in chosen even when it returns false, so
  // the cancelled case shows that the return value decides and not the text. The variable pick is
  // captured by reference, so changing it later changes the next answer.
  made.dialog.GetGeneralPane().SetFileChooser([&](const std::string& start, std::string& chosen) {
    proposed.push_back(start);
    chosen = "/skins/chosen.xml";
    return pick;
  });
  ASSERT_TRUE(made.dialog.Open(nullptr, "Global Settings"));
  made.dialog.GetGeneralPane().GetBrowseButton().Click();
  EXPECT_STREQ(plugin.skinPath.GetValue(), "/skins/a.xml") << "cancelled";
  // A file that CMake writes to the build folder, so it exists and is proposed as the starting
  // point. The macro has to be a string literal for the two parts to join.
  plugin.skinPath.SetValue(KORVA_TEST_BINARY_DIR "/CMakeCache.txt");
  pick = true;
  made.dialog.GetGeneralPane().GetBrowseButton().Click();
  EXPECT_STREQ(plugin.skinPath.GetValue(), "/skins/chosen.xml");
  // The first proposal is empty because the skin path then named no existing file; the second is
  // the path just set.
  EXPECT_EQ(proposed, (std::vector<std::string>{"", KORVA_TEST_BINARY_DIR "/CMakeCache.txt"}));
}

} // namespace
} // namespace Korva::Audio::Plugin
