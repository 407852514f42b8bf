/*
 * Runs a pop-up menu whose items are the positions of a parameter. Execute has BuildMenu fill the
 * menu, opens a capture, blocks in TrackPopup and writes the chosen item back as a position
 * between 0 and 1. For the texts, BuildMenu stores each item's value in m_formatter and reads the
 * result from m_texts, so those two members are overwritten by every build.
 */
#include "Korva/DataModel/GUIWidgets/Buttons/CDropDownListButtonAction.h"

#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"
#include "Korva/GUI/Menus/CPopupMenu.h"

namespace Korva::DataModel::GUIWidgets {
CDropDownListButtonAction::CDropDownListButtonAction(System::IThreadInvoker* invoker)
    : m_texts(&m_formatter, invoker)
{
}

CDropDownListButtonAction::~CDropDownListButtonAction() = default;

int CDropDownListButtonAction::ItemsCount()
{
  // The small addend keeps a count such as 2.99999 from truncating to 2; a count of -1 becomes 0,
  // which BuildMenu treats as no menu.
  return static_cast<int>(m_control.GetVisiblePositionsCount() + 0.0001);
}

// The display configuration takes the control's view of the positions, and
// the formatter the info whose texts are shown.
Controls::IParamViewerConfig& CDropDownListButtonAction::ValuesConfig()
{
  if (const Objects::IConstParamInfo* display = m_display.GetParamInfo(); display != nullptr)
  {
    m_formatter.GetWritableInfo().CopyFrom(*display);
    // The display takes over the control's offset, direction, count and zoom, so that one position
    // means the same item in both.
    m_display.SetOffset(m_control.GetOffset());
    m_display.SetReverse(m_control.IsReversed());
    m_display.SetPositionsCount(m_control.GetPositionsCount());
    m_display.SetZoom(m_control.GetZoom());
    m_display.SetPositionsZoomEnabled(m_control.IsPositionsZoomEnabled());
    return m_display;
  }
  if (const Objects::IConstParamInfo* info = m_control.GetParamInfo(); info != nullptr)
    m_formatter.GetWritableInfo().CopyFrom(*info);
  return m_control;
}

int CDropDownListButtonAction::BuildMenu(GUI::CPopupMenu& menu)
{
  const int count = ItemsCount();
  if (count <= 0)
    return 0;
  Controls::IParamViewerConfig& values = ValuesConfig();
  for (int item = 0; item < count; ++item)
  {
    // Items spread evenly over 0 to 1: item 2 of 5 lies at 2 / 4 = 0.5. A single item would divide
    // by zero, so it gets 0.
    const double position = count > 1 ? double(item) / (count - 1) : 0.0;
    m_formatter.SetValue(values.PositionToValue(position));
    auto* entry = new Objects::CAction(nullptr, false);
    entry->GetWritableInfo().SetName(m_texts.GetValue());
    menu.AddAction(entry, 1, "");
  }
  const double current = m_control.GetPosition();
  // Rounds to the nearest item: 0.3 among 5 items gives int(1.2 + 0.5) = 1. A value out of range
  // or out of view leaves no item checked.
  if (!m_control.IsOutOfRange() && m_control.IsInView())
    menu.SetItemChecked(static_cast<int>(current * (count - 1) + 0.5), true);
  return count;
}

void CDropDownListButtonAction::Execute()
{
  // Listeners hear only the change from 0 to 1 and back, so a nested run does not notify again.
  if (++m_runningDepth == 1)
    m_running.Notify();
  auto* light = dynamic_cast<GUI::CLightWidget*>(m_widget);
  GUI::IWidget* parent = m_widget != nullptr ? m_widget->GetParentWidget() : nullptr;
  if (parent != nullptr)
  {
    GUI::CPopupMenu menu;
    const int count = BuildMenu(menu);
    if (count > 0)
    {
      m_control.BeginCapture();
      const Core::C2DPoint origin = m_widget->GetScreenPosition();
      const Core::C2DSize size = m_widget->GetSize();
      // The menu's modal loop may delete the widget, and this action with it.
      const std::shared_ptr<const bool> alive =
          light != nullptr ? light->GetAliveFlag() : std::make_shared<const bool>(true);
      const int chosen = menu.TrackPopup(*parent, Core::C2DPoint(origin.x + size.width / 2, origin.y + size.height / 2));
      // The shared flag outlives the widget. Once it reads false no member may be touched, so the
      // capture and depth steps below are skipped.
      if (!*alive)
        return;
      // A result outside the items writes nothing, but the capture is still closed below.
      if (chosen >= 0 && chosen < count)
        m_control.SetPosition(count > 1 ? double(chosen) / (count - 1) : 0.0);
      m_control.EndCapture();
    }
  }
  if (--m_runningDepth == 0)
    m_running.Notify();
}
} // namespace Korva::DataModel::GUIWidgets
