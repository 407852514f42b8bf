// The mouse and keyboard of a real light widget, driven through its input
// dispatchers with fake events, as the model sees them.
#include "WidgetInputTestSupport.h"

#include "Korva/AppEngine/WidgetBindings/CWidgetKeyEventsWrapper.h"
#include "Korva/AppEngine/WidgetBindings/CWidgetMouseButtonsState.h"
#include "Korva/AppEngine/WidgetBindings/CWidgetMousePositionWrapper.h"
#include "Korva/AppEngine/WidgetBindings/CWidgetMouseWheelEventsWrapper.h"
#include "Korva/GUI/InputTargets.h"
#include "Korva/GUI/LightWidgets/CGraphicsLightWidget.h"
#include "Korva/Graphics/Drawing/C2DEmptyGraphics.h"

#include <gtest/gtest.h>

namespace Korva::AppEngine {
namespace {
using namespace Testing;
using GUI::Keys::EVirtualKey;

// The wrappers in the tests are locals of the test body, so they are destroyed before this
// fixture's widget, which they were built on.
class CWidgetInput : public ::testing::Test
{
protected:
  GUI::LightWidgets::CGraphicsLightWidget widget{new Graphics::C2DEmptyGraphics(false, true), true};
  GUI::IMouseTarget& Mouse() { return *widget.GetMouseDispatcher(); }
  GUI::IKeyboardTarget& Keys() { return *widget.GetKeyboardDispatcher(); }
};

TEST_F(CWidgetInput, PositionFiresPerAxisAndDividesByTheZoom)
{
  CWidgetMousePositionWrapper position(widget, 2.0);
  CCountCommand x, y;
  position.GetXChangedEvent().AddListener(x);
  position.GetYChangedEvent().AddListener(y);
  // With a zoom of 2 the first move gives (5, 2) and the second (6, 2): x changes twice, y once.
  Mouse().OnMouseMove(CFakeMouseEvent(10, 4));
  Mouse().OnMouseMove(CFakeMouseEvent(12, 4));
  EXPECT_EQ(x.count, 2);
  EXPECT_EQ(y.count, 1) << "a move along x only fires x";
  EXPECT_EQ(position.GetX(), 6.0);
  EXPECT_EQ(position.GetY(), 2.0);
  // The screen position isn't divided by the zoom: it is the widget's origin plus the event's raw
  // 12.
  EXPECT_EQ(position.GetScreenX(), widget.GetScreenPosition().x + 12);
  CWidgetMousePositionWrapper unscaled(widget, -3.0);
  Mouse().OnMouseMove(CFakeMouseEvent(7, 7));
  EXPECT_EQ(unscaled.GetX(), 7.0) << "a negative zoom counts as 1";
}

TEST_F(CWidgetInput, ButtonsAreBitsAndAReleaseOutsideIsNotLost)
{
  CWidgetMouseButtonsState buttons(widget);
  CCountCommand changed;
  buttons.GetChangedEvent().AddListener(changed);
  // The mask 1 | 4 sets buttons 0 and 2, which gives the state 5. The handler is called directly
  // here, while the leave below goes through the dispatcher.
  buttons.OnMouseButton(CFakeMouseEvent(1, 1, 1 | 4));
  EXPECT_EQ(buttons.GetButtons(), 5);
  buttons.OnMouseButton(CFakeMouseEvent(1, 1, 1 | 4));
  EXPECT_EQ(changed.count, 1) << "no change, no event";
  // The leave event carries no pressed buttons, so a release that happened outside the widget
  // shows up here as a change from 5 to 0.
  Mouse().OnMouseLeave(CFakeMouseEvent(50, 50));
  EXPECT_EQ(buttons.GetButtons(), 0);
  EXPECT_EQ(changed.count, 2);
}

TEST_F(CWidgetInput, WheelStepsAndDoubleClicks)
{
  CWidgetMouseWheelEventsWrapper wheel(widget);
  CWidgetMouseDoubleClickEventWrapper doubleClick(widget);
  CCountCommand up, down, clicks;
  wheel.GetWheelUpEvent().AddListener(up);
  wheel.GetWheelDownEvent().AddListener(down);
  doubleClick.GetDoubleClickedEvent().AddListener(clicks);
  // The sign picks the event and the size is how often it fires: -3 gives three steps down and
  // none up.
  wheel.OnWheel(CFakeWheelEvent(-3));
  EXPECT_EQ(down.count, 3);
  EXPECT_EQ(up.count, 0);
  wheel.OnWheel(CFakeWheelEvent(2));
  EXPECT_EQ(up.count, 2);
  // Sent through the dispatcher, so this passes only if the wrapper attached itself to the widget
  // when it was built.
  Mouse().OnLeftDoubleClick(CFakeMouseEvent(1, 1, 1));
  EXPECT_EQ(clicks.count, 1);
}

TEST_F(CWidgetInput, KeysAreFilteredByNameAndChangesFireOnce)
{
  CWidgetKeyEventsWrapper keys(widget, "a;Enter", false);
  CCountCommand keyEvents, keyChanged, charactersChanged;
  keys.GetKeyEvent().AddListener(keyEvents);
  keys.GetKeyChangedEvent().AddListener(keyChanged);
  keys.GetCharactersChangedEvent().AddListener(charactersChanged);
  const CFakeKeyEvent a(GUI::Keys::kKeyCharacter, "a");
  // The key event fires for each press, the changed events only when the key or its characters
  // differ from the last ones.
  keys.OnKey(a);
  keys.OnKey(a);
  EXPECT_EQ(keyEvents.count, 2);
  EXPECT_EQ(charactersChanged.count, 1) << "the second 'a' changes nothing";
  EXPECT_EQ(keyChanged.count, 1);
  EXPECT_STREQ(keys.GetCharacters(), "a");

  CWidgetKeyEventsWrapper::CKeysFilter filter("a;Enter");
  EXPECT_TRUE(filter.Accepts(a));
  EXPECT_TRUE(filter.Accepts(CFakeKeyEvent(GUI::Keys::kKeyEnter)));
  // Characters are compared with case: the filter names a, so A is refused.
  EXPECT_FALSE(filter.Accepts(CFakeKeyEvent(GUI::Keys::kKeyCharacter, "A")));
  EXPECT_FALSE(filter.Accepts(CFakeKeyEvent(GUI::Keys::kKeyTab)));
  EXPECT_FALSE(filter.Accepts(CFakeKeyEvent(GUI::Keys::kKeyUnknown)));
  EXPECT_STREQ(CWidgetKeyEventsWrapper::GetKeyName(37), "F20");
  // A code without a name gives null, so a caller must check before using the answer as text.
  EXPECT_EQ(CWidgetKeyEventsWrapper::GetKeyName(38), nullptr);
}

TEST_F(CWidgetInput, KeysReachTheWrapperThroughTheWidget)
{
  CWidgetKeyEventsWrapper enterOnly(widget, "Enter", false);
  CWidgetKeyEventsWrapper all(widget, "all", false);
  CCountCommand enterEvents, allEvents;
  enterOnly.GetKeyEvent().AddListener(enterEvents);
  all.GetKeyEvent().AddListener(allEvents);
  // Both keys go to both wrappers. Enter passes both filters, Tab only the one made with "all",
  // which is why the counts are 1 and 2.
  Keys().OnKeyDown(CFakeKeyEvent(GUI::Keys::kKeyEnter));
  Keys().OnKeyDown(CFakeKeyEvent(GUI::Keys::kKeyTab));
  EXPECT_EQ(enterEvents.count, 1);
  EXPECT_EQ(allEvents.count, 2);
  EXPECT_EQ(all.GetKeyCode(), GUI::Keys::kKeyTab);
}
} // namespace
} // namespace Korva::AppEngine
