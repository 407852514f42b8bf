// The toolkit-drawn controls over the off-screen back end: the events of
// buttons, check boxes, drop-down lists, pop-up menus and scroll bars in their order,
// driven by the input a user gives, with a picture of each control saved
// under the build folder.
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/GUI/Menus/CMenuBarWidget.h"
#include "Korva/GUI/Menus/CMenuBase.h"
#include "Korva/GUI/Menus/CPopupMenu.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/Widgets/CButton.h"
#include "Korva/GUI/Widgets/CCheckBoxBase.h"
#include "Korva/GUI/Widgets/CDropDownListWidgetBase.h"
#include "Korva/GUI/Widgets/CPopupList.h"
#include "Korva/GUI/Widgets/CScrollablePane.h"
#include "Korva/GUI/Widgets/CTabWidget.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Graphics/Text/CFontManager.h"
#include "Korva/Graphics/Text/CSharedFont.h"
#include "OffscreenWidgets.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include "Platform/NativeGUI/RunLoop/CRunLoop.h"

#include <functional>
#include <string>
#include <vector>

namespace {
using namespace Korva::GUI;
using namespace Korva::GUI::Widgets;
namespace NG = Korva::Platform::NativeGUI;
using Korva::Core::C2DPoint;
using Korva::Core::C2DSize;
using CLog = std::vector<std::string>;
using Testing::KeyDown;
using Testing::MouseAt;

// A command that logs a word.
class CLogWord : public Korva::Core::ICommand
{
public:
  // The log is held by reference, so it has to outlive the command.
  CLogWord(CLog& log, std::string word) : m_log(log), m_word(std::move(word)) {}
  void Execute() override { m_log.push_back(m_word); }

private:
  CLog& m_log;
  std::string m_word;
};

class CDialogWindow : public CWindow
{
protected:
  bool CreateNative(NG::INativeWindow* parent) override
  {
    return CreateNativeWindow(parent, NG::kWindowTitleBar | NG::kWindowCloseBox);
  }
};

// A bare native view: the content area that controls are placed in, and a page or scrolled content
// in later tests.
class CPlainWidget : public CWidget
{
protected:
  bool CreateNative(IWidget& parent) override { return CreateNativeView(parent); }
};

// Logs the virtual hook under its own word, so that its order against the listeners of the clicked
// event can be read from the log.
class CLoggingButton : public CButton
{
public:
  explicit CLoggingButton(CLog& log) : m_log(log) {}
  void OnClicked() override { m_log.push_back("OnClicked"); }

private:
  CLog& m_log;
};

// Serves as its own events handler and logs the state it finds during the call, which shows that
// the box toggled before the handler was told.
class CLoggingCheckBox : public CCheckBoxBase, public IButtonEventsHandler
{
public:
  CLoggingCheckBox(CLog& log, bool push) : CCheckBoxBase(push), m_log(log) {}
  IButtonEventsHandler& GetEventsHandler() override { return *this; }
  void OnClicked() override { m_log.push_back(IsChecked() ? "handler:on" : "handler:off"); }

private:
  CLog& m_log;
};

// Also its own handler; the three words show the order in which one choice is told.
class CLoggingList : public CDropDownListWidgetBase, public IDropDownListEventsHandler
{
public:
  explicit CLoggingList(CLog& log) : m_log(log) {}
  IDropDownListEventsHandler& GetEventsHandler() override { return *this; }
  void OnSelectionBegin() override { m_log.push_back("begin"); }
  void OnItemSelected(int index) override { m_log.push_back("item:" + std::to_string(index)); }
  void OnSelectionEnd() override { m_log.push_back("end"); }

private:
  CLog& m_log;
};

// The cast holds because these tests run on the off-screen back end. The widget must have been
// created first, since its native view is dereferenced.
NG::COffscreenView& ViewOf(IWidget& widget)
{
  return *static_cast<NG::COffscreenView*>(widget.GetNativeView());
}

// The position is relative to the widget's own view. The press carries the bit of the held button
// and the release does not, as the button is up by then.
void Click(IWidget& widget, int x, int y)
{
  NG::SMouseEvent down = MouseAt(NG::EMouseEventKind::kButtonDown, x, y, NG::ButtonBit(0));
  down.clickCount = 1;
  NG::SMouseEvent up = MouseAt(NG::EMouseEventKind::kButtonUp, x, y);
  up.clickCount = 1;
  ViewOf(widget).DispatchMouse(down);
  ViewOf(widget).DispatchMouse(up);
}

// What the open pop-up list gets while Track runs (posted before it opens).
void InOpenList(std::function<void(NG::COffscreenView&)> action)
{
  // The list runs its own loop until it closes, so the input has to be queued beforehand. The
  // lambda copies the action, because this function returns before the list opens.
  Testing::Offscreen().Post([action] {
    NG::INativeWindow* window = CPopupList::GetOpenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsInputGrabbed());
    auto& content = static_cast<NG::COffscreenView&>(window->GetContentView());
    // The list is the single subview of the window's content, and it is the view that takes the
    // input.
    ASSERT_EQ(content.GetSubviewCount(), 1);
    action(*static_cast<NG::COffscreenView*>(content.GetSubview(0)));
  });
}

// Works for lists without separators above the item, since it counts full rows. Rows start 1 below
// the top, so item 1 is hit at 1 + one and a half row heights.
void ClickItem(NG::COffscreenView& list, int index)
{
  const int y = 1 + index * CPopupList::kItemHeight + CPopupList::kItemHeight / 2;
  list.DispatchMouse(MouseAt(NG::EMouseEventKind::kMove, 20, y));
  NG::SMouseEvent down = MouseAt(NG::EMouseEventKind::kButtonDown, 20, y, NG::ButtonBit(0));
  down.clickCount = 1;
  NG::SMouseEvent up = MouseAt(NG::EMouseEventKind::kButtonUp, 20, y);
  up.clickCount = 1;
  list.DispatchMouse(down);
  list.DispatchMouse(up);
}

void SavePicture(IWidget& widget, const std::string& name)
{
  cairo_surface_t* surface = ViewOf(widget).Render(2.0);
  cairo_surface_write_to_png(surface, (std::string(KORVA_TEST_BINARY_DIR) + "/" + name).c_str());
  // The rendered surface belongs to the caller and is released here.
  cairo_surface_destroy(surface);
}

// Every test gets a new window with a content widget that fills its 300x200. The window is
// declared before the content, so the content is destroyed first.
class Controls : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_window.SetSize(C2DSize(300, 200));
    // The cast picks the overload that takes a native parent; a bare nullptr would not say which
    // one is meant.
    ASSERT_TRUE(m_window.Create(static_cast<NG::INativeWindow*>(nullptr)));
    m_content.SetSize(C2DSize(300, 200));
    ASSERT_TRUE(m_content.Create(static_cast<IWindow&>(m_window)));
  }
  // Positions the control before its view is created and returns it, so that calls can be chained.
  // Controls are locals of the test and so are destroyed before the fixture's content.
  template <class T>
  T& Add(T& control, int x, int y)
  {
    control.SetPosition(C2DPoint(x, y));
    EXPECT_TRUE(control.CreateIn(m_content));
    return control;
  }

  CLog m_log;
  CDialogWindow m_window;
  CPlainWidget m_content;
};

TEST_F(Controls, AButtonClicksOnceAfterOnClickedByMouseSpaceReturnAndCode)
{
  CLoggingButton button(m_log);
  CLogWord clicked(m_log, "clicked");
  button.GetClickedEvent().AddListener(&clicked);
  Add(button, 10, 10).SetText("Press");
  // The default size; the cases below click at 40, 12, near its middle, and use x 200 as a point
  // outside.
  EXPECT_EQ(button.GetSize(), C2DSize(80, 25));
  SavePicture(button, "Controls-button.png");
  const struct
  {
    const char* how;
    std::function<void()> act;
    // The complete log expected from one action: an empty one means no click, and a word appearing
    // twice would mean a double report.
    CLog log;
  } cases[] = {
      {"press and release", [&] { Click(button, 40, 12); }, {"OnClicked", "clicked"}},
      {"release outside",
       [&] {
         // The press lands on the button but the pointer leaves before the release, which takes
         // the click back: neither the hook nor the event is heard.
         NG::SMouseEvent down = MouseAt(NG::EMouseEventKind::kButtonDown, 40, 12, NG::ButtonBit(0));
         down.clickCount = 1;
         ViewOf(button).DispatchMouse(down);
         ViewOf(button).DispatchMouse(MouseAt(NG::EMouseEventKind::kMove, 200, 12, NG::ButtonBit(0)));
         NG::SMouseEvent up = MouseAt(NG::EMouseEventKind::kButtonUp, 200, 12);
         up.clickCount = 1;
         ViewOf(button).DispatchMouse(up);
       },
       {}},
      {"space", [&] { ViewOf(button).DispatchKey(KeyDown(Keys::kKeySpace, " ")); }, {"OnClicked", "clicked"}},
      {"return with the focus, not the default",
       [&] { ViewOf(button).DispatchKey(KeyDown(Keys::kKeyEnter, "\r")); },
       {"OnClicked", "clicked"}},
      {"code", [&] { button.Click(); }, {"OnClicked", "clicked"}},
      {"return as default",
       [&] {
         // Here the key goes to the window and not to the button's view, and the window's manager
         // passes it to the default button. The case comes last because the earlier Return must
         // work while the button is not the default.
         m_window.GetDefaultButtonManager().SetDefaultButton(&button);
         m_window.OnNativeKeyEvent(KeyDown(Keys::kKeyEnter, "\r"));
       },
       {"OnClicked", "clicked"}},
  };
  for (const auto& c : cases)
  {
    m_log.clear();
    c.act();
    EXPECT_EQ(m_log, c.log) << c.how;
  }
  EXPECT_TRUE(button.IsDefault());
  // The button is a local and is destroyed before the window, so the window's manager must let go
  // of it here.
  m_window.GetDefaultButtonManager().RemoveAllButtons();
  button.GetClickedEvent().RemoveListener(&clicked);
}

TEST_F(Controls, AButtonsFaceTurnsSquareForAFontMoreThanAPointOffTheDefault)
{
  // Sizes are taken relative to the default font, so the cases hold whatever that font's size is:
  // 0 or 1 point off stays rounded, 2 points off either way turns square.
  const double base = Korva::Graphics::CFontManager::GetDefaultFont().GetNativeSize(nullptr);
  const struct
  {
    double size;
    bool rounded;
  } cases[] = {{base, true}, {base + 1, true}, {base + 2, false}, {base - 2, false}};
  for (const auto& c : cases)
  {
    CButton button;
    // The clone is the test's own font; changing its size leaves the shared default font as it was
    // for other tests.
    std::unique_ptr<Korva::Graphics::IFont> font(Korva::Graphics::CFontManager::GetDefaultFont().Clone());
    font->GetDescription().SetSize(c.size, 1);
    button.SetFont(*font);
    Add(button, 10, 50);
    EXPECT_EQ(button.IsRounded(), c.rounded) << c.size;
  }
}

TEST_F(Controls, ACheckBoxTogglesBeforeItsHandlerAndEventHearOfTheClick)
{
  // Both looks of the control run through the same steps, as a plain box and as a push button that
  // stays down; they differ in default size.
  for (const bool push : {false, true})
  {
    m_log.clear();
    CLoggingCheckBox box(m_log, push);
    EXPECT_EQ(box.GetSize(), push ? C2DSize(80, 25) : C2DSize(18, 18));
    // The view does not exist yet, so this is dropped and the box starts unchecked once it is
    // added.
    box.SetChecked(true);
    EXPECT_FALSE(box.IsChecked()) << "no state before the view";
    CLogWord clicked(m_log, "clicked");
    box.GetClickedEvent().AddListener(&clicked);
    Add(box, 10, 90);
    box.SetText("Option");
    // The point 8, 8 lies inside both the 18x18 box and the 80x25 button. Two clicks turn it on
    // and off again.
    Click(box, 8, 8);
    Click(box, 8, 8);
    EXPECT_EQ(m_log, (CLog{"handler:on", "clicked", "handler:off", "clicked"})) << push;
    // The two clicks left the box off, so this is a real change, and still the log stays at four
    // entries.
    box.SetChecked(true);
    EXPECT_EQ(m_log.size(), 4u) << "SetChecked from code tells nobody";
    m_log.clear();
    // The box was just switched on from code, so Space turns it off first and Return turns it on
    // again.
    ViewOf(box).DispatchKey(KeyDown(Keys::kKeySpace, " "));
    ViewOf(box).DispatchKey(KeyDown(Keys::kKeyEnter, "\r"));
    EXPECT_EQ(m_log, (CLog{"handler:off", "clicked", "handler:on", "clicked"})) << push << ": Space, then Return";
    SavePicture(box, push ? "Controls-toggle.png" : "Controls-checkbox.png");
    box.GetClickedEvent().RemoveListener(&clicked);
  }
}

TEST_F(Controls, ADropDownChoiceSelectsAndTellsBeginItemEndButCodeTellsNobody)
{
  CLoggingList list(m_log);
  EXPECT_EQ(list.AddItem("early"), -1) << "no items before the view";
  Add(list, 10, 130);
  // The item refused above left no trace: the first one added after the view exists gets index 0.
  EXPECT_EQ(list.AddItem("One"), 0);
  EXPECT_EQ(list.AddItem("Two"), 1);
  // A null text still takes a row and gets the next index.
  EXPECT_EQ(list.AddItem(nullptr), 2);
  // A selection made from code changes the index but tells the handler nothing.
  list.SelectItem(0);
  EXPECT_TRUE(m_log.empty());
  SavePicture(list, "Controls-dropdown.png");
  // Queued before the click, because the click opens the list and does not return until the list
  // has closed.
  InOpenList([](NG::COffscreenView& items) { ClickItem(items, 1); });
  Click(list, 10, 10);
  // The handler hears that a selection begins, which item it is and that it is over, in that order
  // and once.
  EXPECT_EQ(m_log, (CLog{"begin", "item:1", "end"}));
  EXPECT_EQ(list.GetSelectedIndex(), 1);
  m_log.clear();
  // Escape closes the list without any of the three calls, so the index stays at the 1 chosen
  // before.
  InOpenList([](NG::COffscreenView& items) { items.DispatchKey(KeyDown(Keys::kKeyEsc)); });
  list.OpenList();
  EXPECT_TRUE(m_log.empty()) << "Escape chooses nothing";
  EXPECT_EQ(list.GetSelectedIndex(), 1);
  EXPECT_EQ(CPopupList::GetOpenWindow(), nullptr);
}

TEST_F(Controls, ADropDownListNotifiesOnePerChoice)
{
  CDropDownList list;
  int changes = 0;
  struct CCount : Korva::Core::ICommand
  {
    int& n;
    // In n(n) the outer name is the member and the inner one the parameter, so the counter writes
    // to the test's own variable.
    explicit CCount(int& n) : n(n) {}
    void Execute() override { ++n; }
  } counter(changes);
  list.GetSelectionChangedEvent().AddListener(&counter);
  Add(list, 10, 130);
  list.AddItem("a");
  list.AddItem("b");
  InOpenList([](NG::COffscreenView& items) {
    // Nothing is selected yet, so the first Down lands on the first item, index 0, and Return
    // chooses it.
    items.DispatchKey(KeyDown(Keys::kKeyArrowDown));
    items.DispatchKey(KeyDown(Keys::kKeyEnter, "\r"));
  });
  list.OpenList();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(list.GetSelectedIndex(), 0);
  list.GetSelectionChangedEvent().RemoveListener(&counter);
}

TEST_F(Controls, APopupMenuAnswersTheItemChosenOrMinusOneWhenDismissed)
{
  CPopupMenu menu;
  menu.AddItem("Cut", "");
  // The separator takes an index as well: Cut is 0, the separator 1, Paste 2 and Delete 3. The
  // answers below count this way.
  menu.AddSeparator();
  menu.AddItem("Paste", "");
  menu.AddItem("Delete", "");
  CLogWord selected(m_log, "selected");
  menu.GetItemSelectedEvent().AddListener(&selected);
  const struct
  {
    const char* how;
    std::function<void(NG::COffscreenView&)> act;
    // The index TrackPopup returns, or -1 when the menu was closed without a choice.
    int answer;
    CLog log;
  } cases[] = {
      {"third item",
       [](NG::COffscreenView& items) {
         // Item 3 sits below the separator.
         const int y = 1 + 2 * CPopupList::kItemHeight + CPopupList::kSeparatorHeight + 5;
         // Two full rows and the separator lie above Delete, and 5 more is inside it. A release
         // alone is enough to choose an item; no press on the list has to come first.
         NG::SMouseEvent up = MouseAt(NG::EMouseEventKind::kButtonUp, 20, y);
         up.clickCount = 1;
         items.DispatchMouse(up);
       },
       3,
       {"selected"}},
      {"separator",
       [](NG::COffscreenView& items) {
         // One row and 2 more is a point inside the separator. The release there chooses nothing
         // and leaves the menu open, so Escape is needed to end the tracking.
         NG::SMouseEvent up = MouseAt(NG::EMouseEventKind::kButtonUp, 20, 1 + CPopupList::kItemHeight + 2);
         up.clickCount = 1;
         items.DispatchMouse(up);
         items.DispatchKey(KeyDown(Keys::kKeyEsc));
       },
       -1,
       {}},
      {"press outside",
       [](NG::COffscreenView& items) {
         // The list holds the input grab, so it also gets a press outside its bounds, which
         // dismisses it.
         NG::SMouseEvent down = MouseAt(NG::EMouseEventKind::kButtonDown, -30, 400, NG::ButtonBit(0));
         down.clickCount = 1;
         items.DispatchMouse(down);
       },
       -1,
       {}},
      {"keys past the separator",
       [](NG::COffscreenView& items) {
         // One Down is enough to reach Paste at index 2: the keys step over the separator at index
         // 1.
         items.DispatchKey(KeyDown(Keys::kKeyArrowDown));
         items.DispatchKey(KeyDown(Keys::kKeyEnter, "\r"));
       },
       2,
       {"selected"}},
  };
  for (const auto& c : cases)
  {
    m_log.clear();
    InOpenList(c.act);
    // Returns once the menu has closed, so the item event has already been logged when the next
    // line looks.
    EXPECT_EQ(menu.TrackPopup(m_content, C2DPoint(50, 50)), c.answer) << c.how;
    EXPECT_EQ(m_log, c.log) << c.how;
  }
  menu.GetItemSelectedEvent().RemoveListener(&selected);
}
TEST_F(Controls, TabsShowOnePageAndASelectionBeforeAnyTabIsNotAppliedLater)
{
  CTabWidget tabs;
  int left = 0, top = 0, right = 0, bottom = 0;
  // The margins are known before the widget has a view; the page geometry checked below is worked
  // out from them.
  tabs.GetContentMargins(left, top, right, bottom);
  EXPECT_EQ((std::vector<int>{left, top, right, bottom}), (std::vector<int>{10, 33, 13, 22}));
  EXPECT_EQ(tabs.GetSelectedTab(), -1);
  // There are no tabs yet, so this choice is lost: adding the first tab selects index 0, and
  // adding more does not bring 3 back.
  tabs.SelectTab(3);
  tabs.SetSize(C2DSize(280, 180));
  Add(tabs, 5, 5);
  CPlainWidget first;
  CPlainWidget second;
  tabs.AddTab(first, "General");
  tabs.AddTab(second, "Audio");
  EXPECT_EQ(tabs.GetSelectedTab(), 0) << "the first tab added is shown";
  EXPECT_TRUE(first.IsVisible());
  EXPECT_FALSE(second.IsVisible());
  // The page starts at the left and top margins. Its size is the widget's less both margins, 10 +
  // 13 = 23 across and 33 + 22 = 55 down, which gives 257x125.
  EXPECT_EQ(first.GetPosition(), C2DPoint(10, 33));
  EXPECT_EQ(first.GetSize(), C2DSize(280 - 23, 180 - 55));
  // A press on the second tab's label shows its page.
  NG::SMouseEvent down = MouseAt(NG::EMouseEventKind::kButtonDown, 10 + 12 * 2 + 60, 20, NG::ButtonBit(0));
  down.clickCount = 1;
  ViewOf(tabs).DispatchMouse(down);
  // Choosing a tab shows its page and hides the one shown before, so that one page is visible at a
  // time.
  EXPECT_EQ(tabs.GetSelectedTab(), 1);
  EXPECT_TRUE(second.IsVisible());
  EXPECT_FALSE(first.IsVisible());
  // With the focus, the arrows show the tab beside, and stop at the ends.
  for (const auto& [key, selected] : {std::pair{Keys::kKeyArrowRight, 1}, std::pair{Keys::kKeyArrowLeft, 0},
                                      std::pair{Keys::kKeyArrowLeft, 0}, std::pair{Keys::kKeyArrowRight, 1}})
  {
    // The walk starts on tab 1: Right stays at 1, Left goes to 0, Left again stays at 0, and Right
    // returns to 1. The keys do not go round the ends.
    ViewOf(tabs).DispatchKey(Testing::KeyDown(key));
    EXPECT_EQ(tabs.GetSelectedTab(), selected);
    EXPECT_EQ(second.IsVisible(), selected == 1);
  }
  SavePicture(tabs, "Controls-tabs.png");
  tabs.SelectTab(7);
  EXPECT_EQ(tabs.GetSelectedTab(), 7) << "an index out of range only changes the stored index";
  // No page belongs to index 7, so the page shown last stays visible.
  EXPECT_TRUE(second.IsVisible());
  // The pages are declared after the tab widget and so are destroyed before it; it lets go of them
  // here. The stored index is not reset, and still reads 7 with no tabs left.
  tabs.RemoveAllTabs();
  EXPECT_EQ(tabs.GetTabCount(), 0);
  EXPECT_EQ(tabs.GetSelectedTab(), 7);
}
// A list longer than the screen stays on it and scrolls to what the keys
// reach.
TEST_F(Controls, APopupListTallerThanTheScreenScrollsToTheItemTheKeysReach)
{
  CPopupMenu menu;
  for (int i = 0; i < 200; ++i)
    menu.AddItem(("Preset " + std::to_string(i)).c_str(), "");
  const NG::SRect screen = NG::GetNativeGUI().GetPrimaryScreenFrame();
  InOpenList([screen](NG::COffscreenView& items) {
    EXPECT_LE(items.GetFrame().height, screen.height);
    // From the top, Up goes round to the last item, which the list must scroll into view.
    items.DispatchKey(KeyDown(Keys::kKeyArrowUp));
    // The last item is now at the bottom of the window: a release there
    // chooses it.
    NG::SMouseEvent up = MouseAt(NG::EMouseEventKind::kButtonUp, 20, items.GetFrame().height - 5);
    up.clickCount = 1;
    items.DispatchMouse(up);
  });
  // Items count from 0, so the last of 200 is 199. Had the list not scrolled, the row at the
  // bottom would be an earlier one.
  EXPECT_EQ(menu.TrackPopup(m_content, C2DPoint(50, 50)), 199);
}

// A content of blue and white bands, so that a picture shows what covers it.
class CBandedWidget : public CPlainWidget
{
protected:
  // Bands are 20 high and start with white, so y 0 to 19 is white and 20 to 39 blue. Blue at a
  // point where a band should be blue means that nothing covers the content there.
  void DrawNative(cairo_t* context, const NG::SRect&) override
  {
    for (int y = 0; y < GetSize().height; y += 20)
    {
      const double shade = (y / 20) % 2 == 0 ? 1.0 : 0.0;
      cairo_set_source_rgb(context, shade, shade, 1.0);
      cairo_rectangle(context, 0, y, GetSize().width, 20);
      cairo_fill(context);
    }
  }
};

// The colour at a point of a picture rendered at scale 2, as 0xRRGGBB.
uint32_t PixelAt(cairo_surface_t* surface, int x, int y)
{
  // Cairo may still hold drawing back, so it has to be flushed before the pixels are read
  // directly.
  cairo_surface_flush(surface);
  // Points are in view units and the picture has two pixels to a unit. The stride is in bytes, so
  // the row is found with a byte pointer before it is read as 32-bit pixels.
  const unsigned char* row = cairo_image_surface_get_data(surface) + (y * 2) * cairo_image_surface_get_stride(surface);
  // The top byte is no part of the colour and is masked off.
  return reinterpret_cast<const uint32_t*>(row)[x * 2] & 0xffffffu;
}

// Leaves the button held, so that a drag or a repeat can follow; Release ends it.
void Press(NG::COffscreenView& view, int x, int y)
{
  NG::SMouseEvent down = MouseAt(NG::EMouseEventKind::kButtonDown, x, y, NG::ButtonBit(0));
  down.clickCount = 1;
  view.DispatchMouse(down);
}

// The strip between a drop-down list's text and its arrow, at the picture's
// scale 2: only the bezel's face, whatever the title.
bool GapBeforeArrowIsClear(cairo_surface_t* picture, int width, int height)
{
  // One pixel near the top edge gives the face colour, and the strip below must match it. For a
  // width of 120 that means columns 101 to 103, where any part of a letter would differ.
  const uint32_t face = PixelAt(picture, width - 19, 2);
  for (int x = width - 19; x < width - 16; ++x)
    for (int y = 3; y < height - 3; ++y)
      if (PixelAt(picture, x, y) != face)
        return false;
  return true;
}

TEST_F(Controls, ADropDownTitleWiderThanTheListStopsShortOfTheArrow)
{
  CLoggingList list(m_log);
  Add(list, 10, 130);
  // Narrowed so that the second title cannot fit, while "Short" fits and shows that the strip is
  // clear in the ordinary case.
  list.SetSize(C2DSize(120, list.GetSize().height));
  ASSERT_EQ(list.AddItem("Short"), 0);
  ASSERT_EQ(list.AddItem("HDA Intel PCH: ALC892 Analog (hw:0,0)"), 1);
  for (const int item : {0, 1})
  {
    list.SelectItem(item);
    cairo_surface_t* picture = ViewOf(list).Render(2.0);
    EXPECT_TRUE(GapBeforeArrowIsClear(picture, 120, list.GetSize().height)) << "item " << item;
    cairo_surface_destroy(picture);
  }
  SavePicture(list, "Controls-dropdown-long.png");
}

void Release(NG::COffscreenView& view, int x, int y)
{
  NG::SMouseEvent up = MouseAt(NG::EMouseEventKind::kButtonUp, x, y);
  up.clickCount = 1;
  view.DispatchMouse(up);
}

// A negative delta scrolls down or to the right, a positive one back.
void Wheel(NG::COffscreenView& view, int delta, uint32_t modifiers = 0)
{
  NG::SMouseEvent wheel = MouseAt(NG::EMouseEventKind::kWheel, 5, 5);
  wheel.wheelDelta = delta;
  wheel.modifiers = modifiers;
  view.DispatchMouse(wheel);
}

// Which bars a content's size calls for: one bar's thickness can make the
// other needed.
TEST_F(Controls, AScrollPaneShowsTheBarsItsContentNeedsAndKeepsTheRestForTheView)
{
  // The expected viewport is the pane less this thickness for each bar shown: 200 becomes 188 and
  // 150 becomes 138. A content of exactly 200x150 still needs no bar, and one of 400x130 fits the
  // 138 left above the horizontal bar.
  const int bar = CScrollBar::kThickness;
  const struct
  {
    C2DSize content;
    bool vertical, horizontal;
  } cases[] = {
      {{150, 100}, false, false}, {{200, 150}, false, false},
      {{150, 400}, true, false},  {{190, 400}, true, true}, // the vertical bar leaves 188 wide
      {{400, 140}, true, true},                             // the horizontal bar leaves 138 high
      {{400, 130}, false, true},
  };
  for (const auto& c : cases)
  {
    CScrollablePane pane;
    pane.SetSize(C2DSize(200, 150));
    Add(pane, 10, 10);
    pane.SetVerticalScrollBar(true);
    pane.SetHorizontalScrollBar(true);
    CPlainWidget content;
    content.SetSize(c.content);
    ASSERT_TRUE(content.CreateIn(pane));
    // With false the pane borrows the content. It is declared after the pane and goes before it at
    // the end of the round.
    pane.SetContent(&content, false);
    const std::string what = std::to_string(c.content.width) + "x" + std::to_string(c.content.height);
    EXPECT_EQ(pane.GetVerticalBar().IsVisible(), c.vertical) << what;
    EXPECT_EQ(pane.GetHorizontalBar().IsVisible(), c.horizontal) << what;
    EXPECT_EQ(pane.GetViewportSize(), C2DSize(200 - (c.vertical ? bar : 0), 150 - (c.horizontal ? bar : 0))) << what;
    // Far past any end, so the pane has to stop at the last position. A content of 190x400 in a
    // viewport of 188x138 ends at -2, -262; one that fits stays at 0.
    pane.ScrollTo(1000, 1000);
    EXPECT_EQ(content.GetPosition(), C2DPoint(std::min(0, pane.GetViewportSize().width - c.content.width),
                                              std::min(0, pane.GetViewportSize().height - c.content.height)))
        << what << ": the far corner of the content reaches the viewport's";
  }
  CScrollablePane switchedOff;
  switchedOff.SetSize(C2DSize(200, 150));
  Add(switchedOff, 10, 10);
  CPlainWidget tall;
  tall.SetSize(C2DSize(150, 400));
  ASSERT_TRUE(tall.CreateIn(switchedOff));
  // The bars were not switched on for this pane, so a content 400 high gets none and the viewport
  // keeps its full size.
  switchedOff.SetContent(&tall, false);
  EXPECT_FALSE(switchedOff.GetVerticalBar().IsVisible()) << "a bar switched off stays hidden";
  EXPECT_EQ(switchedOff.GetViewportSize(), C2DSize(200, 150));
}

// The bars lie above the content, and their thumbs follow the pointer, pages
// and wheel turns; the content follows them.
TEST_F(Controls, AScrollPanesBarsShowAboveTheContentAndDragPageAndWheelIt)
{
  CScrollablePane pane;
  pane.SetSize(C2DSize(200, 150));
  Add(pane, 10, 10);
  pane.SetVerticalScrollBar(true);
  pane.SetHorizontalScrollBar(true);
  pane.SetVerticalLineScroll(10);
  CBandedWidget content;
  content.SetSize(C2DSize(600, 1000));
  ASSERT_TRUE(content.CreateIn(pane));
  pane.SetContent(&content, false);
  CScrollBar& vertical = pane.GetVerticalBar();
  CScrollBar& horizontal = pane.GetHorizontalBar();
  ASSERT_TRUE(vertical.IsVisible());
  ASSERT_TRUE(horizontal.IsVisible());
  // Both bars show, so the track is 150 - 12 = 138 long and the content can scroll 1000 - 138 =
  // 862 down. The thumb can travel the track less its own length.
  const int track = pane.GetViewportSize().height;
  const int room = track - vertical.GetThumbLength();
  const int bottom = 1000 - track;
  // The drag below moves 40 and must not reach the end of the track, or its position could not be
  // told from a stop.
  ASSERT_GT(room, 50);

  cairo_surface_t* picture = ViewOf(pane).Render(2.0);
  // The points are chosen inside blue bands: y 69 is in band 3, 145 in band 7 and 30 in band 1,
  // counted from 0, and odd bands are blue. Content drawn over a bar would therefore show as blue.
  EXPECT_NE(PixelAt(picture, 195, track / 2), 0x0000ffu) << "the vertical bar's track covers the content";
  EXPECT_NE(PixelAt(picture, 100, 145), 0x0000ffu) << "and so does the horizontal one";
  EXPECT_NE(PixelAt(picture, 195, 145), 0x0000ffu) << "and the corner between them";
  EXPECT_EQ(PixelAt(picture, 100, 30), 0x0000ffu) << "the content shows beside them";
  cairo_surface_destroy(picture);

  NG::COffscreenView& bar = ViewOf(vertical);
  // Keeps the button bit set, so the bar takes the moves as part of a drag.
  const auto move = [&bar](int y) { bar.DispatchMouse(MouseAt(NG::EMouseEventKind::kMove, 6, y, NG::ButtonBit(0))); };
  // A drag from the thumb's middle: the thumb moves as far as the pointer.
  Press(bar, 6, 5);
  move(5 + 40);
  EXPECT_EQ(vertical.GetThumbStart(), 40);
  EXPECT_EQ(content.GetPosition().y, -pane.GetScrollPosition().y);
  // The thumb's 40 out of its room scale to the same share of the content's travel; a difference
  // of 1 is left for rounding.
  EXPECT_NEAR(pane.GetScrollPosition().y, 40.0 * bottom / room, 1.0);
  move(5 + 1000);
  EXPECT_EQ(pane.GetScrollPosition().y, bottom) << "dragged past the end, the content stops at its bottom";
  EXPECT_EQ(vertical.GetThumbStart(), room);
  // Far above the track the thumb stops at its start, and the release out there still ends the
  // drag.
  move(-500);
  Release(bar, 6, -500);
  EXPECT_EQ(pane.GetScrollPosition().y, 0);
  // A move with no button down must leave the position alone.
  bar.DispatchMouse(MouseAt(NG::EMouseEventKind::kMove, 6, 100));
  EXPECT_EQ(pane.GetScrollPosition().y, 0) << "the release ended the drag";

  const struct
  {
    const char* how;
    std::function<void()> act;
    // The position after the step, counted from the start. Steps build on one another, so their
    // order matters.
    C2DPoint scroll;
  } steps[] = {
      {"press in the track below the thumb",
       [&] {
         // A press beyond the thumb scrolls by one page, the length of the viewport, here 138.
         Press(bar, 6, track - 3);
         Release(bar, 6, track - 3);
       },
       C2DPoint(0, track)},
      {"again",
       [&] {
         Press(bar, 6, track - 3);
         Release(bar, 6, track - 3);
       },
       C2DPoint(0, 2 * track)},
      {"press above the thumb",
       [&] {
         // The thumb has moved down after two pages, so a point 1 from the top is now above it and
         // pages back.
         Press(bar, 6, 1);
         Release(bar, 6, 1);
       },
       C2DPoint(0, track)},
      {"wheel down over the vertical bar", [&] { Wheel(bar, -1); }, C2DPoint(0, track + 30)},
      {"wheel over the horizontal bar", [&] { Wheel(ViewOf(horizontal), -2); }, C2DPoint(6, track + 30)},
      {"Shift and the wheel over the pane", [&] { Wheel(ViewOf(pane), 1, NG::ModifierBit(1)); },
       C2DPoint(3, track + 30)},
      {"a press in the horizontal track", [&] { Press(ViewOf(horizontal), 180, 6); }, C2DPoint(3 + 188, track + 30)},
  };
  // One wheel turn moves three lines. The vertical line is 10, so a turn gives 30; the horizontal
  // one was left alone, and two turns give 6. Shift sends a turn over the pane to the horizontal
  // bar, 6 back to 3. The last press adds one page of 188.
  for (const auto& step : steps)
  {
    step.act();
    EXPECT_EQ(pane.GetScrollPosition(), step.scroll) << step.how;
    EXPECT_EQ(content.GetPosition(), C2DPoint(-step.scroll.x, -step.scroll.y)) << step.how;
  }
  SavePicture(pane, "Controls-scroll-pane.png");
}

// Serves the main loop's timers for that long, or until done answers true.
void RunLoopFor(
    double ms, const std::function<bool()>& done = [] { return false; })
{
  // The deadline keeps a repeat that never stops from hanging the test. Both ways out look the
  // same to the caller, who has to check the state afterwards.
  const double end = NG::CRunLoop::NowMs() + ms;
  while (!done() && NG::CRunLoop::NowMs() < end)
    NG::CRunLoop::GetMain().RunOnce(NG::kRunLoopDefaultMode, 5);
}

// A press held in the track pages on until the thumb lies under the
// pointer; a release, or the pointer off the bar, stops the pages.
TEST_F(Controls, APressHeldInAScrollBarsTrackPagesUntilTheThumbReachesThePointer)
{
  CScrollablePane pane;
  pane.SetSize(C2DSize(200, 150));
  Add(pane, 10, 10);
  pane.SetVerticalScrollBar(true);
  CPlainWidget content;
  // Only the vertical bar is switched on, so the viewport keeps its height of 150, and that is one
  // page.
  content.SetSize(C2DSize(188, 1000));
  ASSERT_TRUE(content.CreateIn(pane));
  pane.SetContent(&content, false);
  CScrollBar& vertical = pane.GetVerticalBar();
  NG::COffscreenView& bar = ViewOf(vertical);
  const int page = pane.GetViewportSize().height;
  const auto settle = [&] { RunLoopFor(3000, [&] { return !vertical.IsRepeating(); }); };
  // Long enough for the first delay and several repeats, so that an unwanted page would have come
  // by then.
  const double repeats = CScrollBar::kRepeatDelayMs + 4 * CScrollBar::kRepeatIntervalMs;

  Press(bar, 6, 70);
  // The first page comes with the press itself, before any timer has run.
  EXPECT_EQ(pane.GetScrollPosition().y, page) << "the press pages at once";
  settle();
  Release(bar, 6, 70);
  // Checks both ends of the thumb: its start is at or above 70 and its end below it.
  EXPECT_GE(70, vertical.GetThumbStart());
  EXPECT_LT(70, vertical.GetThumbStart() + vertical.GetThumbLength()) << "the thumb stopped under the pointer";
  // Three pages are 450. The repeat ends when the thumb covers the pointer, not when the button
  // goes up.
  EXPECT_EQ(pane.GetScrollPosition().y, 3 * page) << "a page short of it, the thumb had not got there";

  // From 450 a press near the top pages back once, to 300. The release has to stop the pending
  // repeat, or the wait below would bring further pages.
  Press(bar, 6, 1);
  Release(bar, 6, 1);
  RunLoopFor(repeats);
  EXPECT_EQ(pane.GetScrollPosition().y, 2 * page) << "released at once: one page";
  EXPECT_FALSE(vertical.IsRepeating());

  // Back at the top, a press at 140 lies far below the thumb and leaves room for many pages.
  pane.ScrollTo(0, 0);
  Press(bar, 6, 140);
  // x 40 is off the bar while the button stays down. The first page has been made, and the repeat
  // has to pause without being cancelled.
  bar.DispatchMouse(MouseAt(NG::EMouseEventKind::kMove, 40, 140, NG::ButtonBit(0)));
  RunLoopFor(repeats);
  EXPECT_EQ(pane.GetScrollPosition().y, page) << "no pages while the pointer is off the bar";
  bar.DispatchMouse(MouseAt(NG::EMouseEventKind::kMove, 6, 140, NG::ButtonBit(0)));
  settle();
  Release(bar, 6, 140);
  // The bottom is 1000 - 150 = 850, which is no whole number of pages, so the last step from 750
  // is cut to 100.
  EXPECT_EQ(pane.GetScrollPosition().y, 1000 - page) << "back over it, the pages go on to the end";
}

// The pane follows its content's size: the bars come and go and the
// position stays inside the content; a borrowed content deleted first is
// forgotten.
TEST_F(Controls, AScrollPaneFollowsItsContentsSizeAndForgetsADeletedContent)
{
  CScrollablePane pane;
  pane.SetSize(C2DSize(200, 150));
  Add(pane, 10, 10);
  pane.SetVerticalScrollBar(true);
  pane.SetHorizontalScrollBar(true);
  // Made with new because the test deletes it itself while the pane is still alive.
  auto* content = new CPlainWidget;
  content->SetSize(C2DSize(150, 100));
  ASSERT_TRUE(content->CreateIn(pane));
  pane.SetContent(content, false);
  // After each step the pane is scrolled to the content's far corner, where
  // the next size finds it.
  const struct
  {
    C2DSize size;
    C2DPoint scroll;
    bool vertical, horizontal;
  } steps[] = {
      {{150, 400}, {0, 0}, true, false},
      {{150, 200}, {0, 50}, true, false}, // 250 down is past the shorter content
      {{400, 400}, {0, 50}, true, true},
      {{400, 140}, {212, 2}, true, true}, // the horizontal bar calls for the vertical one
      {{100, 100}, {0, 0}, false, false},
  };
  for (const auto& step : steps)
  {
    const std::string what = std::to_string(step.size.width) + "x" + std::to_string(step.size.height);
    content->SetSize(step.size);
    // No call is made on the pane: resizing the content alone has to update the bars and pull the
    // position back inside.
    EXPECT_EQ(pane.GetScrollPosition(), step.scroll) << what;
    EXPECT_EQ(content->GetPosition(), C2DPoint(-step.scroll.x, -step.scroll.y)) << what;
    EXPECT_EQ(pane.GetVerticalBar().IsVisible(), step.vertical) << what;
    EXPECT_EQ(pane.GetHorizontalBar().IsVisible(), step.horizontal) << what;
    // At 150x400 this leaves the pane 250 down, which 150x200 then cuts to 50. At 400x400 it goes
    // to 212, 262, and the height of 140 cuts that to 212, 2, as the viewport is 138 high.
    pane.ScrollTo(1000, 1000);
  }
  // Large enough for both bars, so that their absence after the deletion is a change.
  content->SetSize(C2DSize(400, 400));
  delete content;
  EXPECT_EQ(pane.GetContent(), nullptr);
  // The new size makes the pane lay itself out again, which would reach for the deleted content
  // had the pointer been kept.
  pane.SetSize(C2DSize(180, 120));
  EXPECT_FALSE(pane.GetVerticalBar().IsVisible()) << "no content, no bars";
  EXPECT_EQ(pane.GetScrollPosition(), C2DPoint());
}
} // namespace

namespace Korva::GUI {
namespace {
// A click on a title of the menu bar opens its menu below it; the item
// chosen there runs. In the open list a letter highlights the next item
// starting with it.
// A program's menu bar: its application menu ("About") and "Edit" (Cut,
// Copy), each item counting its runs.
struct SProgramMenuBar
{
  // Declared before the actions, which are given the addresses of these commands.
  struct CRun : Core::ICommand
  {
    int count = 0;
    void Execute() override { ++count; }
  } about, cut, copy;
  DataModel::Objects::CAction aboutAction{&about, false}, cutAction{&cut, false}, copyAction{&copy, false};
  // Sub-menus first: the main menu lets go of them when it goes.
  CMenu application{""};
  CMenu edit{"Edit"};
  CMenu main{"MainMenu"};
  // Declared last and so destroyed first, while the menus it was given still exist.
  CMenuBarWidget bar;

  SProgramMenuBar()
  {
    aboutAction.GetWritableInfo().SetName("About");
    cutAction.GetWritableInfo().SetName("Cut");
    copyAction.GetWritableInfo().SetName("Copy");
    application.AddAction(&aboutAction, 0, "");
    edit.AddAction(&cutAction, 0, "x");
    edit.AddAction(&copyAction, 0, "c");
    // The order gives the titles their indexes: the application menu is 0 and Edit is 1.
    main.AddSubMenu(&application, 0);
    main.AddSubMenu(&edit, 0);
    bar.SetSize(C2DSize(300, CMenuBarWidget::kHeight));
    // The application menu has an empty name of its own. The bar shows it under the name given
    // here, which is where its mnemonic 'p' comes from.
    bar.SetMenu(&main, "Program");
  }
};

TEST_F(Controls, AMenuBarTitleOpensItsMenuAndTheChosenItemRuns)
{
  SProgramMenuBar program;
  CMenuBarWidget& bar = program.bar;
  auto& cut = program.cut;
  auto& copy = program.copy;
  Add(bar, 0, 0);
  SavePicture(bar, "Controls-menubar.png");
  // Queued before the click that opens the menu; index 1 in Edit is Copy.
  InOpenList([](NG::COffscreenView& items) { ClickItem(items, 1); });
  Click(bar, bar.GetTitleLeft(1) + 5, 10);
  EXPECT_EQ(copy.count, 1);
  EXPECT_EQ(cut.count, 0);
  EXPECT_EQ(CPopupList::GetOpenWindow(), nullptr);
  InOpenList([](NG::COffscreenView& items) { items.DispatchKey(KeyDown(Keys::kKeyEsc)); });
  bar.OpenMenu(1);
  // The total is still the 1 from the click before.
  EXPECT_EQ(copy.count + cut.count, 1) << "Escape chooses nothing";
  InOpenList([](NG::COffscreenView& items) {
    // Nothing is lit when the menu is opened this way, so the first letter lights Cut and the
    // second goes on to Copy. Small and capital letters count the same.
    items.DispatchKey(KeyDown(0, "c"));
    items.DispatchKey(KeyDown(0, "C"));
    items.DispatchKey(KeyDown(Keys::kKeyEnter, "\r"));
  });
  bar.OpenMenu(1);
  EXPECT_EQ(copy.count, 2) << "the second item starting with C";
  EXPECT_EQ(cut.count, 0);
}

// The menu bar from the keys: F10, a lone Alt and Alt with a title's
// mnemonic open a menu with its first item lit; in it Left and Right go to
// the menus beside, round the ends, and Home and End to its first and last
// item. Alt with a letter no title has, a lone Alt after another key and
// Ctrl+F10 open nothing and go on.
TEST_F(Controls, TheMenuBarOpensFromTheKeysAndItsArrowsWalkTheMenus)
{
  SProgramMenuBar program;
  CMenuBarWidget& bar = program.bar;
  auto& about = program.about;
  auto& cut = program.cut;
  auto& copy = program.copy;
  Add(bar, 0, 0);
  EXPECT_EQ(bar.GetMnemonic(0), 'p');
  EXPECT_EQ(bar.GetMnemonic(1), 'e');

  constexpr uint32_t kAlt = NG::ModifierBit(0), kCtrl = NG::ModifierBit(3);
  // Alt alone comes as a change of modifiers and not as a key down; the modifiers tell whether it
  // is now held or released.
  const auto alt = [](bool down) {
    NG::SKeyEvent event;
    event.kind = NG::EKeyEventKind::kModifiersChanged;
    event.keyCode = Keys::kKeyAlt;
    event.modifiers = down ? kAlt : 0;
    return event;
  };
  // Home and End are told by the line key with a key code of 0, the other keys by their code.
  const auto key = [](int code, NG::ELineKey line = NG::ELineKey::kNone) {
    NG::SKeyEvent event = KeyDown(code);
    event.lineKey = line;
    return event;
  };
  // The codes of the function keys follow one another, so nine after F1 is F10.
  const NG::SKeyEvent f10 = KeyDown(Keys::kKeyF1 + 9);
  using CKeys = std::vector<NG::SKeyEvent>;
  const struct
  {
    const char* how;
    CKeys toBar;
    // What each list opened in turn is given.
    std::vector<CKeys> toLists;
    // How often each item must have run by the end of the case.
    int about, cut, copy;
  } cases[] = {
      {"F10, Return", {f10}, {{key(Keys::kKeyEnter)}}, 1, 0, 0},
      {"a lone Alt, Return", {alt(true), alt(false)}, {{key(Keys::kKeyEnter)}}, 1, 0, 0},
      {"Alt+E, Return", {KeyDown(0, "e", kAlt)}, {{key(Keys::kKeyEnter)}}, 0, 1, 0},
      {"F10, Right, Down, Return",
       {f10},
       {{key(Keys::kKeyArrowRight)}, {key(Keys::kKeyArrowDown), key(Keys::kKeyEnter)}},
       0,
       0,
       1},
      {"F10, Left round to Edit, End, Return",
       {f10},
       {{key(Keys::kKeyArrowLeft)}, {key(0, NG::ELineKey::kEnd), key(Keys::kKeyEnter)}},
       0,
       0,
       1},
      {"Alt+E, End, Home, Right round to the first, Return",
       {KeyDown(0, "e", kAlt)},
       {{key(0, NG::ELineKey::kEnd), key(0, NG::ELineKey::kHome), key(Keys::kKeyArrowRight)}, {key(Keys::kKeyEnter)}},
       1,
       0,
       0},
      {"Escape", {f10}, {{key(Keys::kKeyEsc)}}, 0, 0, 0},
  };
  // In the case "F10, Right, Down, Return", F10 opens the application menu with About lit, Right
  // closes it and opens Edit with Cut lit, and Down and Return run Copy. That takes two lists and
  // so two groups of keys.
  for (const auto& c : cases)
  {
    // The menu bar is shared by the cases, so the counts start from 0 again for each.
    about.count = cut.count = copy.count = 0;
    // One action is queued per list, in the order in which the lists will open; this has to be
    // done before the bar gets its key, as the lists are served during that call.
    for (const CKeys& keys : c.toLists)
      InOpenList([keys](NG::COffscreenView& items) {
        for (const NG::SKeyEvent& event : keys)
          items.DispatchKey(event);
      });
    for (const NG::SKeyEvent& event : c.toBar)
      bar.HandleMenuKey(event);
    // An action still waiting would mean that a list did not open, and it would otherwise be run
    // in the next case.
    EXPECT_EQ(Testing::Offscreen().RunPosted(), 0) << c.how << ": every list opened";
    EXPECT_EQ(CPopupList::GetOpenWindow(), nullptr) << c.how;
    EXPECT_EQ(about.count, c.about) << c.how;
    EXPECT_EQ(cut.count, c.cut) << c.how;
    EXPECT_EQ(copy.count, c.copy) << c.how;
    EXPECT_FALSE(bar.ShowsMnemonics()) << c.how;
  }

  // The answer false tells the caller that the bar did not use the key and that it may go on. The
  // press of Alt is not used either; it is the release that opens the menu.
  EXPECT_FALSE(bar.HandleMenuKey(alt(true)));
  EXPECT_TRUE(bar.ShowsMnemonics()) << "while Alt is held";
  SavePicture(bar, "Controls-menubar-mnemonics.png");
  EXPECT_FALSE(bar.HandleMenuKey(KeyDown(0, "x", kAlt))) << "no title's mnemonic";
  // The x pressed meanwhile means that Alt no longer counts as pressed alone.
  EXPECT_FALSE(bar.HandleMenuKey(alt(false))) << "Alt after another key opens nothing";
  EXPECT_FALSE(bar.ShowsMnemonics());
  EXPECT_FALSE(bar.HandleMenuKey(KeyDown(Keys::kKeyF1 + 9, "", kCtrl)));
  // The same letter opens Edit with Alt; without it the key is left to the rest of the window.
  EXPECT_FALSE(bar.HandleMenuKey(KeyDown(0, "e")));
  // The Escape case left the counts at 0, so any run since then would show.
  EXPECT_EQ(about.count + cut.count + copy.count, 0);
}
} // namespace
} // namespace Korva::GUI
