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

} // namespace Korva::GUI
