// The native window over the off-screen back end: its keys, its close box,
// its parent and its content.
#include "Korva/DataModel/Capture/CCaptureText.h"
#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Dialogs/CDialogBackground.h"
#include "Korva/GUI/LightWidget/CLightWidgetAdapter.h"
#include "Korva/GUI/Native/CWidgetAdapter.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/Widgets/CButton.h"
#include "Korva/GUI/Widgets/CTextEditBoxBase.h"
#include "LightWidgetTestSupport.h"
#include "OffscreenWidgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using namespace Korva::GUI;
namespace NG = Korva::Platform::NativeGUI;
using Korva::Core::C2DPoint;
using Korva::Core::C2DSize;
using Korva::GUI::Testing::CTestLight;

// A window whose keyboard target takes only the keys it is told to.
class CKeyWindow : public CWindow
{
public:
  explicit CKeyWindow(std::vector<std::string>& log, std::string name, bool takesKeys)
      : m_keys(log, std::move(name), takesKeys)
  {
    SetSize(C2DSize(200, 100));
  }
  IKeyboardTarget& GetKeyboardTarget() override { return m_keys; }
  NG::COffscreenWindow& Native() { return *static_cast<NG::COffscreenWindow*>(GetNativeWindow()); }

protected:
  bool CreateNative(NG::INativeWindow* parent) override
  {
    return CreateNativeWindow(parent, NG::kWindowTitleBar | NG::kWindowCloseBox);
  }

private:
  class CKeys : public CKeyboardTarget
  {
  public:
    CKeys(std::vector<std::string>& log, std::string name, bool takes) : m_log(log), m_name(std::move(name)), m_takes(takes) {}
    bool HandlesKey(const IKeyEvent&) override { return m_takes; }
    void OnKeyDown(const IKeyEvent& event) override { m_log.push_back(m_name + ":" + std::to_string(event.GetKeyCode())); }

  private:
    std::vector<std::string>& m_log;
    std::string m_name;
    bool m_takes;
  };
  CKeys m_keys;
};

// A window opened over another (a plug-in's editor over the main window)
// sits on its middle, moved back onto the screen where it would leave it.
TEST(NativeWindow, AWindowCentredOnAnotherStaysOnTheScreen)
{
  const struct
  {
    NG::SRect owner;
    int x;
    int y;
  } cases[] = {
      {{100, 100, 800, 600}, 350, 350}, // inside the owner
      {{0, 0, 200, 100}, 0, 0},         // larger than an owner in the corner
      {{1800, 1000, 400, 300}, 1620, 980},
  };
  for (const auto& c : cases)
  {
    Testing::CTestWindow owner;
    Testing::CTestWindow window;
    window.SetSize(C2DSize(300, 100));
    ASSERT_TRUE(owner.Create());
    ASSERT_TRUE(window.Create());
    owner.GetNativeWindow()->SetFrame(c.owner);
    CenterWindowOn(window, owner.GetNativeWindow());
    const NG::SRect frame = window.GetNativeWindow()->GetFrame();
    EXPECT_EQ(frame.x, c.x) << c.owner.x;
    EXPECT_EQ(frame.y, c.y) << c.owner.x;
  }
}

TEST(NativeWindow, EscapeClosesWhenAskedAndOtherKeysGoToTheParentOnce)
{
  std::vector<std::string> log;
  CKeyWindow parent(log, "parent", true);
  CKeyWindow child(log, "child", false);
  ASSERT_TRUE(parent.Create(static_cast<NG::INativeWindow*>(nullptr)));
  ASSERT_TRUE(child.Create(static_cast<IWindow&>(parent)));
  EXPECT_EQ(child.GetParentWindow(), parent.GetNativeWindow());
  EXPECT_EQ(child.Native().GetOwner(), parent.GetNativeWindow());
  child.Native().DispatchKey(Testing::KeyDown(Keys::kKeyTab, "\t"));
  EXPECT_EQ(log, (std::vector<std::string>{"parent:3"}));
  // Escape without close-on-escape goes the same way; with it the window closes.
  child.Native().DispatchKey(Testing::KeyDown(Keys::kKeyEsc, "\x1b"));
  EXPECT_TRUE(child.HasNativeWindow());
  child.SetCloseOnEscape(true);
  child.Native().DispatchKey(Testing::KeyDown(Keys::kKeyEsc, "\x1b"));
  EXPECT_FALSE(child.HasNativeWindow());
  EXPECT_EQ(log, (std::vector<std::string>{"parent:3", "parent:4"}));
}

TEST(NativeWindow, HideOnCloseKeepsTheWindowAndAChildClosesWithItsParent)
{
  std::vector<std::string> log;
  CKeyWindow parent(log, "parent", true);
  CKeyWindow child(log, "child", true);
  ASSERT_TRUE(parent.Create(static_cast<NG::INativeWindow*>(nullptr)));
  parent.GetNativeWindow()->SetLevel(3);
  ASSERT_TRUE(child.Create(static_cast<IWindow&>(parent)));
  // A child below its parent is raised to the parent's level.
  EXPECT_EQ(child.GetNativeWindow()->GetLevel(), 3);
  Testing::CCount closedByUser(parent.GetClosedByUserEvent());
  parent.SetHideOnClose(true);
  EXPECT_FALSE(parent.Native().PressCloseBox());
  EXPECT_TRUE(parent.HasNativeWindow());
  EXPECT_FALSE(parent.IsVisible());
  EXPECT_EQ(closedByUser.Take(), 0);
  parent.SetHideOnClose(false);
  EXPECT_TRUE(parent.Native().PressCloseBox());
  EXPECT_EQ(closedByUser.Take(), 1);
  EXPECT_FALSE(child.HasNativeWindow());
}

TEST(NativeWindow, AWidgetMadeInAWindowIsItsContentAtTheOriginNotOwned)
{
  std::vector<std::string> log;
  auto window = std::make_unique<CKeyWindow>(log, "w", true);
  ASSERT_TRUE(window->Create(static_cast<NG::INativeWindow*>(nullptr)));
  CLightWidgetAdapter content(new CTestLight(C2DPoint(0, 0), C2DSize(150, 80)), true);
  content.SetPosition(C2DPoint(30, 30));
  ASSERT_TRUE(content.Create(static_cast<IWindow&>(*window)));
  EXPECT_EQ(window->GetContent(), &content);
  EXPECT_EQ(content.GetPosition(), C2DPoint(0, 0));
  EXPECT_EQ(window->GetClientSize(), C2DSize(150, 80));
  EXPECT_EQ(content.GetNativeView()->GetSuperview(), &window->GetNativeWindow()->GetContentView());
  // The window goes first: the content, not owned, stays (without its view).
  window.reset();
  EXPECT_EQ(content.GetNativeView(), nullptr);
}

TEST(NativeWindow, AnAdaptedViewWorksAgainAsItsOwnAfterDetach)
{
  NG::INativeView* view = NG::GetNativeGUI().CreateView();
  view->SetFrame({0, 0, 80, 40});
  IWidget* adapter = CWidgetAdapter::AdapterForView(view);
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(CWidgetAdapter::AdapterForView(view), adapter);
  EXPECT_EQ(adapter->GetSize(), C2DSize(80, 40));
  dynamic_cast<CWidgetAdapter*>(adapter)->Detach();
  EXPECT_EQ(view->GetClient(), nullptr);
  EXPECT_EQ(CWidgetAdapter::FindAdapterForView(view), nullptr);
  delete dynamic_cast<IObjectAdapter*>(adapter);
  // A view with an adapter that is destroyed takes its adapter with it.
  const int live = CWidgetAdapter::GetLiveCount();
  ASSERT_NE(CWidgetAdapter::AdapterForView(view), nullptr);
  EXPECT_EQ(CWidgetAdapter::GetLiveCount(), live + 1);
  view->Destroy();
  EXPECT_EQ(CWidgetAdapter::GetLiveCount(), live);
}
} // namespace

namespace {
// A dialog of the toolkit's widgets that keeps the default keyboard target.
class CFieldsWindow : public CWindow
{
public:
  NG::COffscreenWindow& Native() { return *static_cast<NG::COffscreenWindow*>(GetNativeWindow()); }

protected:
  bool CreateNative(NG::INativeWindow* parent) override
  {
    return CreateNativeWindow(parent, NG::kWindowTitleBar | NG::kWindowCloseBox | NG::kWindowDialog);
  }
};

struct SField
{
  Korva::DataModel::CCaptureText value;
  Widgets::CTextEditBoxBase box{value};
};
} // namespace

// Tab walks the window's fields and buttons as they read (a button a pixel
// higher than the field beside it comes after it), Shift+Tab back, round the
// ends, past a hidden field, a field on a hidden page and a disabled one.
// A field reached so comes with its text selected: typing replaces it.
TEST(NativeWindow, TabWalksTheWindowsTabStopsInReadingOrder)
{
  CFieldsWindow window;
  Dialogs::CDialogBackground content;
  Dialogs::CDialogBackground hiddenPage;
  SField path, rate, hidden, onHiddenPage, disabled;
  Widgets::CButton browse;
  Widgets::CButton ok;
  content.SetSize(C2DSize(400, 300));
  hiddenPage.SetSize(C2DSize(200, 40));
  const struct
  {
    CWidget* widget;
    C2DPoint position;
    C2DSize size;
  } layout[] = {
      {&ok, C2DPoint(300, 260), C2DSize(80, 25)},
      {&rate.box, C2DPoint(10, 80), C2DSize(60, 22)},
      {&browse, C2DPoint(320, 40), C2DSize(70, 25)},
      {&path.box, C2DPoint(10, 41), C2DSize(300, 22)},
      {&hidden.box, C2DPoint(10, 110), C2DSize(60, 22)},
      {&disabled.box, C2DPoint(10, 200), C2DSize(60, 22)},
      {&hiddenPage, C2DPoint(10, 140), C2DSize(200, 40)},
  };
  ASSERT_TRUE(window.Create(static_cast<NG::INativeWindow*>(nullptr)));
  ASSERT_TRUE(content.Create(static_cast<IWindow&>(window)));
  for (const auto& item : layout)
  {
    item.widget->SetPosition(item.position);
    item.widget->SetSize(item.size);
    ASSERT_TRUE(item.widget->CreateIn(content));
  }
  ASSERT_TRUE(onHiddenPage.box.CreateIn(hiddenPage));
  rate.value.SetValue("44100");
  hidden.box.Show(false);
  hiddenPage.Show(false);
  disabled.box.SetEnabled(false);
  window.Show(true);

  const std::vector<CWidget*> order = {&path.box, &browse, &rate.box, &ok};
  auto focused = [&] {
    for (size_t index = 0; index < order.size(); ++index)
      if (order[index]->HasFocus())
        return static_cast<int>(index);
    return -1;
  };
  const uint32_t shift = NG::ModifierBit(Keys::kModifierShift);
  const struct
  {
    uint32_t modifiers;
    int focused;
  } steps[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 0}, {shift, 3}, {shift, 2}};
  for (const auto& step : steps)
  {
    window.Native().DispatchKey(Testing::KeyDown(Keys::kKeyTab, "\t", step.modifiers));
    EXPECT_EQ(focused(), step.focused) << (step.modifiers != 0 ? "Shift+Tab" : "Tab");
  }
  EXPECT_FALSE(hidden.box.HasFocus() || onHiddenPage.box.HasFocus() || disabled.box.HasFocus());
  EXPECT_EQ(rate.box.GetEditState().GetSelectedText(), "44100");
  window.Native().DispatchKey(Testing::KeyDown(0, "4"));
  EXPECT_STREQ(rate.value.GetValue(), "4");
}

// Enter in a field commits it; when nobody listens to the field's Enter, the
// window's default button takes the key, as in the desktop's dialogs. A
// field whose Enter is listened to keeps the key.
TEST(NativeWindow, EnterInAFieldNobodyListensToClicksTheDefaultButton)
{
  // The window's default button outlives the window, which knows it.
  Widgets::CButton ok;
  CFieldsWindow window;
  Dialogs::CDialogBackground content;
  SField plain, listened;
  content.SetSize(C2DSize(300, 200));
  ASSERT_TRUE(window.Create(static_cast<NG::INativeWindow*>(nullptr)));
  ASSERT_TRUE(content.Create(static_cast<IWindow&>(window)));
  plain.box.SetPosition(C2DPoint(10, 10));
  listened.box.SetPosition(C2DPoint(10, 50));
  ok.SetPosition(C2DPoint(200, 160));
  for (CWidget* widget : {static_cast<CWidget*>(&plain.box), static_cast<CWidget*>(&listened.box),
                          static_cast<CWidget*>(&ok)})
    ASSERT_TRUE(widget->CreateIn(content));
  window.GetDefaultButtonManager().AddButton(&ok);
  window.GetDefaultButtonManager().SetDefaultButton(&ok);
  window.Show(true);
  Testing::CCount clicks(ok.GetClickedEvent());
  Testing::CCount entered(listened.box.GetEnterEvent());
  auto typeAndEnter = [](SField& field, const char* text) {
    auto& view = *static_cast<NG::COffscreenView*>(field.box.GetNativeView());
    field.box.SetFocus(true);
    view.DispatchKey(Testing::KeyDown(Keys::kKeyCharacter, text));
    NG::SKeyEvent enter = Testing::KeyDown(Keys::kKeyEnter, "\r");
    view.DispatchKey(enter);
    enter.kind = NG::EKeyEventKind::kKeyUp;
    view.DispatchKey(enter);
  };

  typeAndEnter(plain, "7");
  EXPECT_STREQ(plain.value.GetValue(), "7");
  EXPECT_EQ(clicks.Take(), 1);
  typeAndEnter(listened, "8");
  EXPECT_STREQ(listened.value.GetValue(), "8");
  EXPECT_EQ(entered.Take(), 1);
  EXPECT_EQ(clicks.Take(), 0);
}

