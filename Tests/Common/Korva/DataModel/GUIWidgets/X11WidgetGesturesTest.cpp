// Widgets in a real window on an Xvfb of the test's own, handled as a user
// would with XTEST: a knob dragged with and without Shift, a momentary
// switch held and released; the window's pixels saved under the build folder
// (GUIWidgets-X11-window.png).
#include "Korva/DataModel/GUIWidgets/Knobs/CGUIImageParamKnob.h"
#include "Korva/DataModel/GUIWidgets/Linear/CGUIImageParamToggleSwitch.h"
#include "Korva/GUI/LightWidget/CLightWidgetAdapter.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Platform/NativeGUI/INativeGUI.h"
#include "Support/CX11ServerTest.h"
#include "Support/CX11WindowPicture.h"

#include "../../GUI/LightWidgetTestSupport.h"
#include "WidgetTestSupport.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>

namespace Korva::DataModel::GUIWidgets {
namespace {
using namespace Testing;
namespace NG = Platform::NativeGUI;

// Drives a knob and a momentary switch in a real X window with faked mouse and key input, then
// checks the values and capture gestures their parameters recorded. SetUp puts both widgets under
// one root, hands the root to an adapter, and creates the window before the adapter, which needs
// it. The helpers fake one input each and pump before returning, so a test can check the result
// straight after a call. Positions are given in the adapter's view, and TearDown closes the window
// before dropping the adapter.
class CPlainWindow : public GUI::CWindow
{
protected:
  bool CreateNative(NG::INativeWindow* parent) override
  {
    return CreateNativeWindow(parent, NG::kWindowTitleBar | NG::kWindowCloseBox);
  }
};

class X11WidgetGestures : public Korva::Testing::CX11ServerTest
{
protected:
  void SetUp() override
  {
    CX11ServerTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so this one has to check for
    // it and stop too.
    if (HasFatalFailure())
      return;
    knobParam.param.SetValue(0.25);
    switchParam.param.SetValue(0);
    auto* root = new GUI::Testing::CTestLight(C2DPoint(0, 0), C2DSize(200, 100), CColor(220, 224, 230));
    knob = new CGUIImageParamKnob(&knobParam.param, nullptr);
    // Each state gets its own green level, rising by 30, so a saved picture shows which state the
    // knob was in.
    for (int state = 0; state < PushableWidget::kStatesCount; ++state)
      knob->GetKnobGraphics().SetImage(state, Solid(C2DSize(40, 40), CColor(40, 60 + 30 * state, 160)), nullptr);
    knob->GetKnobGraphics().SetImagesCount(1);
    knob->GetKnobGraphics().SizeToImages();
    knob->GetControl().SetPositionsCount(-1);
    // With 40 by 40 images the knob spans 20 to 59 across and 30 to 69 down, and the switch 120 to
    // 159 across. The coordinates in the tests rely on this layout.
    knob->SetPosition(C2DPoint(20, 30));
    toggle = new CGUIImageParamToggleSwitch(&switchParam.param);
    for (int state = 0; state < PushableWidget::kStatesCount; ++state)
      toggle->GetImages().SetImage(state, Solid(C2DSize(40, 40), CColor(60 + 45 * state, 50, 50)), nullptr);
    toggle->GetImages().SizeToImages();
    toggle->SetPosition(C2DPoint(120, 30));
    root->InsertChild(knob, true, nullptr);
    root->InsertChild(toggle, true, nullptr);
    adapter = std::make_unique<GUI::CLightWidgetAdapter>(root, true);
    window.SetTitle("Widgets");
    window.SetPosition(C2DPoint(50, 50));
    window.SetSize(C2DSize(200, 100));
    ASSERT_TRUE(window.Create(static_cast<NG::INativeWindow*>(nullptr)));
    ASSERT_TRUE(adapter->Create(window));
    window.Show(true);
    window.SetFocus(true);
    Pump();
    // Drops any gestures logged during setup, so the tests compare only their own.
    knobParam.Take();
    switchParam.Take();
  }
  void TearDown() override
  {
    // TearDown also runs after a failed SetUp, when there may be no native window to close.
    if (window.HasNativeWindow())
      window.Close();
    // Members outlive TearDown, so without this reset the adapter would still exist after the base
    // class has torn down.
    adapter.reset();
    CX11ServerTest::TearDown();
  }

  void MoveTo(int x, int y)
  {
    const NG::SPoint screen = adapter->GetNativeView()->ConvertToScreen({x, y});
    const double scale = m_gui->GetScale();
    // XTEST takes device pixels: at a scale of 2, a screen x of 90 is sent as 180.
    XTestFakeMotionEvent(m_user, DefaultScreen(m_user), static_cast<int>(screen.x * scale),
                         static_cast<int>(screen.y * scale), 0);
    Pump();
  }
  void Button(bool press)
  {
    XTestFakeButtonEvent(m_user, 1, press ? True : False, 0);
    Pump();
  }
  void Shift(bool press)
  {
    // XTEST wants a keycode, so the keysym is looked up in the display's mapping. The key stays
    // down until the matching call with false.
    XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, XK_Shift_L), press ? True : False, 0);
    Pump();
  }
  void SaveWindow(const std::string& name)
  {
    const Window id = static_cast<Window>(window.GetNativeWindow()->GetNativeHandle());
    Korva::Testing::CX11WindowPicture(m_user, id).SavePNG(BuildPath(name));
  }

  // Declared before the adapter, so both parameters are destroyed after it; the widgets were given
  // their addresses.
  CRecordedParam knobParam;
  CRecordedParam switchParam;
  CGUIImageParamKnob* knob = nullptr;
  CGUIImageParamToggleSwitch* toggle = nullptr;
  std::unique_ptr<GUI::CLightWidgetAdapter> adapter;
  CPlainWindow window;
};

TEST_F(X11WidgetGestures, AKnobDragsByItsPixelRangeAndShiftMakesItFine)
{
  MoveTo(40, 65);
  Button(true);
  EXPECT_EQ(knob->GetPushableState().GetValue(), PushableWidget::kPushed);
  MoveTo(40, 50);
  MoveTo(40, 35);
  // Taken while the button is still held, so the pushed knob is in the picture.
  SaveWindow("GUIWidgets-X11-window.png");
  Button(false);
  EXPECT_NEAR(knobParam.Value(), 0.75, 1e-9) << "30 of 60 pixels up";
  // Two moves within one press make a single capture. Take also empties the log for the second
  // drag.
  EXPECT_EQ(knobParam.Take(), "BE");

  Shift(true);
  MoveTo(46, 65); // far enough from the last press not to be a double click
  Button(true);
  MoveTo(46, 35);
  Button(false);
  Shift(false);
  // The same 30 pixels now add 0.5 / 10 = 0.05 to the 0.75 left by the first drag.
  EXPECT_NEAR(knobParam.Value(), 0.8, 1e-9) << "a tenth as far with Shift";
  EXPECT_EQ(knobParam.Take(), "BE");
}

TEST_F(X11WidgetGestures, ASwitchIsOnWhileHeldAndOffWhenDraggedOut)
{
  MoveTo(140, 50);
  Button(true);
  EXPECT_EQ(switchParam.Value(), 1.0);
  // Beyond the switch's right edge but still inside the 200 pixel wide window.
  MoveTo(190, 50);
  EXPECT_EQ(switchParam.Value(), 0.0) << "dragged out";
  MoveTo(140, 50);
  EXPECT_EQ(switchParam.Value(), 1.0) << "back in, still held";
  Button(false);
  EXPECT_EQ(switchParam.Value(), 0.0);
  // One press yields two complete captures, matching the two times the switch went on.
  EXPECT_EQ(switchParam.Take(), "BEBE");
}
} // namespace
} // namespace Korva::DataModel::GUIWidgets
