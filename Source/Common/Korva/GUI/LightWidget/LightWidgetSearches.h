#pragma once

#include "Korva/Core/Geometry/C2DPoint.h"

namespace Korva::GUI {
class IDragDropSource;
class IDragDropTarget;
class ILightWidget;

// The searches of a hosted light-widget tree for the widget at a point. Each
// starts at the root with the point in the root's coordinates and walks the
// children from the top-most (last) down, entering a child only when it is
// visible on screen and the point lies strictly inside its rectangle (a
// point on a child's left column or top row belongs to the parent); the
// first child that yields a result ends the walk, else the widget itself is
// tested. GUI thread.
namespace LightWidgetSearches {
// Visible on screen, enabled, mouse sensitive and hit by the point.
ILightWidget* FindMouseTarget(ILightWidget& root, const Core::C2DPoint& point);
// As the mouse target, and accepting the focus.
ILightWidget* FindFocusable(ILightWidget& root, const Core::C2DPoint& point);

template <class T>
struct SFound
{
  ILightWidget* widget = nullptr;
  T* item = nullptr;
};
// Visible on screen, enabled, with a source (target) active at the point.
SFound<IDragDropSource> FindDragSource(ILightWidget& root, const Core::C2DPoint& point);
SFound<IDragDropTarget> FindDropTarget(ILightWidget& root, const Core::C2DPoint& point);

// Whether a widget visible on screen, enabled and mouse sensitive lies in
// the tree (an invisible widget answers false without its children).
bool HasMouseSensitiveWidget(ILightWidget& root);
} // namespace LightWidgetSearches
} // namespace Korva::GUI
