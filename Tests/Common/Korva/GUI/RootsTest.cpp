// Widget roots and window roots over the off-screen back end.
#include "../Layout/LayoutTestCells.h"
#include "Korva/GUI/CWidgetLayoutCell.h"
#include "Korva/GUI/Resources/CCursor.h"
#include "Korva/Layout/CGroupLayoutCell.h"
#include "LightWidgetTestSupport.h"
#include "OffscreenWidgets.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Korva::GUI {
namespace {
using Core::C2DPoint;
using Core::C2DSize;
using Testing::CCount;
using Testing::CTestWidget;
using Testing::CTestWindow;
namespace NG = Platform::NativeGUI;

TEST(WidgetRoot, SettersStoreWithoutAViewAndReachTheViewWithOne)
{
  CTestWidget widget;
  CCount enabled(widget.GetEnabledChangedEvent());
  CCount shown(widget.GetVisibilityChangedEvent());
  CCount opacity(widget.GetOpacityChangedEvent());
  // A widget starts out enabled, so this is no change and fires nothing. Of the two Show(false)
  // calls only the first counts.
  widget.SetEnabled(true);
  widget.Show(false);
  widget.Show(false);
  widget.SetSize(C2DSize(70, 30)); // before the view: the size it is made with
  widget.SetPosition(C2DPoint(4, 6));
  EXPECT_EQ(enabled.count, 0);
  EXPECT_EQ(shown.count, 1);
  EXPECT_FALSE(widget.IsVisibleOnScreen()) << "no view";
  EXPECT_EQ(widget.GetBackingScaleFactor(), 1.0);
  ASSERT_TRUE(widget.Create(nullptr));
  // The view is made with the position, size and hidden state stored before it existed.
  EXPECT_EQ(widget.View()->GetFrame(), (NG::SRect{4, 6, 70, 30}));
  EXPECT_TRUE(widget.View()->IsHidden());
  widget.Show(true);
  widget.SetEnabled(false);
  EXPECT_FALSE(widget.View()->IsHidden());
  EXPECT_FALSE(widget.View()->IsEnabled());
  (void)widget.View()->TakeInvalidations();
  // Opacity is clamped to 0 to 1 before it is compared with the old value. 2.5 becomes 1.0, which
  // is no change, while -1.0 becomes 0.0 and fires once.
  widget.SetOpacity(2.5f);
  EXPECT_EQ(widget.GetOpacity(), 1.0f);
  EXPECT_EQ(opacity.count, 0) << "1.0 already";
  widget.SetOpacity(-1.0f);
  EXPECT_EQ(widget.GetOpacity(), 0.0f);
  EXPECT_EQ(opacity.count, 1);
  // The whole view is invalidated, in its own coordinates: the rectangle starts at 0, 0 although
  // the frame is at 4, 6.
  EXPECT_EQ(widget.View()->TakeInvalidations(), (std::vector<NG::SRect>{{0, 0, 70, 30}})) << "and redraws";
  widget.MoveBy(Core::C2DVector(1, -1));
  EXPECT_EQ(widget.View()->GetFrame(), (NG::SRect{5, 5, 70, 30}));
  EXPECT_EQ(widget.GetPosition(), C2DPoint(5, 5));
  // The hit test also works in the widget's own coordinates, and the right edge is exclusive: with
  // a width of 70, x = 69 is inside and x = 70 is not.
  EXPECT_TRUE(widget.HitTest(C2DPoint(69, 29)));
  EXPECT_FALSE(widget.HitTest(C2DPoint(70, 0)));
  EXPECT_EQ(CTestWidget::FromNativeView(widget.GetNativeView()), &widget);
}

TEST(WidgetRoot, APositionRelativeToAReferenceWidgetIsStoredRelative)
{
  CTestWidget parent, reference, widget;
  parent.SetSize(C2DSize(200, 200));
  parent.Create(nullptr);
  reference.SetPosition(C2DPoint(10, 20));
  reference.Create(parent);
  widget.SetReferenceWidget(&reference);
  widget.Create(parent);
  widget.SetPosition(C2DPoint(5, 5));
  // The native frame is the reference's position plus the widget's own: 10 + 5 and 20 + 5.
  // GetPosition still answers the relative 5, 5.
  EXPECT_EQ(widget.View()->GetFrame().Origin(), (NG::SPoint{15, 25}));
  EXPECT_EQ(widget.GetPosition(), C2DPoint(5, 5));
  EXPECT_EQ(widget.GetPositionInWindow(), C2DPoint(15, 25));
  // The reverse conversion takes the reference's position off again: 15 - 10 and 25 - 20.
  EXPECT_EQ(widget.FromNativePosition(C2DPoint(15, 25)), C2DPoint(5, 5));
}

TEST(WidgetRoot, ChildrenFollowTheSubviewsInZOrder)
{
  CTestWidget parent, first, second, third;
  parent.SetSize(C2DSize(100, 100));
  parent.Create(nullptr);
  for (CTestWidget* child : {&first, &second, &third})
    child->Create(parent);
  NG::INativeView* plain = NG::GetNativeGUI().CreateView(); // a view of no widget
  // With no sibling given, kBelow puts the view beneath all the others. The child iteration has to
  // skip it, since no widget belongs to it.
  parent.GetNativeView()->AddSubview(*plain, NG::EViewOrder::kBelow, nullptr);
  // Collects the children from the bottom to the top. The caller owns the iterator that
  // GetChildren returns, hence the unique_ptr.
  const auto order = [&] {
    std::vector<IWidget*> children;
    const std::unique_ptr<Containers::IIterator<IWidget>> it(parent.GetChildren(0));
    for (it->Start(); !it->IsDone(); it->Next())
      children.push_back(it->GetCurrent());
    return children;
  };
  EXPECT_EQ(order(), (std::vector<IWidget*>{&first, &second, &third}));
  EXPECT_EQ(first.GetParentWidget(), &parent);
  // The order goes from first, second, third to third, first, second, and MoveAbove then gives
  // third, second, first.
  third.SendToBack();
  first.MoveAbove(second);
  EXPECT_EQ(order(), (std::vector<IWidget*>{&third, &second, &first}));
  // This gives second, third, first for a moment; bringing second to the front leaves third,
  // first, second.
  second.MoveBelow(third);
  second.BringToFront();
  EXPECT_EQ(order(), (std::vector<IWidget*>{&third, &first, &second}));
  // Moved into another parent it keeps its position.
  CTestWidget other;
  other.Create(nullptr);
  first.SetPosition(C2DPoint(7, 8));
  first.SetParentWidget(other);
  EXPECT_EQ(first.GetParentWidget(), &other);
  EXPECT_EQ(first.View()->GetFrame().Origin(), (NG::SPoint{7, 8}));
  EXPECT_EQ(order(), (std::vector<IWidget*>{&third, &second}));
  // No widget owns the plain view, so the test destroys it itself.
  plain->Destroy();
}

TEST(WidgetRoot, FocusCursorFiltersAndTheLifeEvents)
{
  NG::INativeWindow* window = NG::GetNativeGUI().CreateWindow({0, 0, 100, 100}, 0);
  // Allocated on the heap so that the widget can outlive its window and be deleted at a chosen
  // moment, with a listener watching.
  auto* widget = new CTestWidget();
  widget->Create(&window->GetContentView());
  {
    // The block ends before the widget is deleted, so the counters on its events are gone by then.
    CCount focus(widget->GetFocusChangedEvent());
    widget->SetFocus(true);
    EXPECT_TRUE(widget->HasFocus());
    // Focusing the widget also makes its window the key window.
    EXPECT_EQ(NG::GetNativeGUI().GetKeyWindow(), window);
    widget->SetFocus(false);
    EXPECT_FALSE(widget->HasFocus());
    // One event for gaining the focus and one for losing it.
    EXPECT_EQ(focus.count, 2);
    // The cursor is a copy of the one given.
    {
      const std::unique_ptr<CCursor> hand(CCursor::Create(CCursor::kHand));
      widget->SetCursor(hand.get());
    }
    ASSERT_NE(widget->GetCursor(), nullptr);
    EXPECT_EQ(widget->GetCursor()->GetNativeCursor()->GetKind(), CCursor::kHand);
    struct CNoKey : IKeyEventFilter
    {
      bool Accepts(const IKeyEvent&) override { return false; }
    } filter;
    // The same filter passed twice must give the same object, while key down and key up each have
    // their own.
    EXPECT_EQ(&widget->GetKeyDownFilter(&filter), &widget->GetKeyDownFilter(&filter));
    EXPECT_NE(&widget->GetKeyDownFilter(&filter), &widget->GetKeyUpFilter(&filter));
    // The view goes with its window; the widget answers without it, and its
    // deleted event fires first in its destructor.
    CCount destroyed(widget->GetDestroyedEvent());
    window->Close();
    EXPECT_EQ(destroyed.count, 1);
    EXPECT_FALSE(widget->HasNativeView());
    EXPECT_FALSE(widget->HasFocus());
  }
  bool deletedSeen = false;
  // The flag lives outside the command and is reached by pointer. The command itself has to stay
  // alive until the delete below has run.
  struct CSeen : Core::ICommand
  {
    bool* seen;
    void Execute() override { *seen = true; }
  } seen;
  seen.seen = &deletedSeen;
  widget->GetDeletedEvent().AddListener(seen);
  delete widget;
  EXPECT_TRUE(deletedSeen);
}

TEST(WindowRoot, StoredValuesAreWhatTheWindowIsMadeWith)
{
  CTestWindow window;
  window.SetSize(C2DSize(400, 300));
  window.SetPosition(C2DPoint(50, 60));
  window.SetTitle("Settings");
  // The size is answered by the native window and is 0, 0 without one, while the title is answered
  // from the stored value.
  EXPECT_EQ(window.GetSize(), C2DSize(0, 0)) << "no native window yet";
  EXPECT_STREQ(window.GetTitle(), "Settings");
  CCount created(window.GetCreatedEvent());
  ASSERT_TRUE(window.Create());
  EXPECT_EQ(created.count, 1);
  EXPECT_EQ(window.GetSize(), C2DSize(400, 300));
  EXPECT_EQ(window.GetPosition(), C2DPoint(50, 60));
  // The size set is that of the whole window, so the title bar's height comes off the client area.
  EXPECT_EQ(window.GetClientSize(), C2DSize(400, 300 - NG::COffscreenWindow::kTitleBarHeight));
  EXPECT_STREQ(window.GetTitle(), "Settings");
  window.SetTitle("Preferences");
  EXPECT_EQ(window.Window()->GetTitle(), "Preferences");
  CCount opacity(window.GetOpacityChangedEvent());
  window.SetOpacity(0.5f);
  // The repeated value fires no second event.
  window.SetOpacity(0.5f);
  EXPECT_EQ(opacity.count, 1);
  EXPECT_EQ(window.Window()->GetAlpha(), 0.5f);
  EXPECT_TRUE(window.IsTransparent());
  window.MoveBy(Core::C2DVector(10, -10));
  EXPECT_EQ(window.GetPosition(), C2DPoint(60, 50));
  // Showing topmost raises the window's level and also gives it the focus.
  window.ShowTopmost();
  EXPECT_EQ(window.Window()->GetLevel(), 1000);
  EXPECT_TRUE(window.HasFocus());
  EXPECT_EQ(CTestWindow::FromNativeWindow(window.GetNativeWindow()), &window);
}

TEST(WindowRoot, ClosingByTheUserAndHidingInstead)
{
  CTestWindow window;
  window.SetSize(C2DSize(200, 100));
  window.Create();
  CCount closed(window.GetClosedEvent());
  CCount byUser(window.GetClosedByUserEvent());
  // With this set, the close box only hides the window: PressCloseBox answers false and the native
  // window stays.
  window.SetHideOnClose(true);
  EXPECT_FALSE(window.Window()->PressCloseBox());
  EXPECT_FALSE(window.IsVisible());
  EXPECT_TRUE(window.HasNativeWindow());
  window.SetHideOnClose(false);
  window.Show(true);
  EXPECT_TRUE(window.Window()->PressCloseBox());
  // Both counters have listened since before the first press, so a count of 1 shows that hiding
  // fired neither event.
  EXPECT_EQ(byUser.count, 1);
  EXPECT_EQ(closed.count, 1);
  EXPECT_FALSE(window.HasNativeWindow());
  EXPECT_EQ(window.GetSize(), C2DSize(0, 0));
  window.Close(); // nothing left to close
}

TEST(WindowRoot, ModalLoopsAndParentWindows)
{
  CTestWindow parent, dialog;
  parent.Create();
  // The parent is given before Create, and the dialog is made with it.
  dialog.SetParentWindow(parent.GetNativeWindow());
  dialog.Create();
  EXPECT_EQ(dialog.GetParentWindow(), parent.GetNativeWindow());
  bool wasModal = false;
  // RunModal blocks, so the call that ends it has to be queued beforehand and run from inside the
  // loop.
  Testing::Offscreen().Post([&] {
    wasModal = dialog.Window()->IsModal();
    dialog.EndModal();
  });
  bool leftover = false;
  // Queued behind the ending call, this must not run in the modal loop any more. It stays in the
  // queue until RunPosted below, which therefore reports 1.
  Testing::Offscreen().Post([&] { leftover = true; });
  dialog.RunModal();
  EXPECT_TRUE(wasModal);
  EXPECT_FALSE(dialog.Window()->IsModal());
  EXPECT_FALSE(leftover) << "the loop ended with the session";
  EXPECT_EQ(Testing::Offscreen().RunPosted(), 1);
  // Unlike RunModal this returns at once and only switches the modal state on or off.
  dialog.SetModalFromAnyThread(true);
  EXPECT_TRUE(dialog.Window()->IsModal());
  dialog.SetModalFromAnyThread(false);
  EXPECT_FALSE(dialog.Window()->IsModal());
  // The parent closing leaves the dialog without an owner.
  parent.Close();
  EXPECT_EQ(dialog.GetParentWindow(), nullptr);
}

TEST(WindowRoot, OwnedContentIsDeletedWhenReplacedAndWithTheWindow)
{
  struct CDeleted : CTestWidget
  {
    // Counts destructions in a variable of the test, which outlives the widgets.
    explicit CDeleted(int& count) : m_count(count) {}
    ~CDeleted() override { ++m_count; }
    int& m_count;
  };
  int deleted = 0;
  {
    CTestWindow window;
    // A second argument of 1 hands the content over to the window, and 0 only lends it.
    window.SetContent(new CDeleted(deleted), 1);
    window.SetContent(new CDeleted(deleted), 1);
    EXPECT_EQ(deleted, 1);
    CDeleted borrowed(deleted);
    // Replacing the second owned content deletes it, which makes 2.
    window.SetContent(&borrowed, 0);
    EXPECT_EQ(deleted, 2);
    // The borrowed widget is declared after the window and so is destroyed first. Replacing it
    // here means the window no longer holds it by then. At the end of the block the count goes to
    // 3 for it and to 4 for this owned one.
    window.SetContent(new CDeleted(deleted), 1);
    EXPECT_EQ(deleted, 2) << "a borrowed content stays";
  }
  EXPECT_EQ(deleted, 4) << "the owned content goes with the window, the borrowed one with its scope";
}

// The window's content area follows its content widget, whose size follows
// its layout.
TEST(WindowRoot, TheContentSizeFollowsTheContentsLayout)
{
  CTestWindow window;
  window.SetSize(C2DSize(100, 100));
  window.Create();
  CTestWidget content;
  content.Create(nullptr);
  window.SetContent(&content, 0);
  Layout::CGroupLayoutCell layout(0, 0, 0, 0, 0, Layout::kLayoutHorizontal);
  auto* cell = new CWidgetLayoutCell(&content, 0, 0, 0, Layout::kLayoutHorizontal);
  // Auto size makes the widget take the size its cells need, not the other way round.
  cell->SetAutoSize(true);
  Layout::CGroupLayoutCell* left = Layout::Testing::Leaf(120, 40);
  cell->AddCell(left, Layout::CLayoutOptions(), 1);
  cell->AddCell(Layout::Testing::Leaf(80, 60), Layout::CLayoutOptions(), 1);
  layout.AddCell(cell, Layout::CLayoutOptions(), 1);
  layout.SetActive(true, true);
  // Side by side the widths add up and the tallest cell sets the height: 120 + 80 = 200 and
  // max(40, 60) = 60.
  EXPECT_EQ(content.GetSize(), C2DSize(200, 60));
  EXPECT_EQ(window.GetClientSize(), C2DSize(200, 60));
  // The content was created without a parent, so it was SetContent that moved its view into the
  // window.
  EXPECT_EQ(content.View()->GetWindow(), window.GetNativeWindow());
  // The layout is active, so the new size travels up to the window without a further call: 220 +
  // 80 = 300 wide and max(90, 60) = 90 high.
  left->SetFixedSize(C2DSize(220, 90));
  EXPECT_EQ(window.GetClientSize(), C2DSize(300, 90));
  // The content is declared after the window and is destroyed before it, so the window has to let
  // go of it first.
  window.SetContent(nullptr, 0); // before the content goes
  layout.SetActive(false, false);
}

} // namespace
} // namespace Korva::GUI
