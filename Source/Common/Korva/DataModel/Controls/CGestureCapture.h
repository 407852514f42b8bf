#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Values/ICapture.h"

namespace Korva::DataModel::Controls {
// A widget's own gesture, passed on to the model object it changes: the
// object sees one BeginCapture and one EndCapture per gesture however often
// the widget asks. Begin fires the widget's event before the object's
// capture; End ends the object's capture before firing.
class CGestureCapture
{
public:
  void Begin(Core::ICapture* target)
  {
    if (m_capturing)
      return;
    m_capturing = true;
    m_begin.Notify();
    if (target != nullptr)
      target->BeginCapture();
  }
  void End(Core::ICapture* target)
  {
    if (!m_capturing)
      return;
    m_capturing = false;
    if (target != nullptr)
      target->EndCapture();
    m_end.Notify();
  }
  bool IsCapturing() const { return m_capturing; }
  Core::IEventProvider& GetBeginEvent() { return m_begin; }
  Core::IEventProvider& GetEndEvent() { return m_end; }

private:
  bool m_capturing = false;
  Core::CEventProvider m_begin;
  Core::CEventProvider m_end;
};
} // namespace Korva::DataModel::Controls
