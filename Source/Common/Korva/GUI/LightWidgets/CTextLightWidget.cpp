/*
 * Builds a text drawer over the widget's own text, styles it and only then connects it as the
 * graphics.
 */
#include "Korva/GUI/LightWidgets/CTextLightWidget.h"

#include "Korva/GUI/System/GUISystemFunctions.h"

namespace Korva::GUI::LightWidgets {
namespace {
constexpr int kSystemTextColor = 0;
constexpr int kSystemControlBackgroundColor = 3;
} // namespace

CTextLightWidget::CTextLightWidget(bool transparent, bool autoSize) : m_drawer(m_text, autoSize)
{
  m_drawer.SetTransparent(transparent);
  m_drawer.SetBackgroundColor(GetSystemColor(kSystemControlBackgroundColor));
  m_drawer.SetTextColor(GetSystemColor(kSystemTextColor));
  ConnectGraphics();
}

CTextLightWidget::~CTextLightWidget()
{
  DisconnectGraphics();
}

void COpacityTextLightWidget::SetEnabled(bool enabled)
{
  CTextLightWidget::SetEnabled(enabled);
  // Reads the state back instead of using the argument, so the opacity follows what IsEnabled
  // reports.
  SetOpacity(IsEnabled() ? 1.0f : 0.5f);
}

} // namespace Korva::GUI::LightWidgets
