// Parameter texts and string viewers; the system widgets on parameters and
// strings, and the fine edit dialogs, on the off-screen back end.
#include "Korva/DataModel/GUIWidgets/Knobs/CFineEditDialogSlot.h"
#include "Korva/DataModel/GUIWidgets/Knobs/CGUIImageParamKnob.h"
#include "Korva/DataModel/GUIWidgets/Text/CGUIParamTextControl.h"
#include "Korva/DataModel/GUIWidgets/Text/CGUIParamTextWidget.h"
#include "Korva/DataModel/GUIWidgets/Text/CGUIStringEditableViewer.h"
#include "Korva/DataModel/GUIWidgets/Text/CGUIStringViewer.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamCheckBox.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamDropDownList.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamFineEditDialog.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysStringEditBox.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/GUI/Dialogs/CDialogBackground.h"
#include "Korva/GUI/Widgets/CPopupList.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"

#include "HostedWidget.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace Korva::DataModel::GUIWidgets {
namespace {
using namespace Testing;
namespace Keys = GUI::Keys;
using GUI::Testing::KeyDown;

TEST(CGUIParamTextWidget, ShowsTheValueTakesNoMouseAndTheOpacityVariantDimsWhenDisabled)
{
  CRecordedParam param(Objects::kInteger, 0, 10, 0);
  GUI::Testing::CImmediateInvoker invoker;
  param.param.SetValue(7);
  CGUIOpacityParamTextWidget text(&param.param, &invoker, true, true);
  // rfind with position 0 can match at the first character only, so this tests "starts with 7" and
  // leaves room for whatever text follows the number.
  EXPECT_EQ(std::string(text.GetViewer().GetValue()).rfind('7', 0), 0u) << text.GetViewer().GetValue();
  EXPECT_FALSE(text.IsMouseSensitive());
  text.SetEnabled(false);
  EXPECT_EQ(text.GetOpacity(), 0.5f);
  text.SetEnabled(true);
  EXPECT_EQ(text.GetOpacity(), 1.0f);

  CGUIParamTextControl control(&param.param, nullptr, &invoker, true, true);
  control.SetEnabled(false);
  EXPECT_EQ(control.GetOpacity(), 1.0f) << "dims only when asked";
  control.SetDimWhenDisabled(true);
  // Disabled again after the option is set, so the check does not rest on SetDimWhenDisabled
  // refreshing a control that is already disabled.
  control.SetEnabled(false);
  EXPECT_EQ(control.GetOpacity(), 0.5f);
}

TEST(CGUIParamTextControl, IsOperatedLikeAKnobInAColourPerState)
{
  CRecordedParam param;
  GUI::Testing::CImmediateInvoker invoker;
  auto* text = new CGUIParamTextControl(&param.param, nullptr, &invoker, false, false);
  text->SetSize(C2DSize(60, 20));
  CTextControlGraphics& graphics = text->GetTextGraphics();
  // Both colours are stored before the mouse has entered, so neither may reach the drawer yet; the
  // Move and the Press below then bring each one out.
  graphics.SetStateTextColor(PushableWidget::kHovered, CColor(0, 0, 200));
  EXPECT_NE(graphics.GetTextDrawer().GetTextColor(), CColor(0, 0, 200)) << "not the current state";
  graphics.SetStateTextColor(PushableWidget::kPushed, CColor(200, 0, 0));
  CHostedWidget hosted(text);
  hosted.Move(5, 5);
  EXPECT_EQ(graphics.GetTextDrawer().GetTextColor(), CColor(0, 0, 200));
  hosted.Press(5, 15);
  EXPECT_EQ(graphics.GetTextDrawer().GetTextColor(), CColor(200, 0, 0));
  // The drag goes from y 15 to y 0. 15 pixels over 60 give 0.25; 60 is the control's width here,
  // and dividing by its height of 20 would give 0.75.
  hosted.Move(5, 0, true);
  hosted.Release(5, 0);
  EXPECT_NEAR(param.Value(), 15.0 / 60, 1e-9) << "dragged like a knob";
  // Take returns the capture events since the last Take, B for a begin and E for an end, and
  // clears them. "BE" means the whole drag was one gesture.
  EXPECT_EQ(param.Take(), "BE");
}

TEST(CGUIStringViewers, ShowAStringAndTheEditableOneResetsOnARightPress)
{
  Objects::CCaptureString string;
  // The default differs from the current value, so the reset further down shows as a change from
  // "hello" to "abc".
  string.GetWritableInfo().SetDefault("abc");
  string.GetWritableInfo().SetName("Title");
  string.SetValue("hello");
  CGUIStringViewer viewer(&string, true, true);
  EXPECT_STREQ(viewer.GetViewer().GetValue(), "hello");

  auto* editable = new CGUIStringEditableViewer(&string, true, false);
  editable->SetSize(C2DSize(80, 20));
  CHostedWidget hosted(editable);
  // Counting starts after the set-up, so only the captures of the right press and the dialog are
  // seen.
  GUI::Testing::CCount begins(string.GetBeginCaptureEvent());
  GUI::Testing::CCount ends(string.GetEndCaptureEvent());
  editable->GetMouseTarget()->OnRightButtonDown(CMouse({3, 3}));
  EXPECT_STREQ(string.GetValue(), "abc");
  EXPECT_EQ(begins.Take(), 1);
  EXPECT_EQ(ends.Take(), 1);

  // A click opens the dialog: one capture for the whole edit, every key
  // written at once.
  hosted.Move(5, 5);
  hosted.Press(5, 5);
  hosted.Release(5, 5);
  CGUISysStringFineEditDialog* dialog = editable->GetDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsOpen());
  EXPECT_EQ(dialog->GetTitle(), std::string("Title"));
  // The begin is counted while the dialog is still open; its end is taken only after Esc has
  // closed it.
  EXPECT_EQ(begins.Take(), 1);
  auto& field = *static_cast<NG::COffscreenView*>(dialog->GetEditBox().GetNativeView());
  // Backspace must clear the whole selected text. With only a caret at the end, "abc" would become
  // "ab" and then "abx" instead of "x".
  field.DispatchKey(KeyDown(Keys::kKeyBackspace));
  field.DispatchKey(KeyDown(0, "x"));
  EXPECT_STREQ(string.GetValue(), "x") << "the selected text replaced, key by key";
  field.DispatchKey(KeyDown(Keys::kKeyEsc));
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_EQ(ends.Take(), 1);
}

// Unlike the string dialog, this one writes nothing while typing: the value changes at Return,
// though the capture is held from the moment the dialog opens.
TEST(CGUISysParamFineEditDialog, TakesATypedValueAtReturnInOneCaptureAndItsPostedDestroyDiesWithIt)
{
  CRecordedParam param(Objects::kReal, 0, 10, 0);
  param.param.GetWritableInfo().SetName("Cutoff");
  auto* knob = new CGUIImageParamKnob(&param.param, nullptr);
  knob->SetSize(C2DSize(30, 30));
  CHostedWidget hosted(knob);
  knob->GetMouseTarget()->OnLeftDoubleClick(CMouse({4, 6}));
  CFineEditDialogSlot& slot = knob->GetMouseControl().GetFineEditDialog();
  // An assertion, not an expectation: the next line dereferences the slot's dialog. That reference
  // serves only until Return closes it; later openings ask the slot again.
  ASSERT_TRUE(slot.IsOpen());
  CGUISysParamFineEditDialog& dialog = *slot.GetDialog();
  EXPECT_EQ(dialog.GetTitle(), std::string("Cutoff"));
  EXPECT_EQ(param.Take(), "B") << "the dialog holds the gesture";
  auto& field = *static_cast<NG::COffscreenView*>(dialog.GetEditBox().GetNativeView());
  field.DispatchKey(KeyDown(0, "7"));
  EXPECT_EQ(param.Value(), 0) << "nothing before Return";
  field.DispatchKey(KeyDown(Keys::kKeyEnter, "\r"));
  NG::SKeyEvent up = KeyDown(Keys::kKeyEnter, "\r");
  // The release is a copy of the press with its kind changed. The value is checked after both, so
  // the test does not say which of the two commits.
  up.kind = NG::EKeyEventKind::kKeyUp;
  field.DispatchKey(up);
  EXPECT_EQ(param.Value(), 7);
  EXPECT_FALSE(slot.IsOpen());
  EXPECT_EQ(param.Take(), "E");

  // Losing the focus posts the window's Destroy, run after the event.
  const auto pump = [] {
    // Several turns, so that work posted during one turn also gets its chance to run before the
    // checks.
    for (int turn = 0; turn < 5; ++turn)
      NG::CRunLoop::GetCurrent().RunOnce(NG::kRunLoopDefaultMode, 1);
  };
  knob->GetMouseTarget()->OnLeftDoubleClick(CMouse({4, 6}));
  ASSERT_TRUE(slot.IsOpen());
  // The dialog's window is made key first, so that making the host's window key takes the focus
  // away from it.
  slot.GetDialog()->GetNativeWindow()->MakeKey();
  hosted.window->MakeKey();
  EXPECT_TRUE(slot.IsOpen()) << "not within the event";
  pump();
  EXPECT_FALSE(slot.IsOpen());
  EXPECT_EQ(param.Take(), "BE");
  // Deleted before the posted Destroy runs: the post is cancelled (the
  // sanitizer build sees no use of the deleted dialog).
  knob->GetMouseTarget()->OnLeftDoubleClick(CMouse({4, 6}));
  slot.GetDialog()->GetNativeWindow()->MakeKey();
  hosted.window->MakeKey();
  // The post is already queued here. The pump after Close gives it the chance to run, and a single
  // "BE" shows that the capture was not ended twice.
  slot.Close();
  pump();
  EXPECT_EQ(param.Take(), "BE");
}

TEST(CGUISysParamCheckBox, FollowsThePositionAndWritesAToggleInOneCapture)
{
  CRecordedParam param;
  GUI::Testing::CTestWidget host;
  ASSERT_TRUE(host.Create(nullptr));
  CGUISysParamCheckBox box(&param.param, false);
  ASSERT_TRUE(box.CreateIn(host));
  // 0.6 is checked and exactly 0.5 is not: the box needs a position above the middle.
  param.param.SetValue(0.6);
  EXPECT_TRUE(box.IsChecked());
  param.param.SetValue(0.5);
  EXPECT_FALSE(box.IsChecked());
  param.param.SetValue(0.3);
  box.GetControl().SetPositionsCount(-1);
  // Forgets the events and value writes of the set-up, so the counts below belong to the click
  // alone.
  param.Take();
  param.values = 0;
  // At 0.3 the box is unchecked, so the click moves the parameter to the checked end, 1.0, not to
  // the mirrored 0.7.
  box.Click();
  EXPECT_EQ(param.Value(), 1.0);
  EXPECT_EQ(param.Take(), "BE");
  EXPECT_EQ(param.values, 1) << "0.3 rewritten unchanged, then 1";
}

TEST(CGUISysParamDropDownList, ListsThePositionsTextsAndAChoiceIsOneCapture)
{
  CRecordedParam param(Objects::kInteger, 0, 2, 0);
  param.param.GetWritableInfo().SetValueToText(new Objects::CEnumToText("Low;Mid;High", 0, false), true);
  GUI::Testing::CTestWidget host;
  ASSERT_TRUE(host.Create(nullptr));
  CGUISysParamDropDownList list(&param.param, true);
  ASSERT_TRUE(list.CreateIn(host));
  ASSERT_EQ(list.GetItemCount(), 3);
  param.Take();
  list.RefreshItems(); // a refill's selections write nothing
  EXPECT_EQ(param.Take(), "");
  // Posted before OpenList, which returns only when the popup has closed; the keys must already be
  // queued to reach the open list.
  GUI::Testing::Offscreen().Post([] {
    NG::INativeWindow* window = GUI::Widgets::CPopupList::GetOpenWindow();
    ASSERT_NE(window, nullptr);
    auto& content = static_cast<NG::COffscreenView&>(window->GetContentView());
    auto& items = *static_cast<NG::COffscreenView*>(content.GetSubview(0));
    // The value is still 0, so one step down goes from the first item to the second, and Enter
    // takes it.
    items.DispatchKey(KeyDown(Keys::kKeyArrowDown));
    items.DispatchKey(KeyDown(Keys::kKeyEnter, "\r"));
  });
  list.OpenList();
  EXPECT_EQ(param.Value(), 1) << "the second item: position 0.5";
  EXPECT_EQ(param.Take(), "BE");
  // The other direction: a value set on the parameter itself moves the list's selection.
  param.param.SetValue(2);
  EXPECT_EQ(list.GetSelectedIndex(), 2);
}
} // namespace
} // namespace Korva::DataModel::GUIWidgets
