#include "Korva/GUI/Native/CGenericWindow.h"

#include "Platform/NativeGUI/NativeGUITypes.h"

namespace Korva::GUI {

void CGenericWindow::SetBackgroundColour(const Core::CColor& colour)
{
  m_background = colour;
  m_style |= Platform::NativeGUI::kWindowCustomBackground;
  SetBackgroundColor(colour.GetRed(), colour.GetGreen(), colour.GetBlue());
}

bool CGenericWindow::CreateNative(Platform::NativeGUI::INativeWindow* parent)
{
  return CreateNativeWindow(parent, m_style);
}

} // namespace Korva::GUI
