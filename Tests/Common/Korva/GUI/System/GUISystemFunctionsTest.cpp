// The toolkit's platform functions over the off-screen back end: framework
// objects answer for their native views and windows, plain native ones for
// themselves.
#include "Korva/GUI/System/GUISystemFunctions.h"
#include "Common/Korva/GUI/LightWidgetTestSupport.h"
#include "Common/Korva/GUI/OffscreenWidgets.h"

#include <gtest/gtest.h>

namespace Korva::GUI {
namespace {
using Core::C2DPoint;
using Core::C2DSize;
using Testing::Offscreen;
namespace NG = Platform::NativeGUI;

// Checks the free functions that answer questions about native views, windows, cursors and input,
// using the off-screen back end as a platform whose state the tests can set and read. Views and
// windows that belong to a framework object are compared with plain ones, since the functions take
// the framework's answer where there is one. The back end is shared by the tests, so its scale,
// pressed buttons and modifier keys are put back after use, and its list of shown alerts is
// cleared before it is counted.
TEST(GUISystemFunctions, AFrameworkWidgetAnswersForItsView)
{
  Testing::CTestWidget widget;
  widget.SetSize(C2DSize(80, 40));
  widget.SetPosition(C2DPoint(3, 4));
  widget.Create(nullptr);
  widget.View()->SetFrame({3, 4, 90, 45}); // the platform's frame, mid-resize
  // The widget still holds 80 by 40 while the view's frame is already 90 by 45, so the two size
  // functions must read different sources.
  EXPECT_EQ(GetNativeViewSize(widget.GetNativeView()), C2DSize(80, 40));
  EXPECT_EQ(GetNativeViewFrameSize(widget.GetNativeView()), C2DSize(90, 45));
  EXPECT_EQ(GetNativeViewPosition(widget.GetNativeView()), C2DPoint(3, 4));
  EXPECT_EQ(GetNativeViewBackingScaleFactor(widget.GetNativeView()), 1.0);
}

TEST(GUISystemFunctions, PlainViewsAnswerForThemselves)
{
  NG::INativeView* parent = NG::GetNativeGUI().CreateView();
  NG::INativeView* child = NG::GetNativeGUI().CreateView();
  NG::INativeView* other = NG::GetNativeGUI().CreateView();
  parent->AddSubview(*child, NG::EViewOrder::kAbove, nullptr);
  child->SetFrame({5, 6, 10, 10});
  EXPECT_TRUE(IsNativeViewVisible(child));
  // Only the parent is hidden, so the visibility check has to walk up the ancestors rather than
  // read the child's own flag.
  parent->SetHidden(true);
  EXPECT_FALSE(IsNativeViewVisible(child)) << "inside a hidden parent";
  EXPECT_EQ(GetNativeViewParent(child), parent);
  // Moving to another parent keeps the frame's origin, which is relative to the parent, so (5, 6)
  // now counts from the new one.
  SetNativeViewParent(child, other);
  EXPECT_EQ(GetNativeViewParent(child), other);
  EXPECT_EQ(GetNativeViewPosition(child), C2DPoint(5, 6)) << "it keeps its position";
  // Resizing changes the width and height only; the origin (5, 6) must survive in the frame.
  SetNativeViewSize(child, C2DSize(30, 20));
  EXPECT_EQ(child->GetFrame(), (NG::SRect{5, 6, 30, 20}));
  EXPECT_FALSE(IsNativeViewVisible(nullptr));
  EXPECT_EQ(GetNativeViewSize(nullptr), C2DSize(0, 0));
  parent->Destroy();
  other->Destroy();
}

TEST(GUISystemFunctions, CoordinatesConvertThroughTheWindow)
{
  // The window takes the default scale in force when it is created and keeps it, so the default
  // can go back to 1.0 at once without changing the 2.0 expected below.
  Offscreen().SetDefaultScale(2.0);
  NG::INativeWindow* window = NG::GetNativeGUI().CreateWindow({100, 50, 200, 200}, NG::kWindowTitleBar);
  Offscreen().SetDefaultScale(1.0);
  NG::INativeView* view = NG::GetNativeGUI().CreateView();
  view->SetFrame({10, 20, 50, 50});
  window->GetContentView().AddSubview(*view, NG::EViewOrder::kAbove, nullptr);
  C2DPoint point(1, 2);
  NativeViewToScreen(view, point);
  // Window origin, view origin and point add up: 100 + 10 + 1 = 111 and 50 + 20 + 2 = 72. The
  // scale of 2.0 does not enter into it.
  EXPECT_EQ(point, C2DPoint(111, 72));
  ScreenToNativeView(view, point);
  EXPECT_EQ(point, C2DPoint(1, 2));
  EXPECT_EQ(GetNativeViewBackingScaleFactor(view), 2.0);
  C2DPoint inWindow(0, 0);
  NativeWindowToScreen(window, inWindow);
  // The rectangle given to CreateWindow places the content, so the window's own origin lies one
  // title bar height above y = 50.
  EXPECT_EQ(inWindow, C2DPoint(100, 50 - NG::COffscreenWindow::kTitleBarHeight));
  window->Close();
}

// A plug-in's editor lies in its host's window, which is no window of ours:
// its views still have a place on the screen (popup menus open there), and a
// view outside both has none.
TEST(GUISystemFunctions, CoordinatesConvertThroughAHostsForeignWindow)
{
  NG::INativeView* hostWindow = NG::GetNativeGUI().CreateView();
  hostWindow->SetFrame({300, 200, 400, 300});
  // A plain view plays the host's window here. Adopting its handle gives back the same view
  // object, which the assertion below confirms.
  NG::INativeView* foreign = NG::GetNativeGUI().AdoptForeignView(hostWindow->GetNativeHandle());
  ASSERT_EQ(foreign, hostWindow);
  {
    // The inner scope destroys the editor before the host view it was created in.
    Testing::CTestWidget editor;
    editor.SetSize(C2DSize(80, 40));
    editor.SetPosition(C2DPoint(10, 20));
    editor.Create(foreign);
    EXPECT_EQ(editor.GetNativeView()->GetWindow(), nullptr);
    // The editor has no window to ask, so its place comes from the host view's frame: 300 + 10 and
    // 200 + 20.
    EXPECT_EQ(editor.GetScreenPosition(), C2DPoint(310, 220));
    C2DPoint point(1, 2);
    NativeViewToScreen(editor.GetNativeView(), point);
    EXPECT_EQ(point, C2DPoint(311, 222));
    ScreenToNativeView(editor.GetNativeView(), point);
    EXPECT_EQ(point, C2DPoint(1, 2));
  }

  // Unlike the host view above, this parent was never adopted as foreign, so its frame says
  // nothing about the screen and the point must come back unchanged.
  NG::INativeView* loose = NG::GetNativeGUI().CreateView();
  NG::INativeView* inLoose = NG::GetNativeGUI().CreateView();
  loose->SetFrame({50, 60, 100, 100});
  loose->AddSubview(*inLoose, NG::EViewOrder::kAbove, nullptr);
  C2DPoint nowhere(1, 2);
  NativeViewToScreen(inLoose, nowhere);
  EXPECT_EQ(nowhere, C2DPoint(1, 2)) << "a view in no window and no host's window is left as it is";
  loose->Destroy();
  foreign->Destroy();
  hostWindow->Destroy();
}

TEST(GUISystemFunctions, WindowOpacityGoesThroughAFrameworkWindow)
{
  Testing::CTestWindow framed;
  framed.Create();
  Testing::CCount changed(framed.GetOpacityChangedEvent());
  // The event fires only if the call reaches the framework window; setting the native alpha
  // directly would leave listeners untold.
  SetNativeWindowOpacity(framed.GetNativeWindow(), 0.25f);
  EXPECT_EQ(changed.count, 1);
  EXPECT_EQ(GetNativeWindowOpacity(framed.GetNativeWindow()), 0.25f);
  NG::INativeWindow* plain = NG::GetNativeGUI().CreateWindow({0, 0, 10, 10}, 0);
  SetNativeWindowOpacity(plain, 0.75f);
  EXPECT_EQ(plain->GetAlpha(), 0.75f);
  // Without a window the answer is fully opaque.
  EXPECT_EQ(GetNativeWindowOpacity(nullptr), 1.0f);
  plain->Close();
}

TEST(GUISystemFunctions, TheFocusedWidgetDecidesWhetherAutoFocusMayTakeTheKeyboard)
{
  NG::INativeWindow* window = NG::GetNativeGUI().CreateWindow({0, 0, 100, 100}, 0);
  window->Show(true);
  Testing::CTestWidget editor;
  editor.Create(&window->GetContentView());
  // The window has the keys but no widget has the focus yet, so nothing objects.
  EXPECT_TRUE(FocusedWidgetAcceptsKeyboard());
  editor.SetFocus(true);
  EXPECT_EQ(GetKeyNativeWindow(), window);
  EXPECT_TRUE(FocusedWidgetAcceptsKeyboard());
  editor.SetAllowsFocusSteal(false); // a text field being edited
  EXPECT_FALSE(FocusedWidgetAcceptsKeyboard());
  // The question starts from the key window. Once there is none, the editor's refusal no longer
  // counts, although the editor itself has not changed.
  window->ResignKey();
  EXPECT_TRUE(FocusedWidgetAcceptsKeyboard()) << "no key window";
  window->Close();
}

TEST(GUISystemFunctions, MessageBoxesAnswerTheButtonPressed)
{
  // The alerts are recorded in the shared back end, so old ones must go before the count of four
  // below can hold.
  Offscreen().ClearShownAlerts();
  SMessageBoxParameters box;
  box.message = "The file changed.";
  box.title = "Reload?";
  box.buttons[0] = "Reload";
  box.buttons[1] = "Keep";
  box.buttonCount = 2;
  // The queued answer is the index of the button, here \"Keep\", and serves one box only: the next
  // one finds none and ends by its time-out.
  Offscreen().QueueMessageBoxAnswer(1);
  EXPECT_EQ(ShowMessageBox(box), 1);
  box.timeoutSeconds = 3;
  EXPECT_EQ(ShowMessageBox(box), -1) << "dismissed by its time-out";
  SMessageBoxParameters bare;
  // With neither a queued answer nor a time-out, the box answers 0.
  EXPECT_EQ(ShowMessageBox(bare), 0);
  ShowErrorMessage(nullptr, "Could not load the plug-in.", "Error");
  const auto& shown = Offscreen().GetShownAlerts();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].title, "Reload?");
  EXPECT_EQ(shown[0].message, "The file changed.");
  EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Reload", "Keep"}));
  // Entry 3 is the error message, after the three boxes. Its recorded type is the alert style plus
  // 10.
  EXPECT_EQ(shown[3].type, 10 + static_cast<int>(NG::EAlertStyle::kCritical));
}

TEST(GUISystemFunctions, CursorsColoursScalesAndInputState)
{
  // Kinds 14 and -1 must give a usable cursor of kind 0, not null, since callers use the result
  // directly.
  for (int kind : {0, 14, -1})
  {
    NG::INativeCursor* cursor = GetSystemCursor(kind);
    EXPECT_EQ(cursor->GetKind(), 0) << "kind " << kind << " gives the arrow";
    cursor->Release();
  }
  EXPECT_EQ(LoadNativeCursor("anything"), nullptr);
  NG::INativeCursor* hand = GetSystemCursor(1);
  SetCurrentCursor(hand);
  EXPECT_EQ(GetCurrentCursor(), hand);
  hand->Release(); // the platform keeps its own reference while it is current
  EXPECT_EQ(GetCurrentCursor()->GetKind(), 1);
  // Clears the current cursor so that the hand does not stay set in the shared back end.
  SetCurrentCursor(nullptr);
  EXPECT_EQ(ScaleWidth(500), 500);
  EXPECT_EQ(ScaleHeight(7), 7);
  EXPECT_EQ(GetSystemColor(4), Core::CColor(0, 0, 0));
  EXPECT_EQ(GetRectangleOrigin(Core::C2DRectangle(3, 4, 5, 6)), C2DPoint(3, 4));
  // The state is a bit mask, one bit for each button. Button 33 wraps to 33 - 32 = 1 and so reads
  // the bit set here.
  Offscreen().SetMouseButtonsDown(NG::ButtonBit(1));
  Offscreen().SetModifierKeysDown(NG::ModifierBit(Keys::kModifierShift));
  Offscreen().SetMouseScreenPosition({640, 480});
  EXPECT_TRUE(IsMouseButtonPressed(1));
  EXPECT_TRUE(IsMouseButtonPressed(33)) << "modulo 32";
  EXPECT_FALSE(IsMouseButtonPressed(0));
  EXPECT_TRUE(IsModifierKeyPressed(Keys::kModifierShift));
  EXPECT_FALSE(IsModifierKeyPressed(7));
  EXPECT_EQ(GetMouseScreenPosition(static_cast<const void*>(nullptr)), C2DPoint(640, 480));
  // Later tests would otherwise see the button and Shift still held.
  Offscreen().SetMouseButtonsDown(0);
  Offscreen().SetModifierKeysDown(0);
}

} // namespace
} // namespace Korva::GUI
