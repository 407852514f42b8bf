// Input through the off-screen back end: injected native events reach a
// light-widget tree through its host's routing (hover, press, capture,
// focus, the wheel and keys with their filter chains), system widgets move
// the default button with their focus, and handlers that delete their own
// widget or rebuild its parent in the middle of a gesture are safe (the
// sanitizer build checks that nothing freed is touched).
#include "Korva/GUI/Resources/CDefaultButtonManager.h"
#include "LightWidgetTestSupport.h"
#include "OffscreenWidgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Korva::GUI {
namespace {
using Core::C2DPoint;
using Core::C2DSize;
using Testing::CTestLight;
using Testing::CTestLightHost;
using Testing::MouseAt;
namespace NG = Platform::NativeGUI;
using Kind = NG::EMouseEventKind;
constexpr uint32_t kLeft = NG::ButtonBit(0);
constexpr uint32_t kRight = NG::ButtonBit(1);

using CLog = std::vector<std::string>;

// A light widget whose mouse and keyboard targets write what they get into
// a log, as "name:call" (positions where the call has one).
class CRecordingLight : public CTestLight
{
public:
  CRecordingLight(std::string name, CLog& log, C2DPoint at, C2DSize size)
      : CTestLight(at, size), m_mouse(name, log), m_keys(name, log)
  {
  }
  IMouseTarget* GetMouseTarget() override { return &m_mouse; }
  IKeyboardTarget* GetKeyboardTarget() override { return &m_keys; }

private:
  class CMouse : public CMouseTarget
  {
  public:
    CMouse(std::string name, CLog& log) : m_name(std::move(name)), m_log(log) {}
    void Log(const char* call, const IMouseEvent* event = nullptr)
    {
      std::string line = m_name + ":" + call;
      if (event != nullptr)
        line += "@" + std::to_string(event->GetPosition().x) + "," + std::to_string(event->GetPosition().y);
      m_log.push_back(line);
    }
    void OnLeftButtonDown(const IMouseEvent& event) override
    {
      Log("down", &event);
      if (onPress)
        std::exchange(onPress, nullptr)();
    }
    void OnLeftButtonUp(const IMouseEvent& event) override { Log("up", &event); }
    void OnLeftClick(const IMouseEvent&) override { Log("click"); }
    void OnLeftDoubleClick(const IMouseEvent&) override { Log("double"); }
    void OnRightButtonDown(const IMouseEvent&) override { Log("rdown"); }
    void OnRightButtonUp(const IMouseEvent&) override { Log("rup"); }
    void OnRightClick(const IMouseEvent&) override { Log("rclick"); }
    void OnMouseEnter(const IMouseEvent& event) override { Log("enter", &event); }
    void OnMouseMove(const IMouseEvent& event) override { Log("move", &event); }
    void OnMouseLeave(const IEvent&) override { Log("leave"); }
    void OnMouseWheel(const IMouseWheelEvent& event) override
    {
      m_log.push_back(m_name + ":wheel" + std::to_string(event.GetDelta()));
    }
    // Runs once at the next button down, after it was logged.
    std::function<void()> onPress;

  private:
    std::string m_name;
    CLog& m_log;
  };
  class CKeys : public CKeyboardTarget
  {
  public:
    CKeys(std::string name, CLog& log) : m_name(std::move(name)), m_log(log) {}
    bool HandlesKey(const IKeyEvent&) override { return true; }
    void OnKeyDown(const IKeyEvent& event) override { m_log.push_back(m_name + ":key" + std::to_string(event.GetKeyCode())); }
    void OnCharacters(const IKeyEvent& event) override
    {
      m_log.push_back(m_name + ":chars " + (event.GetCharacters() != nullptr ? event.GetCharacters() : ""));
    }
    void OnFocusGained(const IEvent&) override { m_log.push_back(m_name + ":focus"); }
    void OnFocusLost(const IEvent&) override { m_log.push_back(m_name + ":blur"); }

  private:
    std::string m_name;
    CLog& m_log;
  };

public:
  CMouse& Mouse() { return m_mouse; }

private:
  CMouse m_mouse;
  CKeys m_keys;
};

// A key window holding a host whose root (200 x 150) has A (10, 10) and the
// auto-focus B (60, 10), both 40 x 40, and a container C (10, 60) 100 x 60
// that takes no focus, with D (5, 5) 20 x 20 that takes none either.
class TreeInput : public ::testing::Test
{
protected:
  TreeInput()
      : window(NG::GetNativeGUI().CreateWindow({0, 100, 300, 200}, 0)),
        host(new CRecordingLight("root", log, C2DPoint(0, 0), C2DSize(200, 150)))
  {
    host.Create(&window->GetContentView());
    window->Show(true);
    window->MakeKey();
    root = &host.Root();
    a = Add(*root, "A", C2DPoint(10, 10), C2DSize(40, 40));
    b = Add(*root, "B", C2DPoint(60, 10), C2DSize(40, 40));
    b->SetAutoFocus(true);
    c = Add(*root, "C", C2DPoint(10, 60), C2DSize(100, 60));
    c->SetAcceptFocus(false);
    d = Add(*c, "D", C2DPoint(5, 5), C2DSize(20, 20));
    d->SetAcceptFocus(false);
  }
  ~TreeInput() override { window->Close(); }

  CRecordingLight* Add(ILightWidget& parent, const char* name, C2DPoint at, C2DSize size)
  {
    auto* widget = new CRecordingLight(name, log, at, size);
    parent.InsertChild(widget, true, nullptr);
    return widget;
  }
  void Send(Kind kind, int x, int y, uint32_t buttons = 0, int button = 0)
  {
    host.View()->DispatchMouse(MouseAt(kind, x, y, buttons, button));
  }
  // The log since the last call, without the focus lines.
  CLog Take(bool withFocus = false)
  {
    CLog taken;
    for (const std::string& line : log)
      if (withFocus || (line.find(":focus") == std::string::npos && line.find(":blur") == std::string::npos))
        taken.push_back(line);
    log.clear();
    return taken;
  }
  ILightWidget* Focus() { return host.Manager().GetFocus(); }
  ILightWidget* Capture() { return host.Manager().GetCapture(); }

  CLog log;
  NG::INativeWindow* window;
  CTestLightHost host;
  ILightWidget* root = nullptr;
  CRecordingLight* a = nullptr;
  CRecordingLight* b = nullptr;
  CRecordingLight* c = nullptr;
  CRecordingLight* d = nullptr;
};

TEST_F(TreeInput, HoverGivesEnterMoveAndLeaveInTheWidgetsCoordinates)
{
  Send(Kind::kEnter, 190, 140);
  Send(Kind::kMove, 20, 20);
  Send(Kind::kMove, 21, 22);
  EXPECT_EQ(Take(), (CLog{"root:enter@190,140", "root:leave", "A:enter@10,10", "A:move@11,12"}));
  EXPECT_TRUE(a->IsMouseOver());
  EXPECT_EQ(a->GetState().GetValue(), IWidgetBase::kHover);
  // Straight from A onto B: a leave and an enter, no move.
  Send(Kind::kMove, 70, 20);
  EXPECT_EQ(Take(), (CLog{"A:leave", "B:enter@10,10"}));
  EXPECT_FALSE(a->IsMouseOver());
  // A point on a child's left column belongs to the parent.
  Send(Kind::kMove, 60, 20);
  EXPECT_EQ(Take(), (CLog{"B:leave", "root:enter@60,20"}));
  Send(Kind::kLeave, 0, 0);
  EXPECT_EQ(Take(), (CLog{"root:leave"}));
}

TEST_F(TreeInput, APressCapturesUntilTheReleaseAndClicksOnlyInside)
{
  Send(Kind::kMove, 20, 20);
  Send(Kind::kButtonDown, 20, 20, kLeft);
  EXPECT_EQ(Capture(), a);
  EXPECT_EQ(Focus(), a);
  Send(Kind::kMove, 120, 20, kLeft); // out of A, over B, with the button held
  Send(Kind::kMove, 130, 25, kLeft);
  Send(Kind::kMove, 30, 30, kLeft); // back inside
  Send(Kind::kButtonUp, 31, 31);
  EXPECT_EQ(Take(), (CLog{"A:enter@10,10", "A:down@10,10", "A:leave", "A:move@110,10", "A:move@120,15",
                          "A:enter@20,20", "A:up@21,21", "A:click"}));
  EXPECT_EQ(Capture(), nullptr);
  // Released outside: the button-up but no click.
  Send(Kind::kButtonDown, 20, 20, kLeft);
  Send(Kind::kMove, 150, 20, kLeft);
  Send(Kind::kButtonUp, 150, 20);
  EXPECT_EQ(Take(), (CLog{"A:down@10,10", "A:leave", "A:move@140,10", "A:up@140,10"}));
}

TEST_F(TreeInput, ReleasingTheLeftButtonWithTheRightHeldKeepsTheCapture)
{
  Send(Kind::kButtonDown, 20, 20, kLeft);
  Send(Kind::kButtonDown, 20, 20, kLeft | kRight, 1);
  Send(Kind::kButtonUp, 20, 20, kRight, 0);
  EXPECT_EQ(Capture(), a);
  Send(Kind::kButtonUp, 20, 20, 0, 1);
  EXPECT_EQ(Capture(), nullptr);
}

TEST_F(TreeInput, APressGivesTheFocusToTheDeepestFocusableWidgetUnderIt)
{
  Send(Kind::kButtonDown, 20, 70, kLeft); // on D, inside C: neither takes the focus
  EXPECT_EQ(Capture(), d);
  EXPECT_EQ(Focus(), root);
  Send(Kind::kButtonUp, 20, 70);
  // A press where no widget takes the mouse clears the capture and leaves the focus.
  a->SetFocus(true);
  root->SetMouseSensitive(false);
  Send(Kind::kButtonDown, 190, 140, kLeft);
  EXPECT_EQ(Capture(), nullptr);
  EXPECT_EQ(Focus(), a);
  // A disabled container still passes the mouse to its enabled children.
  c->SetEnabled(false);
  Send(Kind::kButtonDown, 20, 70, kLeft);
  EXPECT_EQ(Capture(), d);
}

TEST_F(TreeInput, TheMouseEnteringAnAutoFocusWidgetGivesItTheFocus)
{
  Send(Kind::kMove, 70, 20);
  EXPECT_EQ(Focus(), b);
  EXPECT_EQ(b->GetState().GetValue(), IWidgetBase::kHover);
  // The focused widget may forbid the steal: a text field being edited.
  a->SetFocus(true);
  Send(Kind::kMove, 20, 20);
  a->SetAllowsFocusSteal(false);
  Send(Kind::kMove, 70, 20);
  EXPECT_EQ(Focus(), a);
  a->SetAllowsFocusSteal(true);
  host.SetAllowsFocusSteal(false);
  Send(Kind::kMove, 20, 20);
  Send(Kind::kMove, 70, 20);
  EXPECT_EQ(Focus(), a) << "the host's own flag forbids it too";
}

// A change under a still mouse (a widget shown, moved or enabled) gives the
// focus to the auto-focus widget now under it.
TEST_F(TreeInput, ChangesUnderAStillMouseUpdateTheAutoFocus)
{
  Send(Kind::kEnter, 190, 140); // the host knows the mouse is over it
  const NG::SRect content = window->GetContentRect();
  Testing::Offscreen().SetMouseScreenPosition({content.x + 80, content.y + 30}); // over B
  b->Show(false);
  EXPECT_EQ(Focus(), nullptr);
  b->Show(true);
  EXPECT_EQ(Focus(), b);
  a->SetFocus(true);
  b->SetEnabled(false);
  b->SetEnabled(true);
  EXPECT_EQ(Focus(), b);
  Testing::Offscreen().SetMouseScreenPosition({0, 0});
}

TEST_F(TreeInput, WheelAndKeysGoToTheFocusedWidgetAndItsFilterChains)
{
  NG::SMouseEvent wheel = MouseAt(Kind::kWheel, 70, 20);
  wheel.wheelDelta = -3;
  host.View()->DispatchMouse(wheel);
  EXPECT_TRUE(Take().empty()) << "without a focus the wheel goes nowhere";
  a->SetFocus(true);
  host.View()->DispatchMouse(wheel); // over B, but A has the focus
  EXPECT_EQ(Take(), (CLog{"A:wheel-3"}));
  // A filter that takes Enter only.
  struct CEnterOnly : IKeyEventFilter
  {
    bool Accepts(const IKeyEvent& event) override { return event.GetKeyCode() == Keys::kKeyEnter; }
  } enterOnly;
  int entered = 0;
  struct CCounter : Core::TIArgCommand<const IKeyEvent&>
  {
    int* count;
    void Execute(const IKeyEvent&) override { ++*count; }
  } counter;
  counter.count = &entered;
  a->GetKeyDownFilter(&enterOnly).AddListener(counter);
  host.View()->DispatchKey(Testing::KeyDown(Keys::kKeyEnter));
  host.View()->DispatchKey(Testing::KeyDown(Keys::kKeyCharacter, "\xC3\xA9"));
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(Take(), (CLog{"A:key1", "A:key0", "A:chars \xC3\xA9"}));
  a->GetKeyDownFilter(&enterOnly).RemoveListener(&counter);
}

TEST_F(TreeInput, TheHostLosingTheNativeFocusDropsTheLightFocusAndTheCapture)
{
  Send(Kind::kButtonDown, 20, 20, kLeft);
  ASSERT_EQ(Focus(), a);
  EXPECT_TRUE(a->HasFocus());
  window->SetFocusedView(nullptr);
  EXPECT_EQ(Focus(), nullptr);
  EXPECT_EQ(Capture(), nullptr);
  EXPECT_EQ(Take(true), (CLog{"A:focus", "A:down@10,10", "A:blur"}));
}

// A touch of the host, in its coordinates.
class CTouch : public virtual IMultiTouchEvent
{
public:
  CTouch(int64_t id, int x, int y) : m_id(id), m_position(x, y) {}
  INativeEvent* GetNativeEvent() const override { return m_native.GetNativeEvent(); }
  C2DPoint GetPosition() const override { return m_position; }
  bool IsModifierDown(int) const override { return false; }
  double GetPressure() const override { return 1.0; }
  int64_t GetTouchId() const override { return m_id; }

private:
  Private::CDummyEvent m_native;
  int64_t m_id;
  C2DPoint m_position;
};

// Widgets without touch targets of their own take touches as mouse presses.
TEST_F(TreeInput, ATouchIsAPressOfTheWidgetItBeganOn)
{
  IMultiTouchTarget* touches = host.Input().GetMouseTarget().GetMultiTouchTarget();
  ASSERT_NE(touches, nullptr);
  touches->OnTouchBegan(CTouch(7, 20, 20));
  EXPECT_EQ(host.Manager().GetTouchWidget(7), a);
  EXPECT_EQ(Focus(), a);
  (void)touches->OnTouchMoved(CTouch(7, 24, 22));
  touches->OnTouchEnded(CTouch(7, 24, 22));
  EXPECT_EQ(host.Manager().GetTouchWidget(7), nullptr);
  EXPECT_EQ(Take(), (CLog{"A:enter@10,10", "A:down@10,10", "A:move@14,12", "A:up@14,12", "A:click", "A:leave"}));
  // A touch cancelled goes without a position; one that began on nothing is forgotten.
  touches->OnTouchBegan(CTouch(8, 20, 20));
  a->Show(false);
  touches->OnTouchCancelled(CTouch(8, 0, 0));
  EXPECT_EQ(host.Manager().GetTouchWidget(8), nullptr);
}

// Handlers that delete their own widget, or rebuild their parent, while the
// gesture goes on: later events find other widgets or none.
TEST_F(TreeInput, AHandlerDeletingItsWidgetMidGestureIsSafe)
{
  const ILightWidget* deleted = a; // compared, never used
  a->Mouse().onPress = [&] { root->RemoveChild(a), delete a; };
  Send(Kind::kMove, 20, 20);
  Send(Kind::kButtonDown, 20, 20, kLeft);
  EXPECT_EQ(Capture(), nullptr);
  EXPECT_NE(Focus(), deleted);
  Send(Kind::kMove, 25, 25, kLeft);
  Send(Kind::kButtonUp, 25, 25);
  Send(Kind::kButtonDown, 20, 20, kLeft, 0);
  Send(Kind::kButtonUp, 20, 20);
  const CLog lines = Take();
  EXPECT_EQ(lines.front(), "A:enter@10,10");
  EXPECT_EQ(lines[1], "A:down@10,10");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return line[0] == 'A'; }), 2);
}

TEST_F(TreeInput, AHandlerRebuildingItsParentMidGestureIsSafe)
{
  d->Mouse().onPress = [&] {
    c->RemoveAllChildren(); // D goes with the rest of the container's content
    Add(*c, "E", C2DPoint(5, 5), C2DSize(20, 20));
  };
  Send(Kind::kMove, 20, 70);
  Send(Kind::kButtonDown, 20, 70, kLeft);
  Send(Kind::kMove, 21, 71, kLeft);
  Send(Kind::kButtonUp, 21, 71);
  Send(Kind::kMove, 22, 72);
  EXPECT_EQ(Take(), (CLog{"D:enter@5,5", "D:down@5,5", "E:enter@6,6", "E:up@6,6", "E:move@7,7"}));
}

// Releasing the input before the content is rebuilt (a dialog's) clears the
// capture too: the pressed widget goes with the content, and the rest of
// the gesture must not reach it.
TEST_F(TreeInput, ReleasingTheInputClearsFocusHoverAndCapture)
{
  Send(Kind::kMove, 20, 20);
  Send(Kind::kButtonDown, 20, 20, kLeft);
  ASSERT_EQ(Capture(), a);
  host.Input().ReleaseInput();
  EXPECT_EQ(Capture(), nullptr);
  EXPECT_EQ(Focus(), nullptr);
  EXPECT_EQ(host.Input().GetMouseRouter().GetHovered(), nullptr);
  Send(Kind::kMove, 25, 25, kLeft);
  Send(Kind::kButtonUp, 25, 25);
  const CLog lines = Take();
  EXPECT_EQ(lines.back(), "root:up@25,25");
}

// System widgets: the default button follows the tracked buttons' focus,
// as clicks move it over the off-screen views.
class CClickableButton : public Testing::CTestButton
{
protected:
  void RouteMouse(const NG::SMouseEvent& event) override
  {
    if (event.kind == Kind::kButtonDown)
      SetFocus(true);
  }
};

TEST(DefaultButton, FollowsTheFocusOfTheTrackedButtons)
{
  NG::INativeWindow* window = NG::GetNativeGUI().CreateWindow({0, 0, 300, 100}, 0);
  window->Show(true);
  CClickableButton ok, cancel, other;
  for (CClickableButton* button : {&ok, &cancel, &other})
  {
    button->SetSize(C2DSize(80, 25));
    button->Create(&window->GetContentView());
  }
  CDefaultButtonManager manager;
  manager.AddButton(&ok);
  manager.AddButton(&ok); // twice: made the default twice, as once
  manager.SetDefaultButton(&cancel); // tracked by being made the default
  EXPECT_TRUE(cancel.IsDefault());
  ok.View()->DispatchMouse(MouseAt(Kind::kButtonDown, 5, 5, kLeft));
  EXPECT_EQ(manager.GetDefaultButton(), &ok);
  EXPECT_TRUE(ok.IsDefault());
  EXPECT_FALSE(cancel.IsDefault());
  // Focus moving to an untracked widget leaves the last default.
  other.View()->DispatchMouse(MouseAt(Kind::kButtonDown, 5, 5, kLeft));
  EXPECT_EQ(manager.GetDefaultButton(), &ok);
  manager.SetDefaultButton(&ok);
  EXPECT_TRUE(ok.IsDefault());
  manager.SetDefaultButton(nullptr);
  EXPECT_EQ(manager.GetDefaultButton(), nullptr);
  EXPECT_TRUE(ok.IsDefault()) << "a null default changes no mark";
  manager.SetDefaultButton(&cancel);
  manager.RemoveAllButtons();
  EXPECT_EQ(manager.GetDefaultButton(), nullptr) << "the buttons may go now";
  const int marks = ok.marks;
  ok.View()->DispatchMouse(MouseAt(Kind::kButtonDown, 5, 5, kLeft));
  EXPECT_EQ(ok.marks, marks) << "focus changes of former buttons move nothing";
  window->Close();
}

// The defect the removal of all buttons mends: a dialog's buttons go, and
// a later SetDefaultButton must not clear the mark of a destroyed one.
TEST(DefaultButton, ADestroyedDefaultIsNeverTouchedAgain)
{
  Testing::CTestButton kept; // outlives the manager, which tracks it
  CDefaultButtonManager manager;
  {
    Testing::CTestButton doomed;
    manager.SetDefaultButton(&doomed);
    manager.RemoveAllButtons();
  }
  manager.SetDefaultButton(&kept); // would call SetDefault(false) on the freed button
  EXPECT_TRUE(kept.IsDefault());
}

} // namespace
} // namespace Korva::GUI
