// The invisible twins of the image widgets, the XYZ pads (scratch pad,
// joystick, click pad) and the XY pad.
#include "Korva/DataModel/GUIWidgets/Knobs/CFineEditDialogSlot.h"
#include "Korva/DataModel/GUIWidgets/Pads/CGUIImageParamJoystick.h"
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleActionButton.h"
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleParamButton.h"
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleParamDropDownList.h"
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleParamKnob.h"
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleParamLinearSlider.h"
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleParamPad.h"
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleParamToggleSwitch.h"
#include "Korva/DataModel/GUIWidgets/Pads/CGUIParamMouseCoordinates.h"
#include "Korva/DataModel/GUIWidgets/Pads/CParamScratchPad.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace Korva::DataModel::GUIWidgets {
namespace {
using namespace Testing;
namespace Keys = GUI::Keys;

// Each widget is held through the common base class, so one loop puts them all to the same checks:
// the hit test says yes over the whole extent, while a drawing of the same graphics leaves no ink.
TEST(InvisibleWidgets, DrawNothingHideNothingAndTakeTheMouseEverywhereInside)
{
  CRecordedParam param;
  // Declared after param, so the widgets, which point to it, are destroyed first.
  std::vector<std::unique_ptr<GUI::CLightWidget>> widgets;
  widgets.emplace_back(new CGUIInvisibleActionButton(nullptr, nullptr));
  widgets.emplace_back(new CGUIInvisibleParamButton(&param.param));
  widgets.emplace_back(new CGUIInvisibleParamToggleSwitch(&param.param));
  widgets.emplace_back(new CGUIInvisibleParamKnob(&param.param, nullptr));
  widgets.emplace_back(new CGUIInvisibleParamLinearSlider(&param.param, nullptr));
  widgets.emplace_back(new CGUIInvisibleParamPad(&param.param, nullptr, nullptr, nullptr));
  widgets.emplace_back(new CGUIInvisibleParamDropDownList(&param.param, nullptr, nullptr));
  widgets.emplace_back(new CParamScratchPad(nullptr, nullptr, nullptr, nullptr));
  for (auto& widget : widgets)
  {
    widget->SetSize(C2DSize(30, 20));
    Graphics::I2DGraphics& graphics = *widget->GetGraphics();
    EXPECT_TRUE(graphics.IsTransparent());
    EXPECT_TRUE(graphics.IsOpaqueAt(C2DPoint(0, 0)));
    // The extent is half open: 30 by 20 covers x from 0 to 29 and y from 0 to 19, so (29, 19) is
    // the last pixel that hits and x = 30 already misses.
    EXPECT_TRUE(graphics.IsOpaqueAt(C2DPoint(29, 19)));
    EXPECT_FALSE(graphics.IsOpaqueAt(C2DPoint(30, 5)));
    CRendering picture(C2DSize(30, 20));
    picture.Draw(graphics);
    // Starts as true, so that the check below passes only if At reports a pixel without ink.
    bool opaque = true;
    (void)picture.At(15, 10, &opaque);
    EXPECT_FALSE(opaque);
    EXPECT_TRUE(widget->IsAutoFocus());
  }
  // With no pixels in the extent even its own origin misses, although (0, 0) hit at 30 by 20.
  widgets[0]->SetSize(C2DSize(0, 0));
  EXPECT_FALSE(widgets[0]->GetGraphics()->IsOpaqueAt(C2DPoint(0, 0))) << "a zero-sized one cannot be hit";
}

TEST(CGUIInvisibleParamLinearSlider, TheWholeExtentIsTheRangeAndAPressJumpsThere)
{
  CRecordedParam param;
  CGUIInvisibleParamLinearSlider slider(&param.param, nullptr);
  slider.SetHorizontalDrag(true);
  slider.SetSize(C2DSize(200, 10));
  GUI::IMouseTarget& mouse = *slider.GetMouseTarget();
  // One whole gesture along the row y = 5. With from equal to to, the pointer does not move, so
  // the value can come only from the press.
  const auto drag = [&](int from, int to) {
    mouse.OnLeftButtonDown(CMouse({from, 5}));
    (void)mouse.OnDragDetect(CMouse({to, 5}));
    mouse.OnLeftButtonUp(CMouse({to, 5}));
  };
  // The press at 0 sets 0, then 200 pixels of travel add 200 / 200 = 1. The divisor is the full
  // width, not the width less one.
  drag(0, 200);
  EXPECT_EQ(param.Value(), 1.0) << "200 pixels: the whole range";
  slider.SetSize(C2DSize(300, 10));
  drag(0, 150);
  EXPECT_DOUBLE_EQ(param.Value(), 0.5) << "after the layout change, 300";
  drag(199, 199);
  EXPECT_NEAR(param.Value(), 199.0 / 300, 1e-12) << "a press jumps to the point";
  drag(0, 0);
  EXPECT_EQ(param.Value(), 0.0);
  // Four gestures, four begin and end pairs: the jump at the press and the drag after it share one
  // capture.
  EXPECT_EQ(param.Take(), "BEBEBEBE");

  // Without SetHorizontalDrag the slider runs vertically. Pixel rows count downwards, so y = 25 of
  // 100 leaves 75 pixels below it, hence 0.75.
  CGUIInvisibleParamLinearSlider vertical(&param.param, nullptr);
  vertical.SetSize(C2DSize(10, 100));
  vertical.GetMouseTarget()->OnLeftButtonDown(CMouse({5, 25}));
  EXPECT_DOUBLE_EQ(param.Value(), 0.75) << "upwards grows";
  vertical.GetMouseTarget()->OnLeftButtonUp(CMouse({5, 25}));

  // Laid out first, turned horizontal afterwards: the range is the width.
  CGUIInvisibleParamLinearSlider turned(&param.param, nullptr);
  turned.SetSize(C2DSize(200, 10));
  turned.SetHorizontalDrag(true);
  EXPECT_EQ(turned.GetMouseControl().GetPixelRange(), 200);

  // The knob is never given a size here: 60 pixels and vertical dragging are what it starts with.
  CGUIInvisibleParamKnob knob(&param.param, nullptr);
  EXPECT_EQ(knob.GetMouseControl().GetPixelRange(), 60);
  EXPECT_FALSE(knob.GetMouseControl().IsHorizontal());
}

// Three real parameters and a pad of a kind, driven with synthetic events.
template <class TPad>
struct TPadRig
{
  TPadRig() : pad(&x.param, &y.param, &z.param, &timers) {}
  GUI::IMouseTarget& Mouse() { return *pad.GetMouseTarget(); }
  GUI::IKeyboardTarget& Keys() { return *pad.GetKeyboardTarget(); }
  std::string Captures() { return x.Take() + "|" + y.Take() + "|" + z.Take(); }
  // Writes the values directly, then empties the capture records, so that the next Captures()
  // shows only what the widget did afterwards.
  void Set(double vx, double vy, double vz)
  {
    x.param.SetValue(vx), y.param.SetValue(vy), z.param.SetValue(vz);
    Captures();
  }

  // The pad receives pointers to these four members, so they stand before it: members are built in
  // the order of declaration and destroyed in reverse.
  CManualTimers timers;
  // The last argument is the default. The resets in the tests are expected to bring each value
  // back to this 0.5.
  CRecordedParam x{Objects::kReal, 0, 1, 0.5};
  CRecordedParam y{Objects::kReal, 0, 1, 0.5};
  CRecordedParam z{Objects::kReal, 0, 1, 0.5};
  TPad pad;
};

TEST(CParamScratchPad, DragsXAndYRelativelyWithFineModeAndNoJumps)
{
  TPadRig<CParamScratchPad> rig;
  rig.Set(0, 0, 0);
  // The press alone moves nothing. The drag is measured from here against 40 pixels for the whole
  // range: 20 to the right give 20 / 40 = 0.5, and 10 upwards give 10 / 40 = 0.25.
  rig.Mouse().OnLeftButtonDown(CMouse({10, 50}));
  EXPECT_EQ(rig.pad.GetPushableState().GetValue(), PushableWidget::kPushed);
  (void)rig.Mouse().OnDragDetect(CMouse({30, 40}));
  EXPECT_DOUBLE_EQ(rig.x.Value(), 0.5);
  EXPECT_DOUBLE_EQ(rig.y.Value(), 0.25) << "upwards increases Y";
  (void)rig.Mouse().OnDragDetect(CMouse({30, 40}, {Keys::kModifierShift})); // re-anchored here
  EXPECT_DOUBLE_EQ(rig.x.Value(), 0.5);
  (void)rig.Mouse().OnDragDetect(CMouse({70, 40}, {Keys::kModifierShift}));
  // 40 pixels would be the whole range without Shift. Fine mode makes that 0.1, added to the 0.5
  // held at the new anchor.
  EXPECT_DOUBLE_EQ(rig.x.Value(), 0.6) << "a tenth of the range over 40 pixels";
  (void)rig.Mouse().OnDragDetect(CMouse({200, 40}));
  rig.Mouse().OnLeftButtonUp(CMouse({200, 40}));
  // Without Shift again, the pointer ends far beyond the 40 pixels of the range, and the value
  // stops at the maximum.
  EXPECT_DOUBLE_EQ(rig.x.Value(), 1.0);
  // Switching fine mode on and off does not split the gesture, and Z, which the drag does not
  // touch, records nothing.
  EXPECT_EQ(rig.Captures(), "BE|BE|");
  EXPECT_EQ(rig.pad.GetXPixelRange(), 40);

  rig.Set(0.2, 0.3, 0.4);
  // Alt at the press resets all three parameters instead of starting a drag. Had a drag begun, the
  // 20 pixels that follow would have moved X and Y by half the range, away from 0.5.
  rig.Mouse().OnLeftButtonDown(CMouse({10, 10}, {Keys::kModifierAlt}));
  (void)rig.Mouse().OnDragDetect(CMouse({30, 30}));
  rig.Mouse().OnLeftButtonUp(CMouse({30, 30}));
  EXPECT_EQ(rig.x.Value(), 0.5);
  EXPECT_EQ(rig.y.Value(), 0.5);
  EXPECT_EQ(rig.z.Value(), 0.5);
  EXPECT_EQ(rig.Captures(), "BE|BE|BE") << "reset, one capture each, no drag";

  // The values are moved off the defaults again, otherwise the right button's reset would have
  // nothing to show.
  rig.Set(0.2, 0.3, 0.4);
  rig.Mouse().OnRightButtonDown(CMouse({1, 1}));
  rig.Mouse().OnRightButtonUp(CMouse({1, 1}));
  EXPECT_EQ(rig.z.Value(), 0.5);
  EXPECT_EQ(rig.Captures(), "BE|BE|BE");
}

// The first notch opens the capture, and each further one within the delay puts off its end. The
// manual timers make the waiting exact, without real time passing.
TEST(CParamScratchPad, AWheelBurstIsOneZCapture)
{
  TPadRig<CParamScratchPad> rig;
  rig.Set(0, 0, 0);
  for (int notch = 0; notch < 3; ++notch)
  {
    rig.Mouse().OnMouseWheel(CWheel(4));
    // 50 ms lie between the notches, less than the delay of 200. After the last notch no time
    // passes, so the countdown checked below starts from that notch.
    rig.timers.Advance(notch < 2 ? 50 : 0);
  }
  // Three events of 4 units make 12 units at 0.025 each.
  EXPECT_DOUBLE_EQ(rig.z.Value(), 0.3);
  rig.timers.Advance(199);
  EXPECT_EQ(rig.Captures(), "||B");
  rig.timers.Advance(1);
  EXPECT_EQ(rig.Captures(), "||E");
  // With no delay each event closes its own capture at once, without the timers being advanced.
  rig.pad.GetMouseControl().SetWheelEndCaptureDelay(0);
  rig.Mouse().OnMouseWheel(CWheel(1));
  rig.Mouse().OnMouseWheel(CWheel(1));
  EXPECT_EQ(rig.Captures(), "||BEBE");

  // Five positions lie 1 / 4 apart, so a single unit now moves by 0.25 rather than by 0.025.
  rig.pad.GetZControl().SetPositionsCount(5);
  rig.z.param.SetValue(0);
  rig.Mouse().OnMouseWheel(CWheel(1));
  EXPECT_DOUBLE_EQ(rig.z.Value(), 0.25) << "one notch, one of five positions";
}

TEST(CParamScratchPad, KeysStepAndTheFocusGoingEndsEveryCaptureAKeyOpened)
{
  TPadRig<CParamScratchPad> rig;
  rig.Set(0.5, 0.5, 0.5);
  // No key is released in this part, so all three captures are still open when the focus goes.
  rig.Keys().OnKeyDown(CKey(Keys::kKeyArrowUp));
  rig.Keys().OnKeyDown(CKey(Keys::kKeyArrowRight));
  rig.Keys().OnKeyDown(CKey('+'));
  EXPECT_DOUBLE_EQ(rig.y.Value(), 0.525);
  EXPECT_DOUBLE_EQ(rig.x.Value(), 0.525);
  EXPECT_DOUBLE_EQ(rig.z.Value(), 0.525);
  EXPECT_EQ(rig.Captures(), "B|B|B");
  rig.Keys().OnFocusLost(CNoEvent());
  EXPECT_EQ(rig.Captures(), "E|E|E") << "no gesture is left open";

  rig.Keys().OnKeyDown(CKey(Keys::kKeyPageDown));
  rig.Keys().OnKeyUp(CKey(Keys::kKeyPageDown));
  // Page Down takes 0.125 off 0.525, five times an arrow key's step.
  EXPECT_DOUBLE_EQ(rig.y.Value(), 0.4);
  rig.Keys().OnKeyDown(CKey('d'));
  rig.Keys().OnKeyUp(CKey('d'));
  EXPECT_EQ(rig.y.Value(), 0.5);
  // The reset by 'd' captures all three parameters. Y has an earlier pair from Page Down.
  EXPECT_EQ(rig.Captures(), "BE|BEBE|BE");

  rig.Keys().OnKeyDown(CKey('e'));
  EXPECT_EQ(rig.pad.GetKeyboardControl().GetFineEditDialog().GetOpenCount(), 1);
  rig.Mouse().OnLeftDoubleClick(CMouse({3, 4}));
  // The keyboard and the mouse control each have a dialog with its own count, so this is 1 and not
  // 2.
  EXPECT_EQ(rig.pad.GetMouseControl().GetFineEditDialog().GetOpenCount(), 1);
  EXPECT_EQ(rig.x.Value(), 0.5) << "the double click moves nothing";
  rig.pad.SetFineEditDialogEnabled(false);
  rig.Mouse().OnLeftDoubleClick(CMouse({3, 4}));
  // Still 1 from the first double click: once disabled, the second one opens nothing.
  EXPECT_EQ(rig.pad.GetMouseControl().GetFineEditDialog().GetOpenCount(), 1);
}

// Unlike the scratch pad, the press itself sets both values from the position within the widget,
// and the drag then goes on from there in the same capture.
TEST(CGUIInvisibleParamPad, AClickJumpsToThePointThenDrags)
{
  TPadRig<CGUIInvisibleParamPad> rig;
  rig.pad.SetSize(C2DSize(100, 100));
  rig.Mouse().OnLeftButtonDown(CMouse({50, 50}));
  EXPECT_DOUBLE_EQ(rig.x.Value(), 0.5);
  EXPECT_DOUBLE_EQ(rig.y.Value(), 0.5);
  (void)rig.Mouse().OnDragDetect(CMouse({75, 50}));
  EXPECT_DOUBLE_EQ(rig.x.Value(), 0.75) << "the range is the width";
  rig.Mouse().OnLeftButtonUp(CMouse({75, 50}));
  EXPECT_EQ(rig.Captures(), "BE|BE|");
  rig.Mouse().OnLeftButtonDown(CMouse({0, 0}));
  EXPECT_EQ(rig.x.Value(), 0.0);
  EXPECT_EQ(rig.y.Value(), 1.0) << "the top-left corner is y position 1";
  rig.Mouse().OnLeftButtonUp(CMouse({0, 0}));
}

TEST(CGUIImageParamJoystick, TheThumbFollowsThePointerAndSitsInItsBoxBottomRight)
{
  TPadRig<CGUIImageParamJoystick> rig;
  CImageJoystickGraphics& graphics = rig.pad.GetJoystickGraphics();
  for (int state = 0; state < PushableWidget::kStatesCount; ++state)
    graphics.SetThumbImage(state, Solid(C2DSize(10, 10), CColor(0, 200, state * 50)), nullptr);
  graphics.SetThumbSize(C2DSize(-1, -1));
  graphics.SetHMargin(10);
  graphics.SetVMargin(10);
  rig.pad.SetSize(C2DSize(120, 120));
  rig.Set(0.5, 0.5, 0);
  // The thumb takes its image's 10 pixels here, which leaves 120 - 2 * 10 - 10 = 90 pixels of
  // travel. Half of that after the margin is 10 + 45 = 55.
  EXPECT_EQ(graphics.ComputeThumbCorner(), C2DPoint(55, 55));
  rig.Mouse().OnLeftButtonDown(CMouse({60, 60}));
  (void)rig.Mouse().OnDragDetect(CMouse({70, 50}));
  EXPECT_EQ(graphics.ComputeThumbCorner(), C2DPoint(65, 45)) << "pixel for pixel";
  rig.Mouse().OnLeftButtonUp(CMouse({70, 50}));

  graphics.SetThumbSize(C2DSize(16, 16)); // box larger than the image
  // The drag left the thumb off centre. Back in the middle, the 16 pixel box has 84 pixels of
  // travel, so its corner is at 10 + 42 = 52.
  rig.Set(0.5, 0.5, 0);
  CRendering picture(C2DSize(120, 120));
  picture.Draw(graphics);
  const C2DPoint corner = graphics.ComputeThumbCorner(); // 52, 52
  bool opaque = true;
  (void)picture.At(corner.x + 2, corner.y + 2, &opaque);
  EXPECT_FALSE(opaque) << "the box's top-left stays empty";
  // The 10 pixel image fills offsets 6 to 15 of the 16 pixel box, so offset 2 is empty and 15 is
  // its last pixel. Every state's image has green 200, so the state drawn does not matter.
  EXPECT_EQ(picture.At(corner.x + 15, corner.y + 15).green, 200) << "the image meets the box's bottom-right";
  EXPECT_TRUE(graphics.IsTransparent());
}

TEST(CGUIParamMouseCoordinates, WritesThePointerPositionWithoutACapture)
{
  CRecordedParam x, y;
  CGUIParamMouseCoordinates pad(&x.param, &y.param);
  pad.SetSize(C2DSize(11, 21));
  // X is x / (11 - 1) and Y is 1 - y / (21 - 1), so the last pixels reach 0 and 1 exactly. The
  // order matters: the last two points lie outside and must leave the 0.5 written by the third.
  const struct
  {
    C2DPoint at;
    double x, y;
  } cases[] = {{{0, 0}, 0, 1}, {{10, 20}, 1, 0}, {{5, 10}, 0.5, 0.5}, {{11, 5}, 0.5, 0.5}, {{-1, 5}, 0.5, 0.5}};
  for (const auto& c : cases)
  {
    pad.GetMouseTarget()->OnMouseDrag(CMouse(c.at));
    EXPECT_DOUBLE_EQ(x.Value(), c.x) << c.at.x << "," << c.at.y;
    EXPECT_DOUBLE_EQ(y.Value(), c.y) << c.at.x << "," << c.at.y;
  }
  EXPECT_EQ(x.Take() + y.Take(), "");
  // With a width of 1 the divisor, width - 1, would be 0.
  pad.SetSize(C2DSize(1, 21));
  x.param.SetValue(0.3);
  pad.GetMouseTarget()->OnMouseDrag(CMouse({0, 0}));
  EXPECT_EQ(x.Value(), 0.3) << "one pixel wide: X is never written";
}
} // namespace
} // namespace Korva::DataModel::GUIWidgets
