// Windows of a skin on the off-screen back end: created when the skin
// opens, shown, hidden, placed (negative positions included), modal; the
// content's id; the open lists that open what lies inside them.
#include "Korva/AppEngine/SkinUI/CWindowController.h"
#include "Korva/AppEngine/SkinUI/Hosting/CWidgetOpenList.h"
#include "Korva/GUI/Interfaces/IWindow.h"
#include "Korva/GUI/Native/CGenericWindow.h"
#include "Platform/NativeGUI/INativeWindow.h"
#include "Platform/NativeGUI/NativeGUITypes.h"
#include "Common/Korva/AppEngine/SkinUI/SkinUITestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Korva::AppEngine {
namespace {
using Testing::CLoadedSkin;

// Puts the EXPOSED_OBJECTS element ahead of the body only when exposed is not empty. Several ids
// are separated by semicolons, as in "w.h_position;w.v_position". Both strings are pasted in
// unescaped, so an id containing a single quote would end the attribute early.
std::string Skin(const std::string& body, const std::string& exposed = "")
{
  return "<SKIN>" + (exposed.empty() ? "" : "<EXPOSED_OBJECTS object_ids='" + exposed + "'/>") + body + "</SKIN>";
}

// Dereferences front() unchecked, so call it only after a load that produced at least one window.
GUI::IWindow& FirstWindow(CLoadedSkin& skin)
{
  return *skin.widget.GetSkin().GetWindows().front();
}

TEST(WindowElements, VisibilityAfterTheSkinOpens)
{
  // The last case gives both attributes: modal='true' wins over visible='true' and the window
  // stays hidden, though its native window is still made.
  const struct
  {
    const char* attributes;
    bool shown;
  } cases[] = {
      {"", false}, {"visible='0'", false}, {"visible='yes'", true}, {"visible='true' modal='true'", false},
  };
  for (const auto& test : cases)
  {
    // A new skin for each case, so that no native window from the case before can satisfy the
    // checks.
    CLoadedSkin skin;
    ASSERT_TRUE(skin.Load(Skin(std::string("<WINDOW width='50' height='40' ") + test.attributes + "/>")))
        << skin.AllMessages();
    ASSERT_EQ(skin.widget.GetSkin().GetWindows().size(), 1u);
    EXPECT_FALSE(FirstWindow(skin).HasNative()) << "made only when the skin opens";
    EXPECT_TRUE(skin.widget.GetSkin().OpenWidgets()) << test.attributes;
    EXPECT_TRUE(FirstWindow(skin).HasNative()) << test.attributes;
    EXPECT_EQ(FirstWindow(skin).IsVisible(), test.shown) << test.attributes;
  }
}

TEST(WindowElements, OpacityAndStyleFromTheAttributes)
{
  // Percentages are divided by 100, plain numbers are taken as fractions, and the result is held
  // within 0 to 1: "2" gives 1 and "-1" gives 0.
  const struct
  {
    const char* opacity;
    float expected;
  } cases[] = {{"50%", 0.5f}, {"2", 1.0f}, {"-1", 0.0f}, {"0.25", 0.25f}};
  for (const auto& test : cases)
  {
    CLoadedSkin skin;
    ASSERT_TRUE(skin.Load(Skin(std::string("<WINDOW opacity='") + test.opacity + "' title='Tools'/>")));
    EXPECT_FLOAT_EQ(FirstWindow(skin).GetOpacity(), test.expected) << test.opacity;
    EXPECT_STREQ(FirstWindow(skin).GetTitle(), "Tools");
  }
  namespace NG = Platform::NativeGUI;
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load(Skin("<WINDOW enable_minimize='false' enable_resize='true' borderless='1' "
                             "dialog_style='0' background_color='#102030'/>")));
  // The style and background colour are read through the concrete class. The reference cast throws
  // if the window is of another type, which fails the test.
  auto& window = dynamic_cast<GUI::CGenericWindow&>(FirstWindow(skin));
  // The comparison is exact, so a minimise flag left on despite enable_minimize='false' would fail
  // as well as a missing flag.
  EXPECT_EQ(window.GetStyle(), NG::kWindowCloseBox | NG::kWindowMaximiseBox | NG::kWindowBorderless |
                                   NG::kWindowSystemMenu | NG::kWindowTitleBar | NG::kWindowResizable |
                                   NG::kWindowCustomBackground);
  // Green is the middle byte of #102030.
  EXPECT_EQ(window.GetBackgroundColour().GetGreen(), 0x20);
}

// Halves go away from zero on both sides: 10.5 becomes 11 and -10.5 becomes -11, where adding a
// half and rounding down would give -10.
TEST(WindowElements, PositionsAreRoundedHalfAwayAndMayBeNegative)
{
  const struct
  {
    const char* attributes;
    int x;
    int y;
  } cases[] = {
      {"h_position='10.5' v_position='20'", 11, 20},
      {"h_position='-10.5' v_position='-300'", -11, -300},
      // Only y given: centred by the system on a 1920 x 1080 screen, then moved.
      {"v_position='7'", (1920 - 60) / 2, 7},
  };
  for (const auto& test : cases)
  {
    CLoadedSkin skin;
    ASSERT_TRUE(skin.Load(Skin(std::string("<WINDOW id='w' visible='true' width='60' height='40' ") +
                                   test.attributes + "/>",
                               "w.h_position;w.v_position")))
        << skin.AllMessages();
    ASSERT_TRUE(skin.widget.GetSkin().OpenWidgets());
    const Core::C2DPoint position = FirstWindow(skin).GetPosition();
    EXPECT_EQ(position.GetX(), test.x) << test.attributes;
    EXPECT_EQ(position.GetY(), test.y) << test.attributes;
  }
  // The objects hold what was given, negative values included.
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load(Skin("<WINDOW id='w' h_position='-1200' reset_position_on_close='true'/>",
                             "w.h_position;w.v_position;w.visible")));
  ASSERT_NE(skin.Param("w.h_position"), nullptr);
  EXPECT_EQ(skin.Param("w.h_position")->GetValue(), -1200);
  // An absent attribute reads as a sentinel and not as 0, since 0 is a valid position.
  EXPECT_EQ(skin.Param("w.v_position")->GetValue(), CWindowController::kNotSet);
  ASSERT_TRUE(skin.widget.GetSkin().OpenWidgets());
  // The window has no visible attribute, so opening the skin left it hidden; this first show
  // places it at the stored -1200.
  skin.Param("w.visible")->SetValue(1);
  EXPECT_TRUE(FirstWindow(skin).IsVisible());
  EXPECT_EQ(FirstWindow(skin).GetPosition().GetX(), -1200);
  // While the window is shown, a new value moves it at once, without hiding or reopening it.
  skin.Param("w.h_position")->SetValue(-40);
  EXPECT_EQ(FirstWindow(skin).GetPosition().GetX(), -40);
  // Hidden with reset_position_on_close: both positions are "not set" again.
  skin.Param("w.visible")->SetValue(0);
  EXPECT_FALSE(FirstWindow(skin).IsVisible());
  // The literal is 2 to the power 53, written out so that a change in the sentinel's value is
  // noticed here. A double holds it exactly, so an exact comparison is sound.
  EXPECT_EQ(skin.Param("w.h_position")->GetValue(), 9007199254740992.0);
  EXPECT_EQ(skin.Param("w.v_position")->GetValue(), 9007199254740992.0);
}

TEST(WindowElements, ModalStartsHiddenAndFollowsItsObject)
{
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load(Skin("<WINDOW id='w' modal='true' visible='true'/>", "w.modal;w.visible;w.title")))
      << skin.AllMessages();
  ASSERT_TRUE(skin.widget.GetSkin().OpenWidgets());
  EXPECT_FALSE(FirstWindow(skin).IsVisible());
  ASSERT_NE(skin.Param("w.modal"), nullptr);
  EXPECT_EQ(skin.Param("w.modal")->GetValue(), 1);
  // Cleared before the show, so the window made visible below is no longer modal.
  skin.Param("w.modal")->SetValue(0);
  EXPECT_EQ(skin.Param("w.modal")->GetValue(), 0);
  skin.Param("w.visible")->SetValue(1);
  EXPECT_TRUE(FirstWindow(skin).IsVisible());
  skin.String("w.title")->SetValue("Renamed");
  EXPECT_STREQ(FirstWindow(skin).GetTitle(), "Renamed");
}

TEST(WindowElements, ContentTakesTheWindowIdWithContentAndOpensWithTheWindow)
{
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load(Skin("<WINDOW id='w' width='80' height='30' background_color='#204060'>"
                             "<WINDOW id='inner' visible='true'/></WINDOW>"
                             "<WINDOW width='10' height='10'/>",
                             "w.content.visible;w.content.background_color.r;w.visible;inner.visible")))
      << skin.AllMessages();
  EXPECT_NE(skin.Param("w.content.visible"), nullptr);
  ASSERT_NE(skin.Param("w.content.background_color.r"), nullptr);
  // Colour components are exposed as fractions of 255: the red byte of #204060 is 0x20, so 32 /
  // 255, about 0.125.
  EXPECT_DOUBLE_EQ(skin.Param("w.content.background_color.r")->GetValue(), 0x20 / 255.0);
  // The list follows the markup, a nested window coming right after its parent: 0 is w, 1 is
  // inner, 2 is the window without an id.
  const auto& windows = skin.widget.GetSkin().GetWindows();
  ASSERT_EQ(windows.size(), 3u);
  ASSERT_TRUE(skin.widget.GetSkin().OpenWidgets());
  EXPECT_TRUE(windows[0]->HasNative());
  EXPECT_EQ(windows[0]->GetClientSize(), Core::C2DSize(80, 30)) << "the window takes its content's size";
  // The window inside w waits for w to be shown.
  EXPECT_FALSE(windows[1]->HasNative());
  EXPECT_TRUE(windows[2]->HasNative());
  ASSERT_NE(skin.Param("inner.visible"), nullptr);
  // Showing w runs the opening that inner was waiting for, and visible='true' then shows inner in
  // the same call.
  skin.Param("w.visible")->SetValue(1);
  EXPECT_TRUE(windows[1]->HasNative());
  EXPECT_TRUE(windows[1]->IsVisible());
}

TEST(WindowElements, OpenListRunsPendingEntriesUntilDone)
{
  int tries = 0;
  struct CCommand : Core::TIReturnCommand<bool>
  {
    std::function<bool()> body;
    bool Execute() override { return body(); }
  };
  // The outer list starts closed; nested uses the default, which must be open for it to run when
  // it is added below.
  CWidgetOpenList outer{false};
  CWidgetOpenList nested;
  auto* flaky = new CCommand;
  // Answers false on the first call and true from the second on, so the entry stays pending for
  // exactly one run.
  flaky->body = [&tries] { return ++tries >= 2; };
  outer.AddCheck(flaky);
  int nestedRuns = 0;
  auto* counted = new CCommand;
  counted->body = [&nestedRuns] {
    ++nestedRuns;
    return true;
  };
  nested.AddCheck(counted);
  EXPECT_FALSE(outer.Execute()) << "a closed list runs nothing";
  EXPECT_EQ(tries, 0);
  outer.SetEnabled(true);
  // First try: tries becomes 1, the entry answers false, and so the whole list is not done.
  EXPECT_FALSE(outer.Execute());
  outer.AddChild(&nested); // runs at once: the outer list is open
  EXPECT_EQ(nestedRuns, 1);
  // Only the flaky entry is still pending; its second try answers true and completes the list.
  EXPECT_TRUE(outer.Execute());
  EXPECT_TRUE(outer.Execute());
  EXPECT_EQ(tries, 2) << "a done entry does not run again";
  EXPECT_EQ(nestedRuns, 1);
  outer.Reset();
  // The reset makes both entries pending again. The counter is not reset, so the third try passes
  // at once.
  EXPECT_TRUE(outer.Execute());
  EXPECT_EQ(tries, 3);
  EXPECT_EQ(nestedRuns, 2) << "a reset reaches the nested lists";
  // Once removed, nested is reached by neither the reset nor the run, and its count stays at 2. It
  // is also destroyed before outer, being declared later, so outer should not keep its address.
  outer.RemoveChild(&nested);
  outer.Reset();
  EXPECT_TRUE(outer.Execute());
  EXPECT_EQ(nestedRuns, 2);
}
} // namespace
} // namespace Korva::AppEngine
