/*
 * Maps list items to parameter positions and back: item i of n stands for i / (n - 1), and a
 * position selects the nearest item. Changes of the configuration or of the texts rebuild the
 * items, while a position change only moves the selection. User choices reach the parameter
 * through the events handler, which a refill switches off while it runs.
 */
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamDropDownList.h"

#include "Korva/DataModel/Objects/Params/CCaptureParam.h"

#include <memory>

namespace Korva::DataModel::GUIWidgets {
CGUISysParamDropDownList::CGUISysParamDropDownList(ICaptureParam* param, bool autoItems)
    : m_control(param), m_texts(param, &GetThreadInvoker()), m_autoItems(autoItems)
{
  m_control.GetConfigChangedEvent().AddListener(m_refreshListener);
  m_texts.GetDataToText().GetChangeEvent().AddListener(m_refreshListener);
  m_control.GetPositionChangedEvent().AddListener(m_positionListener);
}

CGUISysParamDropDownList::~CGUISysParamDropDownList()
{
  m_control.GetPositionChangedEvent().RemoveListener(&m_positionListener);
  m_texts.GetDataToText().GetChangeEvent().RemoveListener(&m_refreshListener);
  m_control.GetConfigChangedEvent().RemoveListener(&m_refreshListener);
}

bool CGUISysParamDropDownList::CreateNative(GUI::IWidget& parent)
{
  if (!CDropDownListWidgetBase::CreateNative(parent))
    return false;
  if (m_autoItems)
    RefreshItems();
  return true;
}

void CGUISysParamDropDownList::OnConfigChanged()
{
  // Without a view nothing is refilled here, since CreateNative fills the list when the view is
  // made.
  if (m_autoItems && HasNativeView())
    RefreshItems();
}

void CGUISysParamDropDownList::RefreshItems()
{
  // The selections a refill makes are no user's choice.
  const bool enabled = m_handler.enabled;
  m_handler.enabled = false;
  const int count = static_cast<int>(m_control.GetVisiblePositionsCount());
  const ICaptureParam* param = m_control.GetControlledParam();
  // With no positions or no parameter the present items stay.
  if (count > 0 && param != nullptr)
  {
    RemoveAllItems();
    // A scratch parameter with the same info carries each value to the converter, so the real
    // parameter is not touched.
    Objects::CCaptureParam values;
    values.GetWritableInfo().CopyFrom(param->GetInfo());
    for (int item = 0; item < count; ++item)
    {
      // Five positions give 0, 0.25, 0.5, 0.75 and 1; a single one gives 0 instead of dividing by
      // zero.
      values.SetValue(m_control.PositionToValue(count > 1 ? double(item) / (count - 1) : 0.0));
      char* text = nullptr;
      m_texts.GetDataToText().ToText(values, text);
      // The text is an array this loop must free. A null text still adds an empty item, so that
      // indexes keep matching positions.
      const std::unique_ptr<char[]> owned(text);
      AddItem(text != nullptr ? text : "");
    }
    SelectItem(static_cast<int>(m_control.GetPosition() * (count - 1) + 0.5));
  }
  // Puts back the saved flag, not true, so a refill inside another does not switch the handler on
  // early.
  m_handler.enabled = enabled;
}

void CGUISysParamDropDownList::FollowPosition()
{
  const int count = GetItemCount();
  // With four items, position 0.5 gives 3 x 0.5 + 0.5 = 2, the third item.
  if (count > 0)
    SelectItem(static_cast<int>((count - 1) * m_control.GetPosition() + 0.5));
  Invalidate();
}

void CGUISysParamDropDownList::CEventsHandler::OnSelectionBegin()
{
  if (enabled)
    m_list.m_control.BeginCapture();
}

void CGUISysParamDropDownList::CEventsHandler::OnItemSelected(int index)
{
  if (!enabled)
    return;
  const int count = m_list.GetItemCount();
  // Of five items, index 3 writes 0.75.
  if (count > 1)
    m_list.m_control.SetPosition(double(index) / (count - 1));
  else if (count == 1)
    m_list.m_control.SetPosition(0.0);
  m_list.m_control.EndCapture();
}

void CGUISysParamDropDownList::CEventsHandler::OnSelectionEnd()
{
  if (enabled)
    m_list.m_control.EndCapture();
}
} // namespace Korva::DataModel::GUIWidgets
