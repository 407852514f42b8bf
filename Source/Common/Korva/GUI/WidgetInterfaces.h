#pragma once

#include "Korva/Core/C2DPoint.h"
#include "Korva/Core/C2DRectangle.h"
#include "Korva/Graphics/Drawing/I2DGraphics.h"

namespace Korva::GUI {

class IWidget;

// What every widget and window shares, as far as layout cells place them:
// visibility, position in the parent and size.
class IObject : public virtual Graphics::I2DSize
{
public:
  ~IObject() override = default;
  virtual void Show(bool show) = 0;
  virtual bool IsVisible() const = 0;
  virtual void SetPosition(const Core::C2DPoint& position) = 0;
  virtual Core::C2DPoint GetPosition() const = 0;
};

// A natively backed widget.
class IWidget : public virtual IObject
{
public:
  // The content area in the widget's own coordinates.
  virtual Core::C2DRectangle GetClientRect() const = 0;
};

// A windowless widget drawn by its graphics inside a hosting system widget.
class ILightWidget : public virtual IObject
{
public:
  virtual Graphics::I2DGraphics* GetGraphics() = 0;
  virtual ILightWidget* GetParent() const = 0;
  virtual IWidget* GetParentWidget() const = 0;
  virtual Core::C2DPoint GetPositionInWindow() const = 0;
};

// The part of the widget that its ancestors leave visible, in the
// coordinates of the top light widget's parent; empty when it or an ancestor
// is hidden.
Core::C2DRectangle GetLightWidgetVisibleRect(const ILightWidget& widget);

} // namespace Korva::GUI
