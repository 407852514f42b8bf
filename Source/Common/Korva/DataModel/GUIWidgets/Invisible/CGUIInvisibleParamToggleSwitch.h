/*
 * Puts a switch's mouse and key handling on an area without a picture. One user control takes both
 * kinds of input and is built on the parameter control and the pushable state; the accessors hand
 * out these parts for setting up.
 */
#pragma once

#include "Korva/DataModel/Controls/CParamControl.h"
#include "Korva/DataModel/GUIWidgets/States/CPushableWidgetState.h"
#include "Korva/DataModel/GUIWidgets/Linear/CToggleSwitchUserControl.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"
#include "Korva/Graphics/Drawing/C2DEmptyGraphics.h"

namespace Korva::DataModel::GUIWidgets {
// The momentary switch over an area drawn by other means. GUI thread only.
class CGUIInvisibleParamToggleSwitch : public GUI::CLightWidget
{
public:
  explicit CGUIInvisibleParamToggleSwitch(ICaptureParam* param);
  ~CGUIInvisibleParamToggleSwitch() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  using CLightWidget::GetGraphics;
  GUI::IKeyboardTarget* GetKeyboardTarget() override { return &m_user; }
  GUI::IMouseTarget* GetMouseTarget() override { return &m_user; }

  Controls::CParamControl& GetControl() { return m_control; }
  CPushableWidgetState& GetPushableState() { return m_state; }
  CToggleSwitchUserControl& GetUserControl() { return m_user; }

private:
  // m_user is built from this and the address of m_state, so it must stay declared after both.
  Controls::CParamControl m_control;
  CPushableWidgetState m_state;
  Graphics::C2DEmptyGraphics m_graphics{true, true};
  CToggleSwitchUserControl m_user;
};
} // namespace Korva::DataModel::GUIWidgets
