#pragma once

#include "Korva/Core/Events/IEventProvider.h"

namespace Korva::DataModel {
// A mapping that can be turned upside down (a link or connection writing the
// top of the destination's range for the bottom of the source's).
class IReverse
{
public:
  virtual void SetReverse(bool reverse) = 0;
  virtual bool IsReversed() const = 0;
  virtual Core::IEventProvider& GetReverseChangedEvent() = 0;
  virtual ~IReverse() = default;
};
} // namespace Korva::DataModel
