// Menu buttons: the menu built from the parameter's value texts with the
// current one checked, a scripted choice through the toolkit's pop-up list,
// and the wheel, keys and right click of the drop-down control.
#include "Korva/DataModel/GUIWidgets/Buttons/CGUIImageParamDropDownList.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/GUI/Menus/CPopupMenu.h"
#include "Korva/GUI/Widgets/CPopupList.h"

#include "HostedWidget.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace Korva::DataModel::GUIWidgets {
namespace {
using namespace Testing;
namespace Keys = GUI::Keys;

// Members are destroyed in reverse order, so the hosted widget goes first while the parameter, the
// invoker and the timers it may still refer to are alive. Keep them declared ahead of it.
struct CMenuRig
{
  // The count has to match the number of texts, as the parameter runs from 0 to count - 1.
  explicit CMenuRig(const char* items = "Sine;Square;Saw;Noise", int count = 4)
      : param(Objects::kInteger, 0, count - 1, 0),
        button(new CGUIImageParamDropDownList(nullptr, &timers, &invoker)), hosted(button)
  {
    param.param.GetWritableInfo().SetValueToText(new Objects::CEnumToText(items, 0, false), true);
    button->GetMenuAction().GetControl().ConnectControlled(&param.param);
    for (int state = 0; state < PushableWidget::kStatesCount; ++state)
      button->GetImages().SetImage(state, Solid(C2DSize(60, 20), CColor(30, 30, 30 + state * 40)), nullptr);
    // The widget takes the 60 by 20 size of its images, which puts the point (5, 5) used by the
    // mouse tests inside it.
    button->GetImages().SizeToImages();
    // Discards whatever the setup recorded, so a test's first Take returns only its own captures.
    param.Take();
  }
  // The titles of the menu's items, the checked one in brackets.
  std::string MenuText()
  {
    GUI::CPopupMenu menu;
    // Building the menu does not open it, so its items can be read without any pop-up list.
    button->GetMenuAction().BuildMenu(menu);
    NG::INativeMenu& native = *menu.GetNativeMenu();
    std::string text;
    for (int item = 0; item < native.GetItemCount(); ++item)
    {
      const std::string title = native.GetItemTitle(item);
      text += (item > 0 ? " " : "") + (native.IsItemChecked(item) ? "[" + title + "]" : title);
    }
    return text;
  }

  CManualTimers timers;
  GUI::Testing::CImmediateInvoker invoker;
  CRecordedParam param;
  CGUIImageParamDropDownList* button;
  CHostedWidget hosted;
};

TEST(CGUIImageParamDropDownList, ListsTheValueTextsWithTheCurrentOneChecked)
{
  CMenuRig rig;
  rig.param.param.SetValue(2);
  EXPECT_EQ(rig.MenuText(), "Sine Square [Saw] Noise");

  // Texts from a display info, positions from the controlled parameter.
  Objects::CParamInfo display(Objects::kInteger, "Display", nullptr, nullptr,
                              new Objects::CEnumToText("one;two;three;four", 0, false), 0, 3, 0);
  // Only the texts are replaced. The checked item still follows the controlled parameter, whose
  // value 2 now reads "three".
  rig.button->GetMenuAction().GetDisplayConfig().Connect(display);
  EXPECT_EQ(rig.MenuText(), "one two [three] four");
  rig.button->GetMenuAction().GetDisplayConfig().Disconnect();

  rig.param.param.SetValue(3);
  rig.param.param.GetWritableInfo().SetMax(2); // the value stays, outside the new range
  EXPECT_EQ(rig.MenuText(), "Sine Square Saw") << "out of range: nothing checked";

  CMenuRig boolean("off;on", 2);
  EXPECT_EQ(boolean.MenuText(), "[off] on");
  CMenuRig single("only", 1);
  EXPECT_EQ(single.MenuText(), "[only]") << "one position: one item, no division by zero";
}

// The pop-up list the menu opens, as the user gets it, posted before it opens.
void ChooseInOpenList(int item)
{
  // The release that opens the menu returns only after the list has closed, so the keys must
  // already be queued. The item is captured by value because this function has returned by the
  // time the task runs.
  GUI::Testing::Offscreen().Post([item] {
    NG::INativeWindow* window = GUI::Widgets::CPopupList::GetOpenWindow();
    ASSERT_NE(window, nullptr);
    auto& content = static_cast<NG::COffscreenView&>(window->GetContentView());
    ASSERT_EQ(content.GetSubviewCount(), 1);
    auto& list = *static_cast<NG::COffscreenView*>(content.GetSubview(0));
    // A negative item stands for closing the list with Escape instead of choosing.
    if (item < 0)
    {
      list.DispatchKey(GUI::Testing::KeyDown(Keys::kKeyEsc));
      return;
    }
    for (int step = 0; step < item; ++step) // from the first item
      list.DispatchKey(GUI::Testing::KeyDown(Keys::kKeyArrowDown));
    list.DispatchKey(GUI::Testing::KeyDown(Keys::kKeyEnter, "\r"));
  });
}

// The recorder logs B when a capture begins and E when it ends, so "BE" means exactly one complete
// capture.
TEST(CGUIImageParamDropDownList, AChoiceFromTheMenuIsWrittenInOneCapture)
{
  CMenuRig rig;
  GUI::Testing::CCount running(rig.button->GetMenuAction().GetRunningEvent());
  ChooseInOpenList(2);
  rig.hosted.Move(5, 5);
  rig.hosted.Press(5, 5);
  rig.hosted.Release(5, 5); // the menu opens on the release
  EXPECT_EQ(rig.param.Value(), 2);
  EXPECT_EQ(rig.param.Take(), "BE");
  // The event fires once when the menu starts running and once when it stops.
  EXPECT_EQ(running.Take(), 2);
  EXPECT_FALSE(rig.button->GetMenuAction().IsRunning());

  ChooseInOpenList(-1);
  rig.hosted.Press(5, 5);
  rig.hosted.Release(5, 5);
  EXPECT_EQ(rig.param.Value(), 2) << "dismissed: nothing written";
  // Even a dismissed menu begins and ends a capture; only the value stays as it was.
  EXPECT_EQ(rig.param.Take(), "BE");
}

// One rig serves all the steps, so each expected value builds on the last: 3, 2, 0, 1, 2 and
// finally the default 0.
TEST(CGUIImageParamDropDownList, WheelKeysAndRightClickStepAndReset)
{
  CMenuRig rig;
  GUI::IMouseTarget& mouse = *rig.button->GetMouseTarget();
  GUI::IKeyboardTarget& keys = *rig.button->GetKeyboardTarget();
  for (int notch = 0; notch < 3; ++notch)
    mouse.OnMouseWheel(CWheel(1));
  EXPECT_EQ(rig.param.Value(), 3);
  // The wheel has no release event, so the capture stays open after the last notch until the timer
  // ends it 200 ms later.
  EXPECT_EQ(rig.param.Take(), "B");
  rig.timers.Advance(200);
  EXPECT_EQ(rig.param.Take(), "E") << "one capture for the burst";
  // The same notch that raised the value now lowers it, from 3 to 2.
  rig.button->GetDropDownControl().SetReverseMouseWheel(true);
  mouse.OnMouseWheel(CWheel(1));
  rig.timers.Advance(200);
  EXPECT_EQ(rig.param.Value(), 2);
  rig.param.Take();

  keys.OnKeyDown(CKey(Keys::kKeyArrowUp));
  keys.OnKeyDown(CKey(Keys::kKeyArrowUp));
  keys.OnKeyUp(CKey(Keys::kKeyArrowUp));
  EXPECT_EQ(rig.param.Value(), 0) << "up goes to the previous items";
  EXPECT_EQ(rig.param.Take(), "BE") << "key downs before the key up: one capture";
  keys.OnKeyDown(CKey(Keys::kKeyArrowDown));
  keys.OnKeyUp(CKey(Keys::kKeyArrowDown));
  EXPECT_EQ(rig.param.Value(), 1);
  // Reversing the control affects the direction of the arrow keys, but plus must still go from 1
  // to 2.
  rig.button->GetMenuAction().GetControl().SetReverse(true);
  keys.OnKeyDown(CKey('+'));
  keys.OnKeyUp(CKey('+'));
  EXPECT_EQ(rig.param.Value(), 2) << "plus raises the value whatever the direction";
  rig.param.Take();

  // The press only shows the pushed state; the value is checked after the release, which carries
  // an empty button mask.
  rig.hosted.Send(NG::EMouseEventKind::kButtonDown, 5, 5, NG::ButtonBit(1), 1, 1);
  EXPECT_EQ(rig.button->GetPushableState().GetValue(), PushableWidget::kPushed);
  rig.hosted.Send(NG::EMouseEventKind::kButtonUp, 5, 5, 0, 1, 1);
  EXPECT_EQ(rig.param.Value(), 0) << "the right click resets";
  EXPECT_EQ(rig.param.Take(), "BE");
}

// A real parameter has no discrete positions to list or step through, so the menu stays empty and
// the wheel leaves 0.2 alone.
TEST(CGUIImageParamDropDownList, AContinuousParameterShowsNoMenuAndStepsNowhere)
{
  CManualTimers timers;
  CRecordedParam param(Objects::kReal, 0, 1, 0.5);
  auto* button = new CGUIImageParamDropDownList(&param.param, nullptr, nullptr);
  CHostedWidget hosted(button);
  param.param.SetValue(0.2);
  GUI::CPopupMenu menu;
  EXPECT_EQ(button->GetMenuAction().BuildMenu(menu), 0);
  button->GetMouseTarget()->OnMouseWheel(CWheel(2));
  EXPECT_EQ(param.Value(), 0.2);
  // No keys are queued here, so a list that did open would have nothing to close it and the call
  // would not return.
  button->GetMenuAction().Execute(); // no menu, and it returns
  EXPECT_EQ(param.Value(), 0.2);
  // The reset needs only the default value, not positions, and so takes 0.2 back to 0.5.
  button->GetKeyboardTarget()->OnKeyDown(CKey('d'));
  EXPECT_EQ(param.Value(), 0.5) << "the reset still works";
}
} // namespace
} // namespace Korva::DataModel::GUIWidgets
