#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Values/ICapture.h"

namespace Korva::Core {

// Captures do not nest and are not counted: a second begin is ignored and the
// first end closes the capture. Each transition fires its event once.
class CCapture : public virtual ICapture
{
public:
  IEventProvider& GetBeginCaptureEvent() override { return m_beginCapture; }
  IEventProvider& GetEndCaptureEvent() override { return m_endCapture; }
  bool IsCapturing() const override { return m_capturing; }
  void BeginCapture() override;
  void EndCapture() override;

private:
  bool m_capturing = false;
  CEventProvider m_beginCapture;
  CEventProvider m_endCapture;
};

} // namespace Korva::Core
