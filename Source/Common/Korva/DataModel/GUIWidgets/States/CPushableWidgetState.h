#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/IUpdate.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Values/TValue.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"

#include <cstdint>

namespace Korva::DataModel::GUIWidgets {
namespace PushableWidget {
// The image slot a pressable widget shows; the first four are the light
// widget's own states.
enum EStateValue : int32_t
{
  kDisabled = 0,
  kNormal = 1,
  kFocused = 2,
  kHovered = 3,
  kPushed = 4,
};
constexpr int kStatesCount = 5;
} // namespace PushableWidget

// The change event of a light widget's own state, which the interface hands
// out read-only although observing it changes nothing.
inline Core::IEventProvider& GetWidgetStateChangedEvent(GUI::ILightWidget& widget)
{
  return const_cast<Core::TIConstValue<GUI::IWidgetBase::EWidgetState>&>(widget.GetState()).GetValueChangedEvent();
}

// The state of a widget that can be pressed: the light widget's own state
// with a pushed flag on top that the widget's mouse and key controls set
// while a button or key holds it down. Disabled wins over pushed, pushed
// over hovered and focused. Starts at normal, so the first Update notifies
// only a real change. GUI thread only.
class CPushableWidgetState : public Core::TValue<PushableWidget::EStateValue>, public virtual Core::IUpdate
{
public:
  // Follows widget's state value until destroyed; widget must outlive it.
  explicit CPushableWidgetState(GUI::ILightWidget& widget);
  CPushableWidgetState(const CPushableWidgetState&) = delete;
  CPushableWidgetState& operator=(const CPushableWidgetState&) = delete;
  ~CPushableWidgetState() override;

  void Update() override;
  bool IsPushed() const { return m_pushed; }
  // Stores the flag, recomputes the state, then fires the pushed event;
  // nothing when the flag is unchanged.
  void SetPushed(bool pushed);
  Core::IEventProvider& GetPushedChangedEvent() { return m_pushedChanged; }

private:
  Core::TCommand<CPushableWidgetState> m_update{this, &CPushableWidgetState::Update};
  GUI::ILightWidget& m_widget;
  bool m_pushed = false;
  Core::CEventProvider m_pushedChanged;
};
} // namespace Korva::DataModel::GUIWidgets
