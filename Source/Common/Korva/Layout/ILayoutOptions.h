#pragma once

#include "Korva/Core/Buffers/Align.h"
#include "Korva/Core/Events/IEventProvider.h"

namespace Korva::Layout {

// How a child sits in its container: alignment, explicit position, size
// relative to the container and its share of spare space.
class ILayoutOptions
{
public:
  virtual void SetVAlign(Core::Align::EVAlign align) = 0;
  virtual void SetHAlign(Core::Align::EHAlign align) = 0;
  virtual void SetHPosition(int position) = 0;
  virtual void SetVPosition(int position) = 0;
  virtual void SetRelativeWidth(double fraction) = 0;
  virtual void SetRelativeHeight(double fraction) = 0;
  virtual void SetFlex(double flex) = 0;
  virtual Core::Align::EVAlign GetVAlign() const = 0;
  virtual Core::Align::EHAlign GetHAlign() const = 0;
  virtual int GetHPosition() const = 0;
  virtual int GetVPosition() const = 0;
  virtual double GetRelativeWidth() const = 0;
  virtual double GetRelativeHeight() const = 0;
  virtual double GetFlex() const = 0;
  virtual Core::IEventProvider& GetChangedEvent() = 0;
  virtual ~ILayoutOptions() = default;
};

} // namespace Korva::Layout
