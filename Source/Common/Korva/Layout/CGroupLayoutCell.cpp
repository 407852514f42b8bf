/*
 * Sizes and places child cells in a row, a column or a stack, with optional wrapping into lines.
 * The size pass, ComputeContentSize, adds up what the children need. Arrange runs later with the
 * final size: it sizes relative children, shares the space left over by flex weight, computes the
 * content again and then places each child. m_effectiveSpacing links these steps: the size pass
 * resets it, flex may change it, and placing reads it. Measuring and placing must treat gaps,
 * margins and positions alike, or the children would not fit the size computed for them.
 */
#include "Korva/Layout/CGroupLayoutCell.h"

#include "Korva/Containers/TStdReverseIterator.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <memory>

namespace Korva::Layout {
namespace {
using Core::Align::EHAlign;
using Core::Align::EVAlign;

// Gaps of a fractional spacing, with the rounding error carried to the next.
class CGapDiffusion
{
public:
  explicit CGapDiffusion(double spacing) : m_spacing(spacing) {}
  int Next()
  {
    // A spacing of 2.4 gives gaps of 2, 3, 2, 3 and 2, which add up to exactly 12. Measuring and
    // placing each start a new diffusion, so both get the same sequence.
    const double exact = m_fraction + m_spacing;
    const int gap = Round(exact);
    m_fraction = exact - gap;
    return gap;
  }

private:
  double m_spacing;
  double m_fraction = 0.0;
};

// One axis of a flow: for a vertical group the roles of width and height,
// x and y, and the two margins are exchanged.
int Main(const Core::C2DSize& size, bool vertical)
{
  return vertical ? size.height : size.width;
}
int Cross(const Core::C2DSize& size, bool vertical)
{
  return vertical ? size.width : size.height;
}
Core::C2DSize FromAxes(int main, int cross, bool vertical)
{
  return vertical ? Core::C2DSize(cross, main) : Core::C2DSize(main, cross);
}
Core::C2DPoint PointFromAxes(int main, int cross, bool vertical)
{
  return vertical ? Core::C2DPoint(cross, main) : Core::C2DPoint(main, cross);
}
bool HasMainPosition(const CLayoutOptions& options, bool vertical)
{
  return vertical ? options.HasVPosition() : options.HasHPosition();
}
bool HasCrossPosition(const CLayoutOptions& options, bool vertical)
{
  return vertical ? options.HasHPosition() : options.HasVPosition();
}
int MainPosition(const CLayoutOptions& options, bool vertical)
{
  return vertical ? options.GetVPosition() : options.GetHPosition();
}
int CrossPosition(const CLayoutOptions& options, bool vertical)
{
  return vertical ? options.GetHPosition() : options.GetVPosition();
}

// Position of a child of extent `size` in a box of extent `outer` with the
// group's margin, by alignment code: 0 start, 1 center, 2 end.
// Worked in 64 bits and clamped: a skin may give any extents.
int AlignedPosition(int alignment, int outer, int size, int margin)
{
  const auto clamped = [](std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
  };
  // The results leave out the near margin, because ComputeChildOrigin adds it. With outer 100,
  // size 40 and margin 10, center gives 30 - 10 = 20, drawn at 30, and end gives 60 - 20 = 40,
  // drawn at 50 and ending 10 short of the edge.
  const std::int64_t free = std::int64_t{outer} - size;
  switch (alignment)
  {
  case 1:
    return clamped(free / 2 - margin);
  case 2:
    return clamped(free - 2 * std::int64_t{margin});
  default:
    return 0;
  }
}
// The casts rely on both enumerations using the codes that AlignedPosition expects.
int CrossAlignment(const CLayoutOptions& options, bool vertical)
{
  return vertical ? static_cast<int>(options.GetHAlign()) : static_cast<int>(options.GetVAlign());
}

} // namespace

CGroupLayoutCell::CGroupLayoutCell(int width, int height, int hMargin, int vMargin, int spacing, ELayoutType type)
  : CGroupLayoutCell(Core::C2DSize(width, height), hMargin, vMargin, spacing, type)
{
}

// New children go to the end until SetInsertAfter says otherwise. The insertion point is taken
// from m_children, which therefore has to be declared before it.
CGroupLayoutCell::CGroupLayoutCell(const Core::C2DSize& explicitSize, int hMargin, int vMargin, int spacing,
                                   ELayoutType type)
  : CBaseGroupLayoutCell(hMargin, vMargin)
  , m_insertionPoint(m_children.end())
  , m_spacing(spacing)
  , m_effectiveSpacing(spacing)
  , m_type(type)
{
  // Stored without a re-layout. It has no effect until an automatic flag is turned off, since both
  // start on.
  StoreExplicitSize(explicitSize);
}

// A child the group does not own may outlive it: it forgets the group.
CGroupLayoutCell::~CGroupLayoutCell()
{
  for (CLayoutElement& element : m_children)
  {
    // The command is a member of this group, so it must leave the event before the group is gone.
    // Only an owned value of 1 means that the group deletes the child.
    element.options.GetChangedEvent().RemoveListener(&GetRelayoutCommand());
    if (element.owned == 1)
      delete element.cell;
    else
      element.cell->SetParent(nullptr, nullptr);
  }
}

template <typename Visit>
void CGroupLayoutCell::ForEachChild(Visit visit)
{
  // Flip reverses the order of visiting, and so the places in a row or column, but not the stored
  // order. std::for_each copies the visitor, so results have to be kept in variables captured by
  // reference.
  if (m_flip)
    std::for_each(m_children.rbegin(), m_children.rend(), visit);
  else
    std::for_each(m_children.begin(), m_children.end(), visit);
}

void CGroupLayoutCell::Clear()
{
  for (CLayoutElement& element : m_children)
  {
    element.options.GetChangedEvent().RemoveListener(&GetRelayoutCommand());
    // The child is emptied too, even when the group does not own it and it lives on.
    element.cell->Clear();
    if (element.owned == 1)
      delete element.cell;
    else
      element.cell->SetParent(nullptr, nullptr);
  }
  m_children.clear();
  // Clearing the list invalidates an insertion point that named one of its entries.
  m_insertionPoint = m_children.end();
  InvalidateLayout();
}

void CGroupLayoutCell::UpdateShown(bool parentShown)
{
  // A hidden group hides its whole subtree, whatever the children's own settings are.
  const bool shown = parentShown && IsDisplayed();
  for (CLayoutElement& element : m_children)
    element.cell->UpdateShown(shown);
}

void CGroupLayoutCell::SetActive(bool active, bool layoutNow)
{
  // The children are told not to lay out, so layoutNow takes effect once, through the base call,
  // after they have all been switched.
  for (CLayoutElement& element : m_children)
    element.cell->SetActive(active, false);
  CLayoutCell::SetActive(active, layoutNow);
}

bool CGroupLayoutCell::EnableNotifications(bool enable)
{
  for (CLayoutElement& element : m_children)
    element.cell->EnableNotifications(enable);
  return CLayoutCell::EnableNotifications(enable);
}

ILayoutOptions* CGroupLayoutCell::AddCell(ILayoutCell* cell, const CLayoutOptions& options, int owned)
{
  if (cell == nullptr)
    return nullptr;
  // Inserting before the insertion point leaves it just after the new entry,
  // so consecutive additions keep their order.
  const auto entry = m_children.emplace(m_insertionPoint, cell, options, owned);
  // The cell and the caller both get a pointer into the new entry. It holds until the entry is
  // removed, so the container must not move its entries when others are added.
  cell->SetParent(this, &entry->options);
  InvalidateLayout();
  // From here on a change made through the returned options invalidates this group's layout.
  entry->options.GetChangedEvent().AddListener(&GetRelayoutCommand());
  return &entry->options;
}

// A child that stays alive keeps its parent pointer (Detach clears it) but
// loses its options pointer, which pointed into the entry freed here.
void CGroupLayoutCell::RemoveCell(ILayoutCell* cell, bool deleteOwned)
{
  // Takes the first entry for the cell; a cell added twice keeps its second one.
  const auto found = std::find_if(m_children.begin(), m_children.end(),
                                  [cell](const CLayoutElement& element) { return element.cell == cell; });
  if (found != m_children.end())
  {
    found->options.GetChangedEvent().RemoveListener(&GetRelayoutCommand());
    // An owned child removed with deleteOwned false stays alive, and deleting it is no longer this
    // group's task. The parent test leaves a cell alone that has already moved to another group.
    if (found->owned == 1 && deleteOwned)
      delete found->cell;
    else if (found->cell->GetParent() == this)
      found->cell->SetParent(this, nullptr);
    m_children.erase(found);
    m_insertionPoint = m_children.end();
    InvalidateLayout();
  }
  // Additions go to the end again, even when the cell was not found.
  m_insertionPoint = m_children.end();
}

// Null puts the next addition first, and a cell that is not in the group puts it last.
void CGroupLayoutCell::SetInsertAfter(ILayoutCell* cell)
{
  if (cell == GetInsertAfter())
    return;
  if (cell == nullptr || m_children.empty())
  {
    m_insertionPoint = m_children.begin();
    return;
  }
  const auto found = std::find_if(m_children.begin(), m_children.end(),
                                  [cell](const CLayoutElement& element) { return element.cell == cell; });
  m_insertionPoint = found == m_children.end() ? found : std::next(found);
}

// Null means that additions go to the front, which is also the answer for an empty group.
ILayoutCell* CGroupLayoutCell::GetInsertAfter() const
{
  if (m_insertionPoint == m_children.begin())
    return nullptr;
  return std::prev(Elements::const_iterator(m_insertionPoint))->cell;
}

// The iterator follows the stored order, whatever the flip setting. It is allocated with new, and
// the caller has to delete it.
Containers::IIterator<CLayoutCell::CLayoutElement>* CGroupLayoutCell::CreateChildIterator(bool reverse)
{
  if (reverse)
    return new Containers::TStdReverseIterator<CLayoutElement, Elements, Containers::TStdAddressConverter>(&m_children);
  return new Containers::TStdIterator<CLayoutElement, Elements, Containers::TStdAddressConverter>(&m_children);
}

void CGroupLayoutCell::SetSpacing(int spacing)
{
  if (spacing == m_spacing)
    return;
  m_spacing = spacing;
  InvalidateLayout();
}

// A spacing flex that is not finite is taken as 0; a NaN still counts as a change.
void CGroupLayoutCell::SetSpacingFlex(double flex)
{
  if (!std::isnan(flex) && flex == m_spacingFlex)
    return;
  m_spacingFlex = std::isfinite(flex) ? flex : 0.0;
  InvalidateLayout();
}

void CGroupLayoutCell::SetLayoutType(ELayoutType type)
{
  if (type == m_type)
    return;
  m_type = type;
  InvalidateLayout();
}

void CGroupLayoutCell::SetReflow(bool reflow)
{
  if (reflow == m_reflow)
    return;
  m_reflow = reflow;
  InvalidateLayout();
}

void CGroupLayoutCell::SetFlip(bool flip)
{
  if (flip == m_flip)
    return;
  m_flip = flip;
  InvalidateLayout();
}

void CGroupLayoutCell::ComputeContentSize(bool update)
{
  // A size pass drops the spacing that flex had widened. Calls from Arrange pass false and keep
  // it, so the recomputed content includes the wider gaps.
  if (update)
    m_effectiveSpacing = m_spacing;
  switch (m_type)
  {
  case kLayoutHorizontal:
  case kLayoutVertical:
    if (m_reflow)
      ComputeReflowSize(update, m_type == kLayoutVertical);
    else
      ComputeFlowSize(update, m_type == kLayoutVertical);
    break;
  case kLayoutStack:
    ComputeStackSize(update);
    break;
  default:
    break;
  }
}

void CGroupLayoutCell::ComputeFlowSize(bool update, bool vertical)
{
  const int mainMargin = vertical ? GetVMargin() : GetHMargin();
  const int crossMargin = vertical ? GetHMargin() : GetVMargin();
  if (m_children.empty())
  {
    // Margins alone, along the main axis. A group whose children are all hidden comes to the same
    // size below.
    SetContentSize(vertical ? 0 : 2 * mainMargin, vertical ? 2 * mainMargin : 0);
    return;
  }
  // Wide: a skin's sizes and spacing can add up past the int range.
  CGapDiffusion gaps(m_effectiveSpacing);
  std::int64_t x = mainMargin;
  int tallest = 0;
  int count = 0;
  int lastGap = 0;
  // In a row with margin 5, spacing 10 and children 20 and 30 wide, x goes from 5 to 35 and then
  // 75. Without the last gap and with the far margin the width is 70, which is 5 + 20 + 10 + 30 +
  // 5.
  ForEachChild([&](CLayoutElement& element) {
    if (!element.cell->IsDisplayed())
      return;
    const Core::C2DSize size = GetElementSize(element, update);
    // A fixed position counts from the group's edge and so already includes the near margin. The
    // children after it continue from its end.
    const std::int64_t start =
        HasMainPosition(element.options, vertical) ? MainPosition(element.options, vertical) : x;
    lastGap = gaps.Next();
    x = start + Main(size, vertical) + lastGap;
    const int cross = HasCrossPosition(element.options, vertical)
                        ? Cross(size, vertical) + CrossPosition(element.options, vertical) + crossMargin
                        : Cross(size, vertical) + 2 * crossMargin;
    tallest = std::max(tallest, cross);
    ++count;
  });
  const int main = SaturatedSum(x - (count > 0 ? lastGap : 0) + mainMargin);
  const Core::C2DSize content = FromAxes(main, tallest, vertical);
  SetContentSize(content.width, content.height);
}

// The extent at which lines wrap, margins included. An automatic extent would itself depend on the
// wrapping, so the maximum size is the limit there; a negative maximum sets no limit, and the
// current size is used. A relative size has been set by the parent, so it is read from the cell as
// well.
int CGroupLayoutCell::AvailableReflowExtent(bool vertical) const
{
  const bool automatic = vertical ? IsAutoHeight() : IsAutoWidth();
  const bool fixed = vertical ? IsFixedHeight() : IsFixedWidth();
  if (automatic || fixed)
  {
    const int maximum = Main(GetMaxSize(), vertical);
    return maximum >= 0 ? maximum : Main(GetSize(), vertical);
  }
  const ILayoutOptions* own = GetOwnOptions();
  if (own != nullptr && (vertical ? own->GetRelativeHeight() : own->GetRelativeWidth()) >= 0.0)
    return Main(GetSize(), vertical);
  return Main(GetExplicitSize(), vertical);
}

// Lines are separated by the margin across them.
void CGroupLayoutCell::ComputeReflowSize(bool update, bool vertical)
{
  const int mainMargin = vertical ? GetVMargin() : GetHMargin();
  const int crossMargin = vertical ? GetHMargin() : GetVMargin();
  // The margins come off here because x starts at 0 on each line, unlike in ComputeFlowSize.
  const int available = AvailableReflowExtent(vertical) - 2 * mainMargin;
  // Wide: a skin's sizes and spacing can add up past the int range.
  CGapDiffusion gaps(m_effectiveSpacing);
  std::int64_t contentMain = 0;
  int contentCross = 0;
  std::int64_t x = 0;
  int lineCross = 0;
  int onLine = 0;
  int lastGap = 0;
  ForEachChild([&](CLayoutElement& element) {
    if (!element.cell->IsDisplayed())
      return;
    const Core::C2DSize size = GetElementSize(element, update);
    const int w = Main(size, vertical);
    const bool hasPosition = HasMainPosition(element.options, vertical);
    const int position = MainPosition(element.options, vertical);
    std::int64_t beforeGap = 0;
    // With 100 available, spacing 10 and children 40 wide, x is 100 after two children, so the
    // third would reach 140 and starts a new line. A child wider than the whole line gets a line
    // to itself, since a line is never left empty.
    if (x + w > available || onLine == 0)
    {
      contentMain = std::max(contentMain, x);
      contentCross += lineCross + (onLine > 0 ? crossMargin : 0);
      onLine = 0;
      lineCross = 0;
      beforeGap = std::int64_t{w} + (hasPosition ? position : 0);
    }
    else
      beforeGap = (hasPosition ? std::int64_t{position} : x) + w;
    lastGap = gaps.Next();
    x = beforeGap + lastGap;
    int cross = Cross(size, vertical);
    if (HasCrossPosition(element.options, vertical))
      cross += CrossPosition(element.options, vertical) + crossMargin;
    lineCross = std::max(lineCross, cross);
    ++onLine;
  });
  if (onLine > 0)
    x -= lastGap;
  const int widest = SaturatedSum(std::max(contentMain, x) + 2 * std::int64_t{mainMargin});
  contentCross = contentCross + lineCross + 2 * crossMargin;
  const Core::C2DSize content = FromAxes(widest, contentCross, vertical);
  SetContentSize(content.width, content.height);
}

void CGroupLayoutCell::ComputeStackSize(bool update)
{
  int width = 0;
  int height = 0;
  // Stacked children share one box, so each axis takes the largest need of a single child. A fixed
  // position replaces the near margin, as in a row.
  ForEachChild([&](CLayoutElement& element) {
    if (!element.cell->IsDisplayed())
      return;
    const Core::C2DSize size = GetElementSize(element, update);
    const CLayoutOptions& options = element.options;
    width = std::max(width, options.HasHPosition() ? options.GetHPosition() + size.width + GetHMargin()
                                                   : size.width + 2 * GetHMargin());
    height = std::max(height, options.HasVPosition() ? options.GetVPosition() + size.height + GetVMargin()
                                                     : size.height + 2 * GetVMargin());
  });
  SetContentSize(width, height);
}

// Sizes the children with a relative width or height and adds up the flex.
// Answers whether the content size must be computed again.
bool CGroupLayoutCell::ApplyRelativeSizes(double& totalFlex)
{
  const Core::C2DSize outer = GetSize();
  totalFlex = m_spacingFlex;
  bool changed = false;
  ForEachChild([&](CLayoutElement& element) {
    const Core::C2DSize old = GetScaledCellSize(element.cell);
    Core::C2DSize wanted = old;
    const bool shown = element.cell->IsDisplayed();
    const double flex = element.options.GetFlex();
    // In a row or column the weights divide the free space, so they add up. In a stack each child
    // grows into the same box, so the largest weight is the reference.
    if (shown)
      totalFlex = m_type == kLayoutStack ? std::max(totalFlex, flex) : totalFlex + flex;
    if (element.options.GetRelativeWidth() >= 0.0)
    {
      // With an outer width of 210, margins of 5 and a relative width of 0.25 the child gets 50.
      wanted.width = Truncate((outer.width - 2 * GetHMargin()) * element.options.GetRelativeWidth());
      // Set even when the size stays the same: the size pass counted this child by its minimum, so
      // the content size does not yet include its real extent.
      changed = changed || m_type == kLayoutHorizontal || m_type == kLayoutStack;
    }
    if (element.options.GetRelativeHeight() >= 0.0)
    {
      wanted.height = Truncate((outer.height - 2 * GetVMargin()) * element.options.GetRelativeHeight());
      changed = changed || m_type == kLayoutVertical || m_type == kLayoutStack;
    }
    if (wanted != old)
    {
      SetScaledCellSize(element.cell, wanted);
      changed = changed || shown;
    }
  });
  return changed;
}

void CGroupLayoutCell::DistributeFlex(double totalFlex, bool vertical)
{
  const int outer = Main(GetSize(), vertical);
  const int content = Main(GetContentSize(), vertical);
  if (content == outer)
    return;
  // The space for one unit of weight; it is negative when the content is too large, and flexible
  // children then shrink. The caller makes sure that totalFlex is not 0.
  const double unit = (outer - content) / totalFlex;
  double fraction = 0.0;
  int count = 0;
  bool resized = false;
  ForEachChild([&](CLayoutElement& element) {
    if (!element.cell->IsDisplayed())
      return;
    ++count;
    const double flex = element.options.GetFlex();
    if (flex == 0.0)
      return;
    // The rounding error moves on to the next child. With 10 units free and three children of
    // weight 1, they grow by 3, 4 and 3.
    const double exact = fraction + flex * unit;
    const int grow = Round(exact);
    const Core::C2DSize old = GetScaledCellSize(element.cell);
    const Core::C2DSize wanted = FromAxes(Main(old, vertical) + grow, Cross(old, vertical), vertical);
    if (wanted != old)
    {
      SetScaledCellSize(element.cell, wanted);
      resized = true;
    }
    fraction = exact - grow;
  });
  if (count - 1 > 0 && m_spacingFlex != 0.0)
  {
    // A row widens the spacing it has; a column starts again from the configured one.
    const double base = vertical ? m_spacing : m_effectiveSpacing;
    // The spacing's share, with the rounding rest of the children, is divided over the gaps
    // between visible children. With 20 units for the spacing and three children, each of the two
    // gaps grows by 10. One child alone has no gap, hence the test on the count.
    m_effectiveSpacing = base + (fraction + unit * m_spacingFlex) / (count - 1);
    // Placing aligns the content block by its size, so the size must match the new spacing and
    // child sizes.
    ComputeContentSize(false);
  }
  else if (resized)
    ComputeContentSize(false);
}

void CGroupLayoutCell::DistributeStackFlex(double totalFlex)
{
  const Core::C2DSize outer = GetSize();
  const double perUnit = 1.0 / totalFlex;
  bool resized = false;
  ForEachChild([&](CLayoutElement& element) {
    const double flex = element.options.GetFlex();
    if (!element.cell->IsDisplayed() || flex == 0.0)
      return;
    // The child covers this part of the way from its size to the full box inside the margins. With
    // no margin, a box of 100, a child of 40 and a weight of 1 where the largest is 2, it grows by
    // half of 60, to 70.
    const double k = flex * perUnit;
    const Core::C2DSize old = GetScaledCellSize(element.cell);
    const Core::C2DSize wanted(old.width + Round((outer.width - 2 * GetHMargin() - old.width) * k),
                               old.height + Round((outer.height - 2 * GetVMargin() - old.height) * k));
    if (wanted != old)
    {
      SetScaledCellSize(element.cell, wanted);
      resized = true;
    }
  });
  if (resized)
    ComputeContentSize(false);
}

void CGroupLayoutCell::Arrange(const Core::C2DDoublePoint& origin, const Core::C2DPoint& position)
{
  if (!IsDisplayedInHierarchy())
  {
    // The children of a hidden group get a zero origin and position, and groups among them pass
    // this on.
    ForEachChild([](CLayoutElement& element) { element.cell->Arrange(Core::C2DDoublePoint(), Core::C2DPoint()); });
    return;
  }
  StoreOrigin(origin);
  SetPositionAndClear(position);
  // Each child's size and position events fire once, after every child is placed.
  m_notificationsWereOn.clear();
  // The answers are kept in stored order and read back by index below, so no child may be added or
  // removed in between.
  for (CLayoutElement& element : m_children)
    m_notificationsWereOn.push_back(element.cell->EnableNotifications(false) ? 1 : 0);

  double totalFlex = 0.0;
  // This comes before the flex, which works out the free space from the content size.
  if (ApplyRelativeSizes(totalFlex))
    ComputeContentSize(false);
  // Flex weights are sanitised when set, so the total is finite; a total of
  // 0 (no flexible child) distributes nothing and divides by nothing.
  if (totalFlex != 0.0 && !m_reflow)
  {
    if (m_type == kLayoutHorizontal || m_type == kLayoutVertical)
      DistributeFlex(totalFlex, m_type == kLayoutVertical);
    else if (m_type == kLayoutStack)
      DistributeStackFlex(totalFlex);
  }

  if (m_type == kLayoutHorizontal || m_type == kLayoutVertical)
  {
    // With reflow no flex has been shared out at this point; the line groups built in PlaceReflow
    // do that for each line.
    if (m_reflow)
      PlaceReflow(origin, m_type == kLayoutVertical);
    else
      PlaceFlow(origin, m_type == kLayoutVertical);
  }
  else if (m_type == kLayoutStack)
    PlaceStack(origin);

  size_t index = 0;
  for (CLayoutElement& element : m_children)
    if (m_notificationsWereOn[index++] != 0)
      element.cell->EnableNotifications(true);
}

void CGroupLayoutCell::PlaceFlow(const Core::C2DDoublePoint& origin, bool vertical)
{
  const double scaling = GetAbsoluteScaling();
  const Core::C2DSize outer = GetSize();
  const int mainMargin = vertical ? GetVMargin() : GetHMargin();
  const int crossMargin = vertical ? GetHMargin() : GetVMargin();
  const int internalAlignment = vertical ? static_cast<int>(GetInternalVAlign()) : static_cast<int>(GetInternalHAlign());
  // Internal alignment moves the run of children as one block inside the group.
  std::int64_t x = InternalStart(internalAlignment, Main(outer, vertical), Main(GetContentSize(), vertical));
  CGapDiffusion gaps(m_effectiveSpacing);
  ForEachChild([&](CLayoutElement& element) {
    if (!element.cell->IsDisplayed())
    {
      // A hidden child takes up neither space nor a gap, as when the size was computed.
      element.cell->Arrange(Core::C2DDoublePoint(), Core::C2DPoint());
      return;
    }
    const Core::C2DSize size = GetScaledCellSize(element.cell);
    const CLayoutOptions& options = element.options;
    // The margin is taken off a fixed position because ComputeChildOrigin adds it: position 30
    // with margin 5 becomes 25 and is drawn at 30.
    const int main =
        HasMainPosition(options, vertical) ? MainPosition(options, vertical) - mainMargin : SaturatedSum(x);
    const int cross = HasCrossPosition(options, vertical)
                        ? CrossPosition(options, vertical) - crossMargin
                        : AlignedPosition(CrossAlignment(options, vertical), Cross(outer, vertical),
                                          Cross(size, vertical), crossMargin);
    const Core::C2DPoint childPosition = PointFromAxes(main, cross, vertical);
    element.cell->Arrange(ComputeChildOrigin(origin, childPosition, scaling), childPosition);
    // The next child follows the place actually used, so a fixed position shifts the rest of the
    // run too.
    x = std::int64_t{main} + Main(size, vertical) + gaps.Next();
  });
}

Core::C2DPoint CGroupLayoutCell::AlignedInStack(const CLayoutElement& element, const Core::C2DSize& size) const
{
  const Core::C2DSize outer = GetSize();
  const CLayoutOptions& options = element.options;
  const int x = options.HasHPosition()
                  ? options.GetHPosition() - GetHMargin()
                  : AlignedPosition(options.GetHAlign(), outer.width, size.width, GetHMargin());
  const int y = options.HasVPosition()
                  ? options.GetVPosition() - GetVMargin()
                  : AlignedPosition(options.GetVAlign(), outer.height, size.height, GetVMargin());
  return Core::C2DPoint(x, y);
}

void CGroupLayoutCell::PlaceStack(const Core::C2DDoublePoint& origin)
{
  const double scaling = GetAbsoluteScaling();
  // A child's place depends on its own options and size alone, not on its neighbours.
  ForEachChild([&](CLayoutElement& element) {
    const Core::C2DPoint childPosition = AlignedInStack(element, GetScaledCellSize(element.cell));
    element.cell->Arrange(ComputeChildOrigin(origin, childPosition, scaling), childPosition);
  });
}

// The lines are laid out as a temporary tree of groups by this same algorithm:
// a group across the lines holding one group per line, each holding one
// placeholder per child with the child's options.
void CGroupLayoutCell::PlaceReflow(const Core::C2DDoublePoint& origin, bool vertical)
{
  const double scaling = GetAbsoluteScaling();
  const Core::C2DSize outer = GetSize();
  const Core::Align::CAlignment alignment{GetInternalHAlign(), GetInternalVAlign()};
  // The spacing between lines is the cross margin, the same distance that ComputeReflowSize adds.
  // The tree owns its lines and placeholders, so they all go with this pointer.
  auto lines = std::make_unique<CGroupLayoutCell>(outer, GetHMargin(), GetVMargin(),
                                                  vertical ? GetHMargin() : GetVMargin(),
                                                  vertical ? kLayoutHorizontal : kLayoutVertical);
  lines->SetAutoSize(false);
  lines->SetInternalAlignment(alignment);
  lines->SetSize(outer);
  // Only the main extent is fixed for a line; the zero is not used, since the cross axis stays
  // automatic and follows the tallest child.
  const Core::C2DSize available = vertical ? Core::C2DSize(0, outer.height - 2 * GetVMargin())
                                           : Core::C2DSize(outer.width - 2 * GetHMargin(), 0);
  struct CPlaced
  {
    ILayoutCell* child;
    CGroupLayoutCell* line;
    CGroupLayoutCell* placeholder;
  };
  std::vector<CPlaced> placed;
  CGroupLayoutCell* line = nullptr;
  CGapDiffusion gaps(m_effectiveSpacing);
  int x = 0;
  ForEachChild([&](CLayoutElement& element) {
    if (!element.cell->IsDisplayed())
    {
      element.cell->Arrange(Core::C2DDoublePoint(), Core::C2DPoint());
      return;
    }
    const Core::C2DSize size = GetScaledCellSize(element.cell);
    // Placeholders stand in for the children, which therefore keep their parent and options
    // pointers. With margins of 0 they have exactly the child's scaled size.
    auto* placeholder = new CGroupLayoutCell(size, 0, 0, 0, kLayoutHorizontal);
    placeholder->SetAutoSize(false);
    const int w = Main(size, vertical);
    // This has to be the same wrapping rule as in ComputeReflowSize, or the number of lines would
    // differ from the one the group was sized for.
    if (line == nullptr || std::int64_t{x} + w > Main(available, vertical))
    {
      line = new CGroupLayoutCell(available, 0, 0, m_spacing, m_type);
      // Each line shares out its own free space, so children and gaps flex per line and not across
      // the whole group.
      line->SetSpacingFlex(m_spacingFlex);
      line->SetInternalAlignment(alignment);
      if (vertical)
        line->SetAutoHeight(false);
      else
        line->SetAutoWidth(false);
      lines->AddCell(line, CLayoutOptions(), 1);
      x = 0;
    }
    line->AddCell(placeholder, element.options, 1);
    placed.push_back({element.cell, line, placeholder});
    if (HasMainPosition(element.options, vertical))
      x = MainPosition(element.options, vertical);
    x = SaturatedSum(std::int64_t{x} + w + gaps.Next());
  });
  lines->UpdateLayout();
  for (const CPlaced& entry : placed)
  {
    // Flex or a relative size may have changed the placeholder, so its size is handed to the real
    // child before that is arranged.
    SetScaledCellSize(entry.child, GetScaledCellSize(entry.placeholder));
    Core::C2DPoint childPosition = entry.placeholder->GetPosition();
    // The placeholder's position counts from its line and the line's from the group. In a row
    // layout (50, 0) on a line at (0, 25) gives (50, 25). Lines have no margins, so only the
    // group's margin is still to be added.
    childPosition += entry.line->GetPosition();
    entry.child->Arrange(ComputeChildOrigin(origin, childPosition, scaling), childPosition);
  }
}

} // namespace Korva::Layout
