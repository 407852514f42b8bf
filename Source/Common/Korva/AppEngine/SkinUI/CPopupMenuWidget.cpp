/*
 * Remembers which kind of parent the skin's menu belongs to and shows the menu over the native
 * widget found through it. A Create call must come before Popup, which otherwise shows nothing.
 */
#include "Korva/AppEngine/SkinUI/CPopupMenuWidget.h"

#include "Korva/GUI/Interfaces/ILightWidget.h"
#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/GUI/Interfaces/IWindow.h"
#include "Korva/GUI/System/GUISystemFunctions.h"

namespace Korva::AppEngine {

bool CPopupMenuWidget::Create(GUI::IWindow& parent)
{
  m_window = &parent;
  m_systemWidget = nullptr;
  m_lightWidget = nullptr;
  return true;
}

bool CPopupMenuWidget::Create(GUI::IWidget& parent)
{
  m_window = nullptr;
  m_systemWidget = &parent;
  m_lightWidget = nullptr;
  return true;
}

bool CPopupMenuWidget::Create(GUI::ILightWidget& parent)
{
  m_window = nullptr;
  m_systemWidget = nullptr;
  m_lightWidget = &parent;
  return true;
}

// Looked up at each call rather than stored, so a window's content or a light widget's host may
// appear or change after Create.
GUI::IWidget* CPopupMenuWidget::GetHostWidget() const
{
  if (m_systemWidget != nullptr)
    return m_systemWidget;
  if (m_window != nullptr)
    return m_window->GetContent();
  if (m_lightWidget != nullptr)
    return m_lightWidget->GetParentWidget();
  return nullptr;
}

void CPopupMenuWidget::Popup()
{
  m_capture.BeginCapture();
  GUI::IWidget* host = GetHostWidget();
  // TrackPopup blocks until the menu closes, so the capture spans its whole life; without a host
  // it begins and ends at once.
  if (host != nullptr && host->HasNative())
    (void)m_menu.TrackPopup(*host, GUI::GetMouseScreenPosition(host));
  m_capture.EndCapture();
}
} // namespace Korva::AppEngine
