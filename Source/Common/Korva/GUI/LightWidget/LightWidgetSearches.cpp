/*
 * Answers point queries on a widget tree with one depth-first walk, to which each finder hands its
 * own test. Walk checks the root's visibility on screen once, then WalkVisible descends with the
 * point moved into each child's coordinates and applies the test on the way back up. A result's
 * conversion to bool tells a hit from a miss. HasMouseSensitiveWidget takes no point and recurses
 * by itself.
 */
#include "Korva/GUI/LightWidget/LightWidgetSearches.h"

#include "Korva/GUI/Interfaces/ILightWidget.h"

#include <memory>

namespace Korva::GUI::LightWidgetSearches {
namespace {
using CChildren = Containers::I2WaysIterator<ILightWidget>;

// In whole coordinates, a child at x 10 with width 20 is hit from 11 to 29, so one that is 1 wide
// or high is never hit.
bool StrictlyInside(ILightWidget& child, const Core::C2DPoint& point)
{
  const Core::C2DPoint origin = child.GetPosition();
  const Core::C2DSize size = child.GetSize();
  return point.x > origin.x && point.x < origin.x + size.width && point.y > origin.y &&
         point.y < origin.y + size.height;
}

// Qualifies(widget, point) -> the result for that widget, empty when it does
// not qualify. The widget is visible on screen; a child of it is exactly when
// its own flag is set, which spares asking the whole chain for each child.
template <class Result, class Qualifies>
Result WalkVisible(ILightWidget& widget, const Core::C2DPoint& point, const Qualifies& qualifies)
{
  const std::unique_ptr<CChildren> children(widget.GetChildren());
  for (children->Last(); !children->IsDone(); children->Previous())
  {
    ILightWidget* child = children->GetCurrent();
    if (!StrictlyInside(*child, point) || !child->IsVisible())
      continue;
    // For a child at (30, 10), the point (50, 40) becomes (20, 30). An empty result moves on to
    // the next sibling below.
    if (Result found = WalkVisible<Result>(*child, point - child->GetPosition(), qualifies); found)
      return found;
  }
  return qualifies(widget, point);
}

template <class Result, class Qualifies>
Result Walk(ILightWidget& root, const Core::C2DPoint& point, const Qualifies& qualifies)
{
  // Establishes what WalkVisible relies on; a root not visible on screen gives an empty result.
  return root.IsVisibleOnScreen() ? WalkVisible<Result>(root, point, qualifies) : Result();
}

// A widget pointer as a search result.
struct SWidget
{
  ILightWidget* widget = nullptr;
  explicit operator bool() const { return widget != nullptr; }
};

// Only the widget decides a hit, so the finders leave it null whenever the item is null.
template <class T>
struct SPair
{
  SFound<T> found;
  explicit operator bool() const { return found.widget != nullptr; }
};

bool TakesTheMouse(ILightWidget& widget, const Core::C2DPoint& point)
{
  return widget.IsEnabled() && widget.IsMouseSensitive() && widget.HitTest(point);
}
} // namespace

ILightWidget* FindMouseTarget(ILightWidget& root, const Core::C2DPoint& point)
{
  return Walk<SWidget>(root, point, [](ILightWidget& widget, const Core::C2DPoint& at) {
           return SWidget{TakesTheMouse(widget, at) ? &widget : nullptr};
         }).widget;
}

ILightWidget* FindFocusable(ILightWidget& root, const Core::C2DPoint& point)
{
  return Walk<SWidget>(root, point, [](ILightWidget& widget, const Core::C2DPoint& at) {
           // A widget that refuses the focus does not end the walk: siblings beneath it and then
           // its parent are still tried.
           return SWidget{TakesTheMouse(widget, at) && widget.AcceptsFocus() ? &widget : nullptr};
         }).widget;
}

SFound<IDragDropSource> FindDragSource(ILightWidget& root, const Core::C2DPoint& point)
{
  return Walk<SPair<IDragDropSource>>(root, point, [](ILightWidget& widget, const Core::C2DPoint& at) {
           // The walk does not test IsEnabled, so the children of a disabled widget have already
           // been asked by now.
           IDragDropSource* source = widget.IsEnabled() ? widget.GetDragSourceAt(at) : nullptr;
           return SPair<IDragDropSource>{{source != nullptr ? &widget : nullptr, source}};
         }).found;
}

SFound<IDragDropTarget> FindDropTarget(ILightWidget& root, const Core::C2DPoint& point)
{
  return Walk<SPair<IDragDropTarget>>(root, point, [](ILightWidget& widget, const Core::C2DPoint& at) {
           IDragDropTarget* target = widget.IsEnabled() ? widget.GetDropTargetAt(at) : nullptr;
           return SPair<IDragDropTarget>{{target != nullptr ? &widget : nullptr, target}};
         }).found;
}

bool HasMouseSensitiveWidget(ILightWidget& root)
{
  if (!root.IsVisibleOnScreen())
    return false;
  // A disabled or insensitive widget does not settle the answer; its children are still searched.
  if (root.IsEnabled() && root.IsMouseSensitive())
    return true;
  const std::unique_ptr<CChildren> children(root.GetChildren());
  for (children->Start(); !children->IsDone(); children->Next())
    if (HasMouseSensitiveWidget(*children->GetCurrent()))
      return true;
  return false;
}
} // namespace Korva::GUI::LightWidgetSearches
