#pragma once

#include "Korva/Core/Values/CCapture.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Events/TIConnect.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"

namespace Korva::DataModel::Controls {
// What a button or menu entry binds to: follows the connected action's
// enabled state and description, and marks the widget's gesture. It never
// runs or enables the action itself. Must be disconnected (or destroyed)
// before its action goes; its listeners run on the thread that notifies the
// action.
class CActionControl : public Core::CCapture,
                       public virtual Core::TIConnect<Objects::IConstAction>,
                       public virtual Core::IConstEnable,
                       public virtual Core::IDisconnect
{
public:
  explicit CActionControl(Objects::IConstAction* action = nullptr);
  CActionControl(const CActionControl&) = delete;
  CActionControl& operator=(const CActionControl&) = delete;
  ~CActionControl() override;

  // The action's state; false without one.
  bool IsEnabled() const override;
  Core::IEventProvider& GetEnabledChangedEvent() override { return m_enabledChanged; }
  // Fired on every connection to an action and when its info changes.
  Core::IEventProvider& GetActionChangedEvent() { return m_actionChanged; }
  Objects::IConstAction* GetConnectedAction() const { return m_action; }

  void Connect(Objects::IConstAction& action) override { Connect(&action); }
  // Null disconnects, firing nothing.
  void Connect(Objects::IConstAction* action);
  // Fires nothing.
  void Disconnect() override;

private:
  void Unsubscribe();
  void OnEnabledChanged() { m_enabledChanged.Notify(); }
  void OnDescriptionChanged() { m_actionChanged.Notify(); }

  Objects::IConstAction* m_action = nullptr;
  Core::TCommand<CActionControl> m_enabledListener{this, &CActionControl::OnEnabledChanged};
  Core::TCommand<CActionControl> m_descriptionListener{this, &CActionControl::OnDescriptionChanged};
  Core::CEventProvider m_enabledChanged;
  Core::CEventProvider m_actionChanged;
};
} // namespace Korva::DataModel::Controls
