#pragma once

#include "Korva/Core/Events/IEventProvider.h"

namespace Korva::Core {

// A begin/end pair around a user gesture (for example a knob drag), so that
// observers can treat the changes in between as one.
class IConstCapture
{
public:
  virtual IEventProvider& GetBeginCaptureEvent() = 0;
  virtual IEventProvider& GetEndCaptureEvent() = 0;
  virtual bool IsCapturing() const = 0;
  virtual ~IConstCapture() = default;
};

class ICapture : public virtual IConstCapture
{
public:
  virtual void BeginCapture() = 0;
  virtual void EndCapture() = 0;
};

} // namespace Korva::Core
