/*
 * Checks how CGroupLayoutCell sizes itself and places its children as a row, column or stack, and
 * how CLayoutCell bounds sizes and reports changes. A typical test adds leaves with their options,
 * activates the tree and then reads positions and sizes, because an inactive tree is marked as
 * changed but not laid out. Once active, a change to a child, its options or its visibility lays
 * out the groups above it again. Child positions are measured from inside the group's border,
 * while the group's size includes it.
 */
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Layout/CGroupLayoutCell.h"
#include "Common/Korva/Layout/LayoutTestCells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace Korva::Layout {
namespace {
using Core::C2DPoint;
using Core::C2DSize;

using Testing::Leaf;

// Receiver for a TCommand: counts how often an event fires, so that a test can tell one layout
// pass from several.
struct CCounter
{
  void Count() { ++count; }
  int count = 0;
};

// One table row: child sizes in the order they are added, and the position expected for each child
// at the same index.
struct CFlowCase
{
  const char* name;
  ELayoutType type;
  std::vector<C2DSize> children;
  C2DSize content;
  std::vector<C2DPoint> positions;
};

TEST(CGroupLayoutCell, FlowPositionsAndContentSizes)
{
  // The border is 2 on every side and the spacing 5. The row is 10 + 20 + 30 plus two gaps and 4
  // of border, 74 wide, and its children start at 0, 10 + 5 = 15 and 15 + 20 + 5 = 40. Across the
  // flow they are centred: a child 4 high in a line of 8 sits at 2. An empty group keeps its
  // border along the flow direction but has no extent across it.
  const std::vector<CFlowCase> cases = {
    {"row", kLayoutHorizontal, {{10, 4}, {20, 6}, {30, 8}}, {74, 12}, {{0, 2}, {15, 1}, {40, 0}}},
    {"column", kLayoutVertical, {{4, 10}, {6, 20}, {8, 30}}, {12, 74}, {{2, 0}, {1, 15}, {0, 40}}},
    {"stack", kLayoutStack, {{10, 4}, {20, 6}}, {24, 10}, {{5, 1}, {0, 0}}},
    {"empty row", kLayoutHorizontal, {}, {4, 0}, {}},
    {"empty column", kLayoutVertical, {}, {0, 4}, {}},
  };
  for (const CFlowCase& test : cases)
  {
    SCOPED_TRACE(test.name);
    CGroupLayoutCell group(0, 0, 2, 2, 5, test.type);
    std::vector<CGroupLayoutCell*> leaves;
    for (const C2DSize& size : test.children)
    {
      leaves.push_back(Leaf(size.width, size.height));
      // The last argument 1 hands the leaf to the group, which is why the test does not delete it.
      // A cell added with 0 stays with the caller.
      group.AddCell(leaves.back(), CLayoutOptions(), 1);
    }
    group.SetActive(true, true);
    EXPECT_EQ(group.GetContentSize(), test.content);
    // The group sizes itself automatically, so its size has to match its content.
    EXPECT_EQ(group.GetSize(), test.content);
    for (size_t i = 0; i < leaves.size(); ++i)
      EXPECT_EQ(leaves[i]->GetPosition(), test.positions[i]) << "child " << i;
  }
}

TEST(CGroupLayoutCell, FlexSharesSpareWidthAndShrinks)
{
  struct CCase
  {
    int width, first, second;
  };
  // 34 = 2 + 10 + 20 + 2: the spare width is 40, or -10, whose first share
  // -2.5 rounds away from zero and passes its error on to the second.
  for (const CCase test : {CCase{74, 20, 50}, CCase{24, 7, 13}})
  {
    const int width = test.width;
    SCOPED_TRACE(width);
    CGroupLayoutCell group(width, 10, 2, 0, 0, kLayoutHorizontal);
    // With automatic width the group would shrink to its content, and there would be no spare
    // width to share.
    group.SetAutoWidth(false);
    CGroupLayoutCell* a = Leaf(10, 10);
    CGroupLayoutCell* b = Leaf(20, 10);
    CLayoutOptions one;
    one.SetFlex(1);
    CLayoutOptions three;
    three.SetFlex(3);
    group.AddCell(a, one, 1);
    group.AddCell(b, three, 1);
    group.SetActive(true, true);
    // At 74 the spare 40 splits 1 to 3, giving 10 + 10 = 20 and 20 + 30 = 50. At 24 the first
    // share is -2.5, rounded to -3, so the first child is 7; the second takes -7.5 + 0.5 = -7 and
    // becomes 13. The two always fill the 20 units inside the border.
    EXPECT_EQ(a->GetSize().width, test.first);
    EXPECT_EQ(b->GetSize().width, test.second);
    EXPECT_EQ(b->GetPosition().x, a->GetSize().width);
  }
}

TEST(CGroupLayoutCell, ChangingOptionsReLaysOutTheGroup)
{
  CGroupLayoutCell group(0, 40, 0, 0, 0, kLayoutVertical);
  group.SetAutoHeight(false);
  CGroupLayoutCell* a = Leaf(10, 10);
  CGroupLayoutCell* b = Leaf(10, 10);
  // AddCell returns the options as held by the group, not the temporary passed in, so changing
  // them later affects the layout.
  ILayoutOptions* options = group.AddCell(a, CLayoutOptions(), 1);
  group.AddCell(b, CLayoutOptions(), 1);
  group.SetActive(true, true);
  EXPECT_EQ(b->GetPosition(), C2DPoint(0, 10));
  options->SetFlex(1); // the column's 20 spare pixels go to a
  EXPECT_EQ(a->GetSize().height, 30);
  EXPECT_EQ(b->GetPosition(), C2DPoint(0, 30));
}

TEST(CGroupLayoutCell, SpacingFlexAloneWidensEachGapByItsShare)
{
  CGroupLayoutCell group(100, 10, 0, 0, 0, kLayoutHorizontal);
  group.SetAutoWidth(false);
  // No child has a flex, so the gaps take the whole spare width: 100 - 30 = 70, or 35 for each of
  // the two gaps, which puts the children at 0, 45 and 90.
  group.SetSpacingFlex(1);
  std::vector<CGroupLayoutCell*> leaves;
  for (int i = 0; i < 3; ++i)
  {
    leaves.push_back(Leaf(10, 10));
    group.AddCell(leaves.back(), CLayoutOptions(), 1);
  }
  group.SetActive(true, true);
  EXPECT_EQ(leaves[0]->GetPosition().x, 0);
  EXPECT_EQ(leaves[1]->GetPosition().x, 45);
  EXPECT_EQ(leaves[2]->GetPosition().x, 90);
}

TEST(CGroupLayoutCell, FractionalSpacingIsErrorDiffused)
{
  // Spacing 0 widened by a spacing flex to 2.5 between four children.
  CGroupLayoutCell group(47 + 40, 10, 0, 0, 0, kLayoutHorizontal);
  group.SetAutoWidth(false);
  group.SetSpacingFlex(1);
  std::vector<CGroupLayoutCell*> leaves;
  for (int i = 0; i < 4; ++i)
  {
    leaves.push_back(Leaf(20, 10));
    group.AddCell(leaves.back(), CLayoutOptions(), 1);
  }
  group.SetSize(C2DSize(87, 10));
  group.SetActive(true, true);
  // 87 - 80 = 7 spread over 3 gaps: 2.333 each, gaps 2, 3, 2.
  EXPECT_EQ(leaves[1]->GetPosition().x, 22);
  // The rounding error moves on to the next gap: 2.333 becomes 2 and leaves 0.333, then 2.667
  // becomes 3 and leaves -0.333, then 2. The children start at 22, 45 and 67, and the last one
  // ends exactly at 87.
  EXPECT_EQ(leaves[2]->GetPosition().x, 45);
  EXPECT_EQ(leaves[3]->GetPosition().x, 67);
}

TEST(CGroupLayoutCell, ExplicitPositionRestartsTheFlow)
{
  CGroupLayoutCell group(0, 0, 2, 0, 5, kLayoutHorizontal);
  CGroupLayoutCell* a = Leaf(10, 10);
  CGroupLayoutCell* b = Leaf(10, 10);
  CGroupLayoutCell* c = Leaf(10, 10);
  CLayoutOptions at40;
  // A fixed position moves the flow along with it: c follows b at 38 + 10 + 5 = 53 and not at the
  // place it would have had behind a.
  at40.SetHPosition(40);
  group.AddCell(a, CLayoutOptions(), 1);
  group.AddCell(b, at40, 1);
  group.AddCell(c, CLayoutOptions(), 1);
  group.SetActive(true, true);
  EXPECT_EQ(b->GetPosition().x, 38); // measured from the outer edge
  EXPECT_EQ(c->GetPosition().x, 53);
  EXPECT_EQ(group.GetContentSize().width, 40 + 10 + 5 + 10 + 2);
}

// A skin may give any spacing: the flow saturates at the int range instead
// of wrapping round.
TEST(CGroupLayoutCell, AHugeSpacingSaturatesTheFlow)
{
  // Negating the largest int is still in range, so -huge below does not overflow.
  const int huge = std::numeric_limits<int>::max();
  for (const bool reflow : {false, true})
    for (const int spacing : {huge, -huge})
    {
      SCOPED_TRACE(spacing);
      CGroupLayoutCell group(0, 0, 0, 0, spacing, kLayoutHorizontal);
      group.SetReflow(reflow);
      CGroupLayoutCell* first = Leaf(10, 10);
      CGroupLayoutCell* second = Leaf(10, 10);
      CGroupLayoutCell* third = Leaf(10, 10);
      for (CGroupLayoutCell* leaf : {first, second, third})
        group.AddCell(leaf, CLayoutOptions(), 1);
      group.SetActive(true, true);
      // For reflow the test is that activation gets through the huge spacing; no positions are
      // compared.
      if (reflow)
        continue; // an automatic reflow row is as wide as its content: one line
      EXPECT_EQ(first->GetPosition().x, 0);
      if (spacing > 0)
      {
        EXPECT_EQ(group.GetContentSize().width, huge);
        // 10 + huge is already past the range, so the second child stops at the largest int and
        // the third cannot go further.
        EXPECT_EQ(second->GetPosition().x, huge);
        EXPECT_EQ(third->GetPosition().x, huge);
      }
      else
      {
        EXPECT_LE(group.GetContentSize().width, 0);
        // 10 - huge still fits and is negative. The next step back would leave the range, so the
        // third child stops at the smallest int.
        EXPECT_LT(second->GetPosition().x, 0);
        EXPECT_EQ(third->GetPosition().x, std::numeric_limits<int>::min());
      }
    }
}

TEST(CGroupLayoutCell, ReflowWrapsAndGivesAnOversizedChildItsOwnLine)
{
  CGroupLayoutCell group(30, 0, 0, 0, 0, kLayoutHorizontal);
  group.SetAutoWidth(false);
  group.SetReflow(true);
  CGroupLayoutCell* wide = Leaf(50, 10);
  CGroupLayoutCell* a = Leaf(15, 5);
  CGroupLayoutCell* b = Leaf(15, 5);
  CGroupLayoutCell* c = Leaf(15, 5);
  CLayoutOptions left;
  // Pins the children to the start of their line and to its top, so the positions below show the
  // wrapping alone and no centring.
  left.SetHAlign(Core::Align::kHAlignLeft);
  left.SetVAlign(Core::Align::kVAlignTop);
  for (CGroupLayoutCell* leaf : {wide, a, b, c})
    group.AddCell(leaf, left, 1);
  group.SetActive(true, true);
  // The child of 50 does not fit into 30 but is placed anyway, alone on the first line. a and b
  // fill the second line exactly with 15 + 15, so c wraps, and the lines add up to 10 + 5 + 5 =
  // 20.
  EXPECT_EQ(wide->GetPosition(), C2DPoint(0, 0));
  EXPECT_EQ(a->GetPosition(), C2DPoint(0, 10));
  EXPECT_EQ(b->GetPosition(), C2DPoint(15, 10));
  EXPECT_EQ(c->GetPosition(), C2DPoint(0, 15));
  EXPECT_EQ(group.GetSize().height, 20);
}

TEST(CGroupLayoutCell, FlipReversesPlacementButNotInsertion)
{
  CGroupLayoutCell group(0, 0, 0, 0, 0, kLayoutHorizontal);
  group.SetFlip(true);
  CGroupLayoutCell* a = Leaf(10, 10);
  CGroupLayoutCell* b = Leaf(20, 10);
  group.AddCell(a, CLayoutOptions(), 1);
  group.AddCell(b, CLayoutOptions(), 1);
  // New cells still go behind the last one added; flipping affects where children are placed, not
  // their order in the list.
  EXPECT_EQ(group.GetInsertAfter(), b);
  group.SetActive(true, true);
  EXPECT_EQ(b->GetPosition().x, 0);
  EXPECT_EQ(a->GetPosition().x, 20);
}

TEST(CGroupLayoutCell, InsertionPointAndChildIteration)
{
  CGroupLayoutCell group(0, 0, 0, 0, 0, kLayoutHorizontal);
  EXPECT_EQ(group.GetInsertAfter(), nullptr);
  // A null cell is refused: there are no options to return, and the group stays empty.
  EXPECT_EQ(group.AddCell(nullptr, CLayoutOptions(), 1), nullptr);
  CGroupLayoutCell* a = Leaf(1, 1);
  CGroupLayoutCell* b = Leaf(2, 1);
  CGroupLayoutCell* c = Leaf(3, 1);
  group.AddCell(a, CLayoutOptions(), 1);
  group.AddCell(c, CLayoutOptions(), 1);
  // Puts b between a and c. The insertion point then moves to b, so a run of further cells would
  // keep its order.
  group.SetInsertAfter(a);
  group.AddCell(b, CLayoutOptions(), 1);
  EXPECT_EQ(group.GetInsertAfter(), b);
  group.SetInsertAfter(nullptr);
  EXPECT_EQ(group.GetInsertAfter(), nullptr);
  std::vector<ILayoutCell*> order;
  // With true the children come last to first, so the list a, b, c reads as c, b, a. The caller
  // owns the iterator.
  std::unique_ptr<Containers::IIterator<CLayoutCell::CLayoutElement>> children(group.CreateChildIterator(true));
  for (children->Start(); !children->IsDone(); children->Next())
    order.push_back(children->GetCurrent()->cell);
  EXPECT_EQ(order, (std::vector<ILayoutCell*>{c, b, a}));
  group.RemoveCell(b, true);
  EXPECT_EQ(group.GetInsertAfter(), c); // back at the end
}

TEST(CGroupLayoutCell, HiddenChildTakesNoRoom)
{
  CGroupLayoutCell group(0, 0, 2, 0, 5, kLayoutHorizontal);
  CGroupLayoutCell* a = Leaf(10, 10);
  CGroupLayoutCell* b = Leaf(20, 10);
  group.AddCell(a, CLayoutOptions(), 1);
  group.AddCell(b, CLayoutOptions(), 1);
  group.SetActive(true, true);
  a->SetDisplayed(false);
  // Before this the row was 2 + 10 + 5 + 20 + 2 = 39 wide. Hiding a takes away its width and the
  // gap too, leaving 24; with both hidden only the border of 4 remains.
  EXPECT_EQ(group.GetSize().width, 24);
  b->SetDisplayed(false);
  EXPECT_EQ(group.GetSize().width, 4);
}

// Weights a skin or script may give that are not finite or negative must not
// reach the int conversions: they count as 0 (flex) or the default (scaling).
TEST(CGroupLayoutCell, NonFiniteOrNegativeWeightsCountAsZero)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const double bad : {nan, inf, -inf, -1.0})
  {
    SCOPED_TRACE(bad);
    CGroupLayoutCell group(60, 10, 0, 0, 0, kLayoutHorizontal);
    group.SetAutoWidth(false);
    // The spacing gets the non-finite values only; -1 is tried on the child's flex alone.
    if (!std::isfinite(bad))
      group.SetSpacingFlex(bad);
    CGroupLayoutCell* a = Leaf(10, 10);
    CGroupLayoutCell* b = Leaf(10, 10);
    CLayoutOptions weird;
    weird.SetFlex(bad);
    // The bad weight is already replaced when it is set, so the layout never reads it.
    EXPECT_EQ(weird.GetFlex(), 0.0);
    CLayoutOptions one;
    one.SetFlex(1);
    group.AddCell(a, weird, 1);
    group.AddCell(b, one, 1);
    // The -1 case uses a normal scaling of 1, while the non-finite values are passed on and must
    // act as the default.
    a->SetScaling(bad < 0 && std::isfinite(bad) ? 1.0 : bad);
    group.SetActive(true, true);
    // a has no weight and keeps its 10, so b takes all of the spare 60 - 20 = 40 and grows to 50.
    EXPECT_EQ(a->GetSize().width, 10);
    EXPECT_EQ(b->GetSize().width, 50);
  }
  // A weight that cancels every other leaves nothing to divide by.
  CGroupLayoutCell stack(60, 60, 0, 0, 0, kLayoutStack);
  stack.SetAutoSize(false);
  CGroupLayoutCell* c = Leaf(10, 10);
  CLayoutOptions negative;
  negative.SetFlex(-2);
  stack.AddCell(c, negative, 1);
  stack.SetActive(true, true);
  // There are 50 units to spare in both directions, yet the child keeps its size, because the
  // negative weight counts as 0.
  EXPECT_EQ(c->GetSize(), C2DSize(10, 10));
}

TEST(CLayoutCell, BoundsClampTheSize)
{
  CGroupLayoutCell* cell = Leaf(0, 0);
  // The maximum is set below the minimum on purpose, to see which bound decides when they
  // conflict.
  cell->SetMaxSize(C2DSize(10, -1));
  cell->SetMinSize(C2DSize(20, -1));
  cell->SetSize(C2DSize(5, 500));
  EXPECT_EQ(cell->GetSize(), C2DSize(20, 500)); // the minimum wins; -1 leaves a side unbounded
  CCounter counter;
  Core::TCommand<CCounter> count(&counter, &CCounter::Count);
  cell->GetSizeChangedEvent().AddListener(&count);
  // Fixing the cell at the size it already has is no change, so the listener must not be called,
  // and the later SetSize has no effect.
  cell->SetFixedSize(C2DSize(20, 500));
  cell->SetSize(C2DSize(30, 30));
  EXPECT_EQ(cell->GetSize(), C2DSize(20, 500)); // fixed
  EXPECT_EQ(counter.count, 0);
  // With notifications off, what matters is the difference between the size before and after: 20
  // to 25 and back to 20 reports nothing when they are switched on again.
  cell->EnableNotifications(false);
  cell->SetFixedSize(C2DSize(25, 500));
  cell->SetFixedSize(C2DSize(20, 500));
  cell->EnableNotifications(true);
  EXPECT_EQ(counter.count, 0); // changed and changed back while off
  cell->GetSizeChangedEvent().RemoveListener(&count);
  // No group has taken over this leaf, so the test deletes it, after the listener has been
  // removed.
  delete cell;
}

TEST(CLayoutCell, InactiveTreeOnlyMarksAndActivationLaysOutOnce)
{
  CGroupLayoutCell root(0, 0, 0, 0, 0, kLayoutHorizontal);
  CGroupLayoutCell* inner = new CGroupLayoutCell(0, 0, 0, 0, 0, kLayoutVertical);
  CGroupLayoutCell* a = Leaf(10, 10);
  CGroupLayoutCell* b = Leaf(10, 10);
  inner->AddCell(a, CLayoutOptions(), 1);
  root.AddCell(inner, CLayoutOptions(), 1);
  root.AddCell(b, CLayoutOptions(), 1);
  CCounter moves;
  Core::TCommand<CCounter> count(&moves, &CCounter::Count);
  b->GetPositionChangedEvent().AddListener(&count);
  // The children are in place but nothing has been laid out, so the root still has the size it was
  // constructed with.
  EXPECT_EQ(root.GetSize(), C2DSize(0, 0));
  root.SetActive(true, true);
  EXPECT_EQ(root.GetSize(), C2DSize(20, 10));
  EXPECT_EQ(b->GetPosition().x, 10);
  // The nested group and the root are both laid out, yet b moves a single time, straight to its
  // final position.
  EXPECT_EQ(moves.count, 1);
  // A change in the active tree reaches the root, which moves b once.
  a->SetExplicitWidth(30);
  EXPECT_EQ(root.GetSize(), C2DSize(40, 10));
  EXPECT_EQ(b->GetPosition().x, 30);
  EXPECT_EQ(moves.count, 2);
  // Between Begin and End nothing is laid out; End lays out once.
  root.BeginLayoutChange();
  // The change is made two levels below the root, so a change begun on the root has to hold back
  // the groups inside it as well.
  a->SetExplicitWidth(5);
  EXPECT_EQ(b->GetPosition().x, 30);
  root.EndLayoutChange();
  // The inner column is now 5 wide, which moves b from 30 to 5 in one step.
  EXPECT_EQ(b->GetPosition().x, 5);
  EXPECT_EQ(moves.count, 3);
  // The command is destroyed before the root that owns b, so it is removed from the event first.
  b->GetPositionChangedEvent().RemoveListener(&count);
}

TEST(CLayoutCell, ScalingNaNIsAChangeAndTheDefault)
{
  CGroupLayoutCell root(0, 0, 0, 0, 0, kLayoutHorizontal);
  CGroupLayoutCell* a = Leaf(10, 10);
  root.AddCell(a, CLayoutOptions(), 1);
  root.SetActive(true, true);
  a->SetScaling(2);
  EXPECT_EQ(root.GetSize(), C2DSize(20, 20));
  // NaN is unequal to every number, itself included, so it needs care in a test for changes. It
  // must replace the 2, read back as 1 and bring the size down from 20 to 10.
  a->SetScaling(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(a->GetScaling(), 1.0);
  EXPECT_EQ(root.GetSize(), C2DSize(10, 10));
}

TEST(CGroupLayoutCell, RemovedChildForgetsItsEntryAndOutlivesTheGroup)
{
  CGroupLayoutCell kept(10, 10, 0, 0, 0, kLayoutHorizontal);
  // Without this the cell, having no children, would size itself to its empty content.
  kept.SetAutoSize(false);
  {
    CGroupLayoutCell group(0, 0, 0, 0, 0, kLayoutHorizontal);
    // 0 leaves ownership with the caller. This cell lives on the stack, so the group must not
    // delete it.
    group.AddCell(&kept, CLayoutOptions(), 0);
    group.SetActive(true, true);
    EXPECT_EQ(kept.GetParent(), &group);
  }
  // The destroyed group has cleared the child's parent pointer; otherwise the width change below
  // would ask a dead group for a new layout.
  EXPECT_EQ(kept.GetParent(), nullptr);
  kept.SetActive(true, true);
  kept.SetExplicitWidth(20); // must not reach the destroyed group
  EXPECT_EQ(kept.GetSize().width, 20);
}

} // namespace
} // namespace Korva::Layout
