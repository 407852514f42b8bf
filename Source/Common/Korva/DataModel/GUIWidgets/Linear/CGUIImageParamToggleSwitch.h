#pragma once

#include "Korva/DataModel/Controls/CParamControl.h"
#include "Korva/DataModel/GUIWidgets/States/CPushableImageWidgetGraphics.h"
#include "Korva/DataModel/GUIWidgets/States/CPushableWidgetState.h"
#include "Korva/DataModel/GUIWidgets/Linear/CToggleSwitchUserControl.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"

namespace Korva::DataModel::GUIWidgets {
// A momentary switch drawn from one image per pushable state; its parameter
// is at 1 exactly while the switch is held down. GUI thread only.
class CGUIImageParamToggleSwitch : public GUI::CLightWidget
{
public:
  // May be null.
  explicit CGUIImageParamToggleSwitch(ICaptureParam* param);
  ~CGUIImageParamToggleSwitch() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  using CLightWidget::GetGraphics;
  GUI::IKeyboardTarget* GetKeyboardTarget() override { return &m_user; }
  GUI::IMouseTarget* GetMouseTarget() override { return &m_user; }

  Controls::CParamControl& GetControl() { return m_control; }
  CPushableWidgetState& GetPushableState() { return m_state; }
  CPushableImageWidgetGraphics& GetImages() { return m_graphics; }
  CToggleSwitchUserControl& GetUserControl() { return m_user; }

private:
  Controls::CParamControl m_control;
  CPushableWidgetState m_state;
  CPushableImageWidgetGraphics m_graphics;
  CToggleSwitchUserControl m_user;
};
} // namespace Korva::DataModel::GUIWidgets
