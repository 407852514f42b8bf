#pragma once

#include "Korva/GUI/Interfaces/ILightWidget.h"
#include "Korva/GUI/Interfaces/IObject.h"
#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/GUI/Interfaces/IWidgetBase.h"

namespace Korva::GUI {

// The part of the widget that its ancestors leave visible, in the
// coordinates of the top light widget's parent; empty when it or an ancestor
// is hidden.
Core::C2DRectangle GetLightWidgetVisibleRect(const ILightWidget& widget);
// The widget's origin on the screen, through the system widget that hosts
// it; (0, 0) without one.
Core::C2DPoint GetLightWidgetScreenPosition(const ILightWidget& widget);
// A point of the widget (its own coordinates) on the screen, in place;
// nothing without a host.
void LightWidgetPointToScreen(const ILightWidget& widget, Core::C2DPoint& point);

} // namespace Korva::GUI
