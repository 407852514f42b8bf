/*
 * Checks how a layout cell and the widget it holds keep each other's size, position and visibility
 * in step, and what part of a light widget its ancestors leave visible. Tests put cells into a
 * horizontal root group, activate it to run the layout, then change either the widget or the cell
 * and look at the other side. The fake widget counts real size changes and position calls, which
 * shows whether a cell touched it at all. Widgets are declared before the root, so they are
 * destroyed after it.
 */
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/GUI/CWidgetLayoutCell.h"
#include "Korva/GUI/LightWidgets/CGraphicsLightWidget.h"
#include "Korva/Graphics/Drawing/CColorDrawer.h"
#include "OffscreenWidgets.h"

#include <gtest/gtest.h>

namespace Korva::GUI {
namespace {
using Core::C2DPoint;
using Core::C2DSize;

// A system widget without view that counts the sizes and positions the
// cells give it.
class CFakeWidget : public Testing::CTestWidget
{
public:
  // The qualified call goes round the counting override below, so resized is still 0 when the test
  // starts.
  explicit CFakeWidget(C2DSize size) { CTestWidget::SetSize(size); }
  void SetSize(const C2DSize& size) override
  {
    // The comparison has to come before the base call, which stores the new size; setting the same
    // size again is not counted.
    if (size != GetSize())
      ++resized;
    CTestWidget::SetSize(size);
  }
  void SetPosition(const C2DPoint& position) override
  {
    CTestWidget::SetPosition(position);
    // Unlike resized, this counts a call even when the position stays the same.
    ++moved;
  }
  int resized = 0;
  int moved = 0;
};

// The widgets outlive the cells, which stop listening to them when they go.
TEST(CWidgetLayoutCell, ScaledParentSizesItsWidgetInScaledUnits)
{
  CFakeWidget widget(C2DSize(100, 40));
  CFakeWidget other(C2DSize(10, 10));
  Layout::CGroupLayoutCell root(0, 0, 0, 0, 0, Layout::kLayoutHorizontal);
  root.SetScaling(2);
  auto* cell = new CWidgetLayoutCell(&widget, 0, 0, 0, Layout::kLayoutVertical);
  // 50x20 at scaling 2 gives 100x40, the size the widget already has, so no resize is counted.
  cell->SetExplicitSize(C2DSize(50, 20));
  auto* second = new CWidgetLayoutCell(&other, 0, 0, 0, Layout::kLayoutVertical);
  second->SetExplicitSize(C2DSize(10, 10));
  root.AddCell(cell, Layout::CLayoutOptions(), 1);
  root.AddCell(second, Layout::CLayoutOptions(), 1);
  root.SetActive(true, true);
  EXPECT_EQ(widget.GetSize(), C2DSize(100, 40));
  EXPECT_EQ(widget.resized, 0); // reported back, it changes nothing
  // The first cell takes 50 units, so x is 50 * 2 = 100. The row is 20 units high and this cell
  // 10, which centres it 5 units down, so y is 10.
  EXPECT_EQ(other.GetPosition(), C2DPoint(100, 10)); // origin in scaled units
}

TEST(CWidgetLayoutCell, ResizingByHandFixesTheCellWithinItsMaximum)
{
  CFakeWidget widget(C2DSize(30, 30));
  Layout::CGroupLayoutCell root(0, 0, 0, 0, 0, Layout::kLayoutHorizontal);
  auto* cell = new CWidgetLayoutCell(&widget, 0, 0, 0, Layout::kLayoutVertical);
  // Without this and with an explicit size, the cell would keep its size when the widget changes,
  // as the next test shows.
  cell->SetResizeEnabled(true);
  cell->SetMaxSize(C2DSize(60, 60));
  root.AddCell(cell, Layout::CLayoutOptions(), 1);
  root.SetActive(true, true);
  EXPECT_EQ(root.GetSize(), C2DSize(30, 30));
  widget.SetSize(C2DSize(50, 40));
  EXPECT_EQ(cell->GetSize(), C2DSize(50, 40));
  EXPECT_EQ(root.GetSize(), C2DSize(50, 40));
  // The width of 80 is cut to 60, while the height of 40 is under the maximum and is kept.
  widget.SetSize(C2DSize(80, 40));
  EXPECT_EQ(cell->GetSize(), C2DSize(60, 40));
  EXPECT_EQ(widget.GetSize(), C2DSize(60, 40)); // put back to the maximum
}

TEST(CWidgetLayoutCell, WidgetSizeIgnoredWhenBothExplicitAndNoResizing)
{
  CFakeWidget widget(C2DSize(30, 30));
  Layout::CGroupLayoutCell root(0, 0, 0, 0, 0, Layout::kLayoutHorizontal);
  auto* cell = new CWidgetLayoutCell(&widget, 0, 0, 0, Layout::kLayoutVertical);
  cell->SetExplicitSize(C2DSize(20, 20));
  root.AddCell(cell, Layout::CLayoutOptions(), 1);
  root.SetActive(true, true);
  // Activation gives the widget the cell's explicit size in place of its own 30x30.
  EXPECT_EQ(widget.GetSize(), C2DSize(20, 20));
  widget.SetSize(C2DSize(70, 70));
  EXPECT_EQ(cell->GetSize(), C2DSize(20, 20));
}

TEST(CWidgetLayoutCell, WidgetFollowsItsOwnSizeWithoutExplicitSize)
{
  CFakeWidget widget(C2DSize(30, 30));
  Layout::CGroupLayoutCell root(0, 0, 0, 0, 0, Layout::kLayoutHorizontal);
  auto* cell = new CWidgetLayoutCell(&widget, 0, 0, 0, Layout::kLayoutVertical);
  root.AddCell(cell, Layout::CLayoutOptions(), 1);
  root.SetActive(true, true);
  // No explicit size is set, so the cell passes the widget's new size up to the root, even without
  // SetResizeEnabled.
  widget.SetSize(C2DSize(45, 35));
  EXPECT_EQ(root.GetSize(), C2DSize(45, 35));
}

TEST(CWidgetLayoutCell, VisibilityFollowsTheFlagAndTheBranch)
{
  CFakeWidget widget(C2DSize(10, 10));
  Layout::CGroupLayoutCell root(0, 0, 0, 0, 0, Layout::kLayoutHorizontal);
  auto* branch = new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::kLayoutHorizontal);
  auto* cell = new CWidgetLayoutCell(&widget, 0, 0, 0, Layout::kLayoutVertical);
  branch->AddCell(cell, Layout::CLayoutOptions(), 1);
  root.AddCell(branch, Layout::CLayoutOptions(), 1);
  root.SetActive(true, true);
  EXPECT_TRUE(widget.IsVisible());
  cell->SetVisible(false);
  EXPECT_FALSE(widget.IsVisible());
  cell->SetVisible(true);
  EXPECT_TRUE(widget.IsVisible());
  // The cell's own flag stays on while its parent branch is hidden, so displaying the branch again
  // is enough to bring the widget back.
  branch->SetDisplayed(false);
  EXPECT_FALSE(widget.IsVisible());
  branch->SetDisplayed(true);
  EXPECT_TRUE(widget.IsVisible());
}

TEST(CWidgetLayoutCell, WithoutMovesWidgetItSizesButDoesNotMove)
{
  CFakeWidget first(C2DSize(10, 10));
  CFakeWidget widget(C2DSize(10, 10));
  Layout::CGroupLayoutCell root(0, 0, 0, 0, 0, Layout::kLayoutHorizontal);
  auto* cell = new CWidgetLayoutCell(&widget, 0, 0, 0, Layout::kLayoutVertical);
  // Set before SetActive, because the first layout would already move the widget.
  cell->SetMovesWidget(false);
  cell->SetExplicitSize(C2DSize(15, 10));
  root.AddCell(new CWidgetLayoutCell(&first, 0, 0, 0, Layout::kLayoutVertical), Layout::CLayoutOptions(), 1);
  root.AddCell(cell, Layout::CLayoutOptions(), 1);
  root.SetActive(true, true);
  EXPECT_EQ(widget.moved, 0);
  EXPECT_EQ(widget.GetSize(), C2DSize(15, 10));
  EXPECT_EQ(first.GetPosition(), C2DPoint(0, 0));
  // The widget was already at the origin, but the cell still sets its position once.
  EXPECT_EQ(first.moved, 1);
}

// A light widget of a size at a position, in a parent or alone.
class CFakeLightWidget : public LightWidgets::CGraphicsLightWidget
{
public:
  CFakeLightWidget(C2DPoint position, C2DSize size, CFakeLightWidget* parent = nullptr)
    : CGraphicsLightWidget(new Graphics::CColorDrawer(Core::CColor(0, 0, 0), true), true)
  {
    SetSize(size);
    SetPosition(position);
    if (parent != nullptr)
      parent->InsertChild(this, false, nullptr);
  }
  // Locals are destroyed in reverse order, so a child leaves its parent while the parent still
  // exists.
  ~CFakeLightWidget() override
  {
    if (GetParent() != nullptr)
      GetParent()->RemoveChild(this);
  }
};

TEST(LightWidgetGeometry, VisibleRectIsWhatTheAncestorsLeave)
{
  CFakeLightWidget top(C2DPoint(100, 100), C2DSize(50, 50));
  CFakeLightWidget middle(C2DPoint(10, 10), C2DSize(30, 30), &top);
  CFakeLightWidget widget(C2DPoint(20, 5), C2DSize(20, 10), &middle);
  // The origin is 100 + 10 + 20 = 130 across and 100 + 10 + 5 = 115 down. The widget would reach x
  // 150, but the middle one ends at 110 + 30 = 140, which leaves a width of 10; the height of 10
  // fits.
  EXPECT_EQ(GetLightWidgetVisibleRect(widget), Core::C2DRectangle(130, 115, 10, 10));
  // Hiding an ancestor empties the visible rectangle, although the widget itself was not hidden.
  middle.Show(false);
  EXPECT_EQ(GetLightWidgetVisibleRect(widget), Core::C2DRectangle(0, 0, 0, 0));
}

} // namespace
} // namespace Korva::GUI
