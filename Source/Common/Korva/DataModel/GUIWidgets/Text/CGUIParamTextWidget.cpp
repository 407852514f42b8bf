/*
 * Draws a parameter's text without taking mouse input: the viewer is the text source of the
 * drawer, which is coloured before it is connected. A derived widget adds dimming while disabled.
 */
#include "Korva/DataModel/GUIWidgets/Text/CGUIParamTextWidget.h"

#include "Korva/GUI/System/GUISystemFunctions.h"

namespace Korva::DataModel::GUIWidgets {
namespace {
constexpr int kSystemTextColor = 0;
constexpr int kSystemControlBackgroundColor = 3;
} // namespace

CGUIParamTextWidget::CGUIParamTextWidget(IConstCaptureParam* param, System::IThreadInvoker* invoker, bool transparent,
                                         bool autoSize)
    : m_viewer(param, invoker), m_drawer(m_viewer, autoSize)
{
  m_drawer.SetBackgroundColor(GUI::GetSystemColor(kSystemControlBackgroundColor));
  m_drawer.SetTextColor(GUI::GetSystemColor(kSystemTextColor));
  m_drawer.SetTransparent(transparent);
  SetMouseSensitive(false);
  ConnectGraphics();
}

CGUIParamTextWidget::~CGUIParamTextWidget() { DisconnectGraphics(); }

void CGUIOpacityParamTextWidget::SetEnabled(bool enabled)
{
  // The base runs first because the opacity follows IsEnabled, read afterwards, and not the
  // argument.
  CGUIParamTextWidget::SetEnabled(enabled);
  SetOpacity(IsEnabled() ? 1.0f : 0.5f);
}
} // namespace Korva::DataModel::GUIWidgets
