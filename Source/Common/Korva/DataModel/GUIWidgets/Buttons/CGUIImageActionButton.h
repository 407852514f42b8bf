#pragma once

#include "Korva/DataModel/Controls/CActionControl.h"
#include "Korva/DataModel/GUIWidgets/Buttons/CActionButtonUserControl.h"
#include "Korva/DataModel/GUIWidgets/States/CPushableImageWidgetGraphics.h"
#include "Korva/DataModel/GUIWidgets/States/CPushableWidgetState.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"

namespace Korva::DataModel::GUIWidgets {
// A button drawn from state images that runs a model action when clicked,
// and a second action on the right button. Enabled exactly while its left
// action is. GUI thread only.
class CGUIImageActionButton : public GUI::CLightWidget
{
public:
  // Either may be null; connect later through the action controls.
  CGUIImageActionButton(Objects::IConstAction* left, Objects::IConstAction* right);
  ~CGUIImageActionButton() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  using CLightWidget::GetGraphics;
  GUI::IKeyboardTarget* GetKeyboardTarget() override { return &m_user; }
  GUI::IMouseTarget* GetMouseTarget() override { return &m_user; }

  Controls::CActionControl& GetLeftActionControl() { return m_left; }
  Controls::CActionControl& GetRightActionControl() { return m_right; }
  CPushableWidgetState& GetPushableState() { return m_state; }
  CPushableImageWidgetGraphics& GetImages() { return m_graphics; }
  CActionButtonUserControl& GetUserControl() { return m_user; }

private:
  void UpdateEnabled() { SetEnabled(m_left.IsEnabled()); }

  Controls::CActionControl m_left;
  Controls::CActionControl m_right;
  CPushableWidgetState m_state;
  CPushableImageWidgetGraphics m_graphics;
  CActionButtonUserControl m_user;
  Core::TCommand<CGUIImageActionButton> m_enabledListener{this, &CGUIImageActionButton::UpdateEnabled};
};
} // namespace Korva::DataModel::GUIWidgets
