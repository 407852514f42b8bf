// Windows under a window manager (openbox on an Xvfb of the test's own), as
// most desktop users run them: the manager reparents, places and maps the
// top-level windows and is asked for every configure and map of the root's
// children, in its own time. What the toolkit lays out must reach the
// server as laid out, whenever the manager answers.
#include "Korva/GUI/Native/CWidget.h"
#include "Platform/NativeGUI/INativeGUI.h"
#include "Platform/NativeGUI/INativeView.h"
#include "Platform/NativeGUI/INativeWindow.h"
#include "Support/CWindowManager.h"
#include "Support/CX11ServerTest.h"
#include "Support/X11ViewGeometry.h"

#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
using Korva::Core::C2DPoint;
using Korva::Core::C2DSize;
using Korva::Testing::CPlainTestWidget;
using Korva::Testing::CPlainTestWindow;

class X11WindowManager : public Korva::Testing::CX11ServerTest
{
protected:
  void SetUp() override
  {
    CX11ServerTest::SetUp();
    m_manager = std::make_unique<Korva::Testing::CWindowManager>(m_server->GetDisplay());
    ASSERT_TRUE(m_manager->IsRunning()) << "openbox did not start";
  }
  void TearDown() override
  {
    m_widgets.clear();
    m_window.reset();
    m_manager.reset();
    CX11ServerTest::TearDown();
  }

  // A widget made in the parent where views are first made (the top left,
  // no size), then laid out, as panes and tables lay out their rows.
  CPlainTestWidget& LayOutIn(Korva::GUI::IWidget& parent, C2DPoint at, C2DSize size)
  {
    m_widgets.push_back(std::make_unique<CPlainTestWidget>());
    CPlainTestWidget& widget = *m_widgets.back();
    widget.SetSize(C2DSize(0, 0));
    EXPECT_TRUE(widget.CreateIn(parent));
    widget.SetPosition(at);
    widget.SetSize(size);
    return widget;
  }
  // The manager's answers come after its frame is up: time for them.
  void Settle()
  {
    ASSERT_TRUE(m_manager->WaitUntilPlaced(static_cast<Window>(m_window->GetNativeWindow()->GetNativeHandle()),
                                           [this] { Pump(1); }));
  }

  std::unique_ptr<Korva::Testing::CWindowManager> m_manager;
  std::unique_ptr<CPlainTestWindow> m_window;
  CPlainTestWidget m_content;
  std::vector<std::unique_ptr<CPlainTestWidget>> m_widgets;
};

// A pane made with no size holds rows laid out after it was made; more rows
// come after the window is up. Every view stays where the toolkit put it.
TEST_F(X11WindowManager, ViewsLaidOutBeforeAndAfterTheWindowShowsStayWhereTheyWerePut)
{
  m_window = std::make_unique<CPlainTestWindow>();
  m_window->SetTitle("Laid out");
  m_window->SetPosition(C2DPoint(100, 80));
  m_window->SetSize(C2DSize(560, 480));
  ASSERT_TRUE(m_window->Create(static_cast<Korva::Platform::NativeGUI::INativeWindow*>(nullptr)));
  m_content.SetSize(C2DSize(560, 480));
  ASSERT_TRUE(m_content.Create(*m_window));
  CPlainTestWidget& pane = LayOutIn(m_content, C2DPoint(10, 33), C2DSize(540, 430));
  for (int row = 0; row < 16; ++row)
  {
    LayOutIn(pane, C2DPoint(10, 10 + 25 * row), C2DSize(120, 20));
    LayOutIn(pane, C2DPoint(140, 10 + 25 * row), C2DSize(200, 22));
  }
  m_window->Show(true);
  Settle();
  for (int row = 16; row < 20; ++row)
    LayOutIn(pane, C2DPoint(140, 10 + 25 * row), C2DSize(200, 22));
  Settle();

  const std::vector<std::string> misplaced =
    Korva::Testing::ViewsOffTheirFrames(m_user, m_window->GetNativeWindow()->GetContentView());
  EXPECT_TRUE(misplaced.empty()) << misplaced.size() << " views misplaced, the first: " << misplaced.front();
  m_window->Close();
  Pump();
}

// The product as a plug-in: a window of ours (a hosted plug-in's editor)
// belongs to the host's top-level window that the product's editor lies
// in, two windows down inside it, and not to the manager's frame around it
// nor to the window it was handed.
TEST_F(X11WindowManager, AWindowOwnedThroughAHostsViewBelongsToTheHostsTopLevelWindow)
{
  const Window hostTopLevel = XCreateSimpleWindow(m_user, DefaultRootWindow(m_user), 50, 50, 600, 400, 0, 0, 0);
  const Window hostPane = XCreateSimpleWindow(m_user, hostTopLevel, 0, 30, 600, 370, 0, 0, 0);
  const Window handed = XCreateSimpleWindow(m_user, hostPane, 0, 0, 600, 370, 0, 0, 0);
  XMapWindow(m_user, handed);
  XMapWindow(m_user, hostPane);
  XMapWindow(m_user, hostTopLevel);
  XSync(m_user, False);
  ASSERT_TRUE(m_manager->WaitUntilPlaced(hostTopLevel, [this] { Pump(1); }));
  Korva::Platform::NativeGUI::INativeView* foreign =
      Korva::Platform::NativeGUI::GetNativeGUI().AdoptForeignView(static_cast<uintptr_t>(handed));
  ASSERT_NE(foreign, nullptr);
  Korva::Platform::NativeGUI::INativeWindow* ours =
      Korva::Platform::NativeGUI::GetNativeGUI().CreateWindow({100, 100, 200, 100}, Korva::Platform::NativeGUI::kWindowTitleBar);
  ASSERT_NE(ours, nullptr);
  ours->SetForeignOwner(*foreign);
  Pump();
  Window owner = 0;
  EXPECT_NE(XGetTransientForHint(m_user, static_cast<Window>(ours->GetNativeHandle()), &owner), 0);
  EXPECT_EQ(owner, hostTopLevel);
  EXPECT_EQ(ours->GetOwner(), nullptr) << "the host's window is no window of ours";

  // The host hides its window (closes or iconifies it) without a word to its
  // guest: ours goes with it and comes back with it; hidden in between by
  // its own client, it stays hidden.
  const Window ourWindow = static_cast<Window>(ours->GetNativeHandle());
  const auto viewableWithin = [this, ourWindow](bool viewable) {
    for (int tries = 0; tries < 200; ++tries)
    {
      XWindowAttributes attributes{};
      XGetWindowAttributes(m_user, ourWindow, &attributes);
      if ((attributes.map_state == IsViewable) == viewable)
        return true;
      Pump(1);
    }
    return false;
  };
  ours->Show(true);
  ASSERT_TRUE(viewableWithin(true));
  XUnmapWindow(m_user, hostTopLevel);
  XSync(m_user, False);
  EXPECT_TRUE(viewableWithin(false)) << "the host's window went, ours stayed";
  XMapWindow(m_user, hostTopLevel);
  XSync(m_user, False);
  EXPECT_TRUE(viewableWithin(true)) << "the host's window came back, ours did not";
  XUnmapWindow(m_user, hostTopLevel);
  XSync(m_user, False);
  ASSERT_TRUE(viewableWithin(false));
  ours->Show(false);
  XMapWindow(m_user, hostTopLevel);
  XSync(m_user, False);
  Pump(20);
  EXPECT_FALSE(ours->IsVisible());
  EXPECT_TRUE(viewableWithin(false)) << "hidden by its client while the host's window was away";
  ours->Close();
  foreign->Destroy();
  XDestroyWindow(m_user, hostTopLevel);
  Pump();
}

// The manager puts a window's frame where the window is asked to stand, the
// window itself inside the frame: the outer corner is the place to ask for
// to have a window back where it stands (a window made again at its own
// corner comes back a title bar lower).
TEST_F(X11WindowManager, AWindowsOuterCornerIsWhereTheManagerPutItsFrame)
{
  namespace NG = Korva::Platform::NativeGUI;
  NG::INativeWindow* window =
      NG::GetNativeGUI().CreateWindow({200, 150, 300, 200}, NG::kWindowTitleBar | NG::kWindowCloseBox);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetOuterOrigin(), NG::SPoint({200, 150})) << "not framed yet";
  window->Show(true);
  const Window id = static_cast<Window>(window->GetNativeHandle());
  ASSERT_TRUE(m_manager->WaitUntilPlaced(id, [this] { Pump(1); }));
  Pump();
  EXPECT_EQ(window->GetOuterOrigin(), NG::SPoint({200, 150}));
  const NG::SRect content = window->GetContentRect();
  EXPECT_TRUE(content.x > 200 || content.y > 150) << "the window lies in the manager's frame, below its title bar";

  NG::SRect moved = window->GetFrame();
  moved.x = 420;
  moved.y = 260;
  window->SetFrame(moved);
  PumpUntil([&] { return window->GetOuterOrigin() == NG::SPoint({420, 260}); });
  EXPECT_EQ(window->GetOuterOrigin(), NG::SPoint({420, 260})) << "moved, the frame stands where the window was asked to";
  window->Close();
  Pump();
}
} // namespace
