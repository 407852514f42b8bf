#pragma once

#include "Korva/Core/Events/IUpdate.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Values/TValue.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"

#include <cstdint>

namespace Korva::DataModel::GUIWidgets {
namespace InactiveWidget {
enum EStateValue : int32_t
{
  kInactive = 0,
  kActive = 1,
};
constexpr int kStatesCount = 2;
} // namespace InactiveWidget

// Active while the widget is enabled: the two looks of a widget that only
// shows a value. Starts active. GUI thread only.
class CInactiveWidgetState : public Core::TValue<InactiveWidget::EStateValue>, public virtual Core::IUpdate
{
public:
  explicit CInactiveWidgetState(GUI::ILightWidget& widget);
  CInactiveWidgetState(const CInactiveWidgetState&) = delete;
  CInactiveWidgetState& operator=(const CInactiveWidgetState&) = delete;
  ~CInactiveWidgetState() override;

  void Update() override;

private:
  Core::TCommand<CInactiveWidgetState> m_update{this, &CInactiveWidgetState::Update};
  GUI::ILightWidget& m_widget;
};
} // namespace Korva::DataModel::GUIWidgets
