#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Controls/CBaseParamTextViewer.h"
#include "Korva/DataModel/Controls/CParamControl.h"
#include "Korva/GUI/Widgets/CDropDownListWidgetBase.h"

namespace Korva::DataModel::GUIWidgets {
// A drop-down list drawn by the toolkit whose items are the texts of the
// parameter's positions (refilled when the positions or the texts change,
// with auto items on); a choice writes its position in one capture, and a
// refill writes nothing. A single item stands for position 0. The
// selection follows the position when the position changes (selecting
// redraws the list, so a redraw cannot be where it follows). GUI thread
// only.
class CGUISysParamDropDownList : public GUI::Widgets::CDropDownListWidgetBase
{
public:
  CGUISysParamDropDownList(ICaptureParam* param, bool autoItems);
  ~CGUISysParamDropDownList() override;

  IDropDownListEventsHandler& GetEventsHandler() override { return m_handler; }
  Controls::CParamControl& GetControl() { return m_control; }
  Controls::CParamTextViewer& GetTextViewer() { return m_texts; }
  // One item per position with its value's text.
  void RefreshItems();

protected:
  bool CreateNative(GUI::IWidget& parent) override;

private:
  class CEventsHandler : public IDropDownListEventsHandler
  {
  public:
    explicit CEventsHandler(CGUISysParamDropDownList& list) : m_list(list) {}
    void OnSelectionBegin() override;
    void OnItemSelected(int index) override;
    void OnSelectionEnd() override;
    bool enabled = true;

  private:
    CGUISysParamDropDownList& m_list;
  };
  void OnConfigChanged();
  void FollowPosition();

  Controls::CParamControl m_control;
  Controls::CParamTextViewer m_texts;
  Core::TCommand<CGUISysParamDropDownList> m_refreshListener{this, &CGUISysParamDropDownList::OnConfigChanged};
  CEventsHandler m_handler{*this};
  bool m_autoItems;
  Core::TCommand<CGUISysParamDropDownList> m_positionListener{this, &CGUISysParamDropDownList::FollowPosition};
};
} // namespace Korva::DataModel::GUIWidgets
