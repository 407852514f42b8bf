/*
 * Shows a parameter's text in a light widget and lets mouse and keys edit it. The viewer supplies
 * the text, the graphics draws it in the current state's colour, and the two input handlers work
 * on the control. The graphics is connected last, once its colours are set, and disconnected in
 * the destructor body, while the members still exist.
 */
#include "Korva/DataModel/GUIWidgets/Text/CGUIParamTextControl.h"

#include "Korva/GUI/System/GUISystemFunctions.h"

namespace Korva::DataModel::GUIWidgets {
namespace {
constexpr int kSystemTextColor = 0;
constexpr int kSystemControlBackgroundColor = 3;
} // namespace

CGUIParamTextControl::CGUIParamTextControl(ICaptureParam* param, System::ITimerProvider* timers,
                                           System::IThreadInvoker* invoker, bool transparent, bool autoSize)
    : m_control(param), m_viewer(param, invoker), m_state(*this), m_graphics(m_viewer, m_state, autoSize),
      m_mouse(CLightWidget::GetMouseTarget(), *this, m_control, &m_state, timers),
      m_keys(CLightWidget::GetKeyboardTarget(), *this, m_control)
{
  SetAutoFocus(true);
  SetMouseSensitive(true);
  Graphics::CTextDrawer& drawer = m_graphics.GetTextDrawer();
  drawer.SetTransparent(transparent);
  drawer.SetBackgroundColor(GUI::GetSystemColor(kSystemControlBackgroundColor));
  const Core::CColor text = GUI::GetSystemColor(kSystemTextColor);
  // Gives each state the same system colour, so the text changes colour with the state only after
  // a caller sets others.
  for (int state = 0; state < PushableWidget::kStatesCount; ++state)
    m_graphics.SetStateTextColor(state, text);
  drawer.SetTextColor(text);
  ConnectGraphics();
}

CGUIParamTextControl::~CGUIParamTextControl() { DisconnectGraphics(); }

void CGUIParamTextControl::SetEnabled(bool enabled)
{
  CLightWidget::SetEnabled(enabled);
  if (m_dimWhenDisabled)
    SetOpacity(IsEnabled() ? 1.0f : 0.5f);
}

void CGUIParamTextControl::SetPixelRange(int pixels)
{
  m_mouse.SetPixelRange(pixels);
  m_keys.SetPixelRange(pixels);
}
} // namespace Korva::DataModel::GUIWidgets
