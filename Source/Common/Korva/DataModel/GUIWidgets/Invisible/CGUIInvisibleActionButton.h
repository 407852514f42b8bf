#pragma once

#include "Korva/DataModel/Controls/CActionControl.h"
#include "Korva/DataModel/GUIWidgets/Buttons/CActionButtonUserControl.h"
#include "Korva/DataModel/GUIWidgets/States/CPushableWidgetState.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"
#include "Korva/Graphics/Drawing/C2DEmptyGraphics.h"

namespace Korva::DataModel::GUIWidgets {
// The image action button's behaviour over an area the skin draws by other
// means: it draws nothing, hides nothing beneath it, and takes the mouse
// anywhere in its rectangle (sized by the skin or the layout). GUI thread
// only.
class CGUIInvisibleActionButton : public GUI::CLightWidget
{
public:
  CGUIInvisibleActionButton(Objects::IConstAction* left, Objects::IConstAction* right);
  ~CGUIInvisibleActionButton() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  using CLightWidget::GetGraphics;
  GUI::IKeyboardTarget* GetKeyboardTarget() override { return &m_user; }
  GUI::IMouseTarget* GetMouseTarget() override { return &m_user; }

  Controls::CActionControl& GetLeftActionControl() { return m_left; }
  Controls::CActionControl& GetRightActionControl() { return m_right; }
  CPushableWidgetState& GetPushableState() { return m_state; }
  CActionButtonUserControl& GetUserControl() { return m_user; }

private:
  void UpdateEnabled() { SetEnabled(m_left.IsEnabled()); }

  Controls::CActionControl m_left;
  Controls::CActionControl m_right;
  CPushableWidgetState m_state;
  Graphics::C2DEmptyGraphics m_graphics{true, true};
  CActionButtonUserControl m_user;
  Core::TCommand<CGUIInvisibleActionButton> m_enabledListener{this, &CGUIInvisibleActionButton::UpdateEnabled};
};
} // namespace Korva::DataModel::GUIWidgets
