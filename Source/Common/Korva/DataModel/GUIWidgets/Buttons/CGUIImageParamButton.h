#pragma once

#include "Korva/DataModel/Controls/CParamControl.h"
#include "Korva/DataModel/GUIWidgets/Buttons/CButtonUserControl.h"
#include "Korva/DataModel/GUIWidgets/States/CPushableWidgetState.h"
#include "Korva/DataModel/GUIWidgets/States/TParamFilmStripGraphics.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"

namespace Korva::DataModel::GUIWidgets {
// A button drawn from a film strip whose frame follows the parameter; each
// click steps the parameter to its next position (a two-position parameter
// toggles). GUI thread only.
class CGUIImageParamButton : public GUI::CLightWidget
{
public:
  // May be null.
  explicit CGUIImageParamButton(ICaptureParam* param);
  ~CGUIImageParamButton() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  using CLightWidget::GetGraphics;
  GUI::IKeyboardTarget* GetKeyboardTarget() override { return &m_user; }
  GUI::IMouseTarget* GetMouseTarget() override { return &m_user; }

  void SetLoop(bool loop) { m_user.SetLoop(loop); }
  bool IsLoop() const { return m_user.IsLoop(); }

  Controls::CParamControl& GetControl() { return m_control; }
  CPushableWidgetState& GetPushableState() { return m_state; }
  CParamKnobGraphics& GetStripGraphics() { return m_graphics; }
  CButtonUserControl& GetUserControl() { return m_user; }

private:
  Controls::CParamControl m_control;
  CPushableWidgetState m_state;
  CParamKnobGraphics m_graphics;
  CButtonUserControl m_user;
};
} // namespace Korva::DataModel::GUIWidgets
