/*
 * Ties a parameter control, a pushable state and a user control into a button without a picture.
 * Mouse and keyboard input both go to the user control, which is built on the other two.
 */
#pragma once

#include "Korva/DataModel/Controls/CParamControl.h"
#include "Korva/DataModel/GUIWidgets/Buttons/CButtonUserControl.h"
#include "Korva/DataModel/GUIWidgets/States/CPushableWidgetState.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"
#include "Korva/Graphics/Drawing/C2DEmptyGraphics.h"

namespace Korva::DataModel::GUIWidgets {
// The image parameter button's stepping over an area drawn by other means.
// GUI thread only.
class CGUIInvisibleParamButton : public GUI::CLightWidget
{
public:
  explicit CGUIInvisibleParamButton(ICaptureParam* param);
  ~CGUIInvisibleParamButton() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  using CLightWidget::GetGraphics;
  GUI::IKeyboardTarget* GetKeyboardTarget() override { return &m_user; }
  GUI::IMouseTarget* GetMouseTarget() override { return &m_user; }

  // The loop setting lives in the user control; the widget keeps no copy.
  void SetLoop(bool loop) { m_user.SetLoop(loop); }
  bool IsLoop() const { return m_user.IsLoop(); }
  Controls::CParamControl& GetControl() { return m_control; }
  CPushableWidgetState& GetPushableState() { return m_state; }
  CButtonUserControl& GetUserControl() { return m_user; }

private:
  // m_user is built from this and m_state, so both must stay declared above it.
  Controls::CParamControl m_control;
  CPushableWidgetState m_state;
  Graphics::C2DEmptyGraphics m_graphics{true, true};
  CButtonUserControl m_user;
};
} // namespace Korva::DataModel::GUIWidgets
