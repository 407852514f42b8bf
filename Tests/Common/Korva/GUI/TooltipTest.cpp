// Tooltips over the off-screen back end: which text an area shows where,
// and the pop-up window that shows it.
#include "Korva/DataModel/Capture/CCaptureText.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/Widgets/CTooltipBase.h"
#include "OffscreenWidgets.h"

#include <gtest/gtest.h>

namespace {
using namespace Korva::GUI;
using namespace Korva::GUI::Widgets;
namespace NG = Korva::Platform::NativeGUI;
using Korva::Core::C2DPoint;
using Korva::Core::C2DSize;
using Korva::DataModel::CCaptureText;

// Checks which text a tooltip gives for a point and how it shows that text in a pop-up window. The
// fixture builds a window, a parent widget filling it and a child inside the parent; the tests
// then attach tooltips to these and add areas, each tied to a widget and optionally to a text.
// Points are in the parent's coordinates, and the last added area that is visible and contains the
// point decides. The two small classes only supply the native window and view that the framework
// asks for.
class CPlainWindow : public CWindow
{
protected:
  bool CreateNative(NG::INativeWindow* parent) override { return CreateNativeWindow(parent, NG::kWindowTitleBar); }
};

class CPlainWidget : public CWidget
{
protected:
  bool CreateNative(IWidget& parent) override { return CreateNativeView(parent); }
};

class Tooltip : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_window.SetSize(C2DSize(300, 200));
    ASSERT_TRUE(m_window.Create(static_cast<NG::INativeWindow*>(nullptr)));
    m_parent.SetSize(C2DSize(300, 200));
    ASSERT_TRUE(m_parent.Create(static_cast<IWindow&>(m_window)));
    // The child covers x from 50 to 149 and y from 50 to 89 in the parent, which the test points
    // rely on.
    m_child.SetPosition(C2DPoint(50, 50));
    m_child.SetSize(C2DSize(100, 40));
    ASSERT_TRUE(m_child.CreateIn(m_parent));
    m_window.Show(true);
  }

  // Members are destroyed in reverse order, so the child goes before its parent and the parent
  // before the window.
  CPlainWindow m_window;
  CPlainWidget m_parent;
  CPlainWidget m_child;
  CCaptureText m_whole{"the whole widget"};
  CCaptureText m_own{"the child"};
};

TEST_F(Tooltip, TheLatestAreaUnderThePointerGivesItsTextOrTheDefaultOne)
{
  CTooltipBase tooltip(&m_whole, false);
  // Added while detached: it counts once the tooltip is attached.
  tooltip.AddArea(m_child, &m_own, false);
  // The area exists, but a tooltip that is not attached answers with an empty text.
  EXPECT_EQ(tooltip.GetTextAt(C2DPoint(60, 60)), "");
  ASSERT_TRUE(tooltip.CreateIn(m_parent));
  // (149, 89) is the child's last point, 50 + 100 - 1 and 50 + 40 - 1, and the whole-widget text
  // wins there too.
  const struct
  {
    C2DPoint at;
    bool childVisible;
    const char* text;
  } cases[] = {
      {C2DPoint(10, 10), true, "the whole widget"},
      {C2DPoint(60, 60), true, "the whole widget"},
      {C2DPoint(60, 60), false, "the whole widget"},
      {C2DPoint(149, 89), true, "the whole widget"},
  };
  // The whole-widget area came last (CreateIn): it wins everywhere.
  for (const auto& c : cases)
  {
    m_child.Show(c.childVisible);
    EXPECT_EQ(tooltip.GetTextAt(c.at), c.text) << c.at.x << "," << c.at.y;
  }
  m_child.Show(true);
  CTooltipBase layered(&m_whole, false);
  ASSERT_TRUE(layered.CreateIn(m_parent));
  layered.AddArea(m_child, &m_own, false);
  // This later area covers the child's as well. Its missing text means the default one, not a fall
  // through to the child's text below it.
  layered.AddArea(m_parent, nullptr, false);
  EXPECT_EQ(layered.GetTextAt(C2DPoint(60, 60)), "the whole widget") << "an area without text shows the default";
  // Now there is no default text and the child's area comes after CreateIn, so it lies on top.
  // Hiding the child takes its area out, and the empty default shows.
  CTooltipBase childFirst(nullptr, false);
  ASSERT_TRUE(childFirst.CreateIn(m_parent));
  childFirst.AddArea(m_child, &m_own, false);
  const struct
  {
    C2DPoint at;
    bool childVisible;
    const char* text;
  } overlaid[] = {
      {C2DPoint(60, 60), true, "the child"},
      {C2DPoint(60, 60), false, ""},
      {C2DPoint(10, 10), true, ""},
  };
  for (const auto& c : overlaid)
  {
    m_child.Show(c.childVisible);
    EXPECT_EQ(childFirst.GetTextAt(c.at), c.text) << c.at.x << "," << c.at.y << " " << c.childVisible;
  }
  m_child.Show(true);
}

TEST_F(Tooltip, TheTextShowsInAPopUpWindowUntilHiddenOrDetached)
{
  CTooltipBase tooltip(nullptr, false);
  ASSERT_TRUE(tooltip.Create(static_cast<IWidget&>(m_child)));
  EXPECT_EQ(tooltip.GetAttachedWidget(), &m_parent) << "a widget's tooltip lives on its host";
  tooltip.AddArea(m_child, &m_own, false);
  // A point without text makes ShowAt return false and open no window.
  EXPECT_FALSE(tooltip.ShowAt(C2DPoint(5, 5))) << "no text there";
  EXPECT_EQ(tooltip.GetShownWindow(), nullptr);
  ASSERT_TRUE(tooltip.ShowAt(C2DPoint(60, 60)));
  NG::INativeWindow* shown = tooltip.GetShownWindow();
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(shown->GetStyle() & NG::kWindowPopUp, 0u);
  EXPECT_EQ(shown->GetLevel(), 1000);
  EXPECT_TRUE(shown->IsVisible());
  // A tooltip only informs, so it must not take the input away from the widgets around it.
  EXPECT_FALSE(shown->IsInputGrabbed());
  // Detaching drops the shown window as well, so the pointer taken above must not be used after
  // this.
  tooltip.Detach();
  EXPECT_EQ(tooltip.GetShownWindow(), nullptr);
  EXPECT_EQ(tooltip.GetTextAt(C2DPoint(60, 60)), "");
  // Attaching again without another AddArea finds the child's text, so the area list was kept.
  ASSERT_TRUE(tooltip.Create(static_cast<IWidget&>(m_child)));
  EXPECT_EQ(tooltip.GetTextAt(C2DPoint(60, 60)), "the child") << "the areas outlive Detach";
}
} // namespace
