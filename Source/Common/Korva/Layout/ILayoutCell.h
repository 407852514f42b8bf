#pragma once

#include "Korva/Core/Geometry/C2DDoublePoint.h"
#include "Korva/Core/Geometry/C2DPoint.h"
#include "Korva/Core/Geometry/C2DSize.h"
#include "Korva/Core/Geometry/C2DVector.h"
#include "Korva/Graphics/Drawing/I2DGraphics.h"

namespace Korva::Layout {

class IGroupLayoutCell;
class ILayoutOptions;

// One cell of a layout tree. Sizes and positions are in the units of the
// parent; the absolute origin is in the units of the nearest widget cell.
// A negative component of a minimum or maximum size means "unbounded".
class ILayoutCell : public virtual Graphics::I2DSize
{
public:
  ~ILayoutCell() override = default;
  virtual void Clear() = 0;
  virtual void Layout(const Core::C2DDoublePoint& origin) = 0;
  virtual void UpdateLayout() = 0;
  virtual void UpdateSize() = 0;
  virtual void UpdateShown(bool parentShown) = 0;
  virtual void Arrange(const Core::C2DDoublePoint& origin, const Core::C2DPoint& position) = 0;
  virtual ILayoutCell* GetParent() const = 0;
  virtual void SetParent(IGroupLayoutCell* parent, ILayoutOptions* options) = 0;
  virtual void Detach() = 0;
  virtual void SetDisplayed(bool displayed) = 0;
  virtual bool IsDisplayed() const = 0;
  virtual bool IsDisplayedInHierarchy() const = 0;
  virtual void SetScaling(double scaling) = 0;
  virtual double GetScaling() const = 0;
  virtual double GetAbsoluteScaling() const = 0;
  virtual void SetActive(bool active, bool layoutNow) = 0;
  virtual bool IsActive() const = 0;
  virtual void InvalidateLayout() = 0;
  virtual bool EnableNotifications(bool enable) = 0;
  virtual void BeginLayoutChange() = 0;
  virtual void EndLayoutChange() = 0;
  virtual Core::C2DPoint GetPosition() const = 0;
  virtual Core::IEventProvider& GetPositionChangedEvent() = 0;
  virtual void SetFixedSize(const Core::C2DSize& size) = 0;
  virtual void SetFixedHeight(const Core::C2DSize& size) = 0;
  virtual void SetFixedWidth(const Core::C2DSize& size) = 0;
  virtual void SetMaxSize(const Core::C2DSize& size) = 0;
  virtual Core::C2DSize GetMaxSize() const = 0;
  virtual void SetMinSize(const Core::C2DSize& size) = 0;
  virtual Core::C2DSize GetMinSize() const = 0;
  virtual Core::C2DVector GetOffset() const = 0;
  virtual void SetOffset(const Core::C2DVector& offset) = 0;
};

} // namespace Korva::Layout
