#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Controls/CParamControl.h"
#include "Korva/GUI/Widgets/CCheckBoxBase.h"

namespace Korva::DataModel::GUIWidgets {
// A check box drawn by the toolkit on a parameter: checked while the
// position is above one half; a user's toggle writes 1 or 0 in one capture.
// The box follows the position when the position changes (and when its view
// is made), not on every redraw, so that a redraw inside the user's toggle
// does not undo it before it is written. GUI thread only.
class CGUISysParamCheckBox : public GUI::Widgets::CCheckBoxBase
{
public:
  // The parameter may be null; the button style is the push-button look.
  CGUISysParamCheckBox(ICaptureParam* param, bool buttonStyle);
  ~CGUISysParamCheckBox() override;

  GUI::IButtonEventsHandler& GetEventsHandler() override { return m_handler; }
  Controls::CParamControl& GetControl() { return m_control; }

protected:
  bool CreateNative(GUI::IWidget& parent) override;

private:
  void FollowPosition();

  class CEventsHandler : public GUI::IButtonEventsHandler
  {
  public:
    explicit CEventsHandler(CGUISysParamCheckBox& box) : m_box(box) {}
    void OnClicked() override;

  private:
    CGUISysParamCheckBox& m_box;
  };

  Controls::CParamControl m_control;
  Core::TCommand<CGUISysParamCheckBox> m_positionListener{this, &CGUISysParamCheckBox::FollowPosition};
  CEventsHandler m_handler{*this};
};
} // namespace Korva::DataModel::GUIWidgets
