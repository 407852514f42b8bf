#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Values/IEnable.h"

namespace Korva::Core {

// An enable switch, on after construction; its event fires on every change.
class CEnable : public virtual IEnable
{
public:
  bool IsEnabled() const override { return m_enabled; }
  IEventProvider& GetEnabledChangedEvent() override { return m_enabledChanged; }
  void SetEnabled(bool enabled) override;

private:
  bool m_enabled = true;
  CEventProvider m_enabledChanged;
};

} // namespace Korva::Core
