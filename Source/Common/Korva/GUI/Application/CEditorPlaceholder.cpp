/*
 * Makes a borderless one-pixel window on first demand and closes it on destruction.
 */
#include "Korva/GUI/Application/CEditorPlaceholder.h"

#include "Korva/GUI/Application/PluginHostGUI.h"
#include "Platform/NativeGUI/INativeGUI.h"
#include "Platform/NativeGUI/INativeWindow.h"

namespace Korva::GUI {

namespace NG = Platform::NativeGUI;

CEditorPlaceholder::~CEditorPlaceholder()
{
  if (m_window == nullptr)
    return;
  m_window->Close();
  // Waits until the server has handled the close, so the window is gone when the destructor
  // returns.
  FlushPluginHostGUI();
}

NG::INativeView* CEditorPlaceholder::GetView()
{
  if (m_window == nullptr && EnsurePluginHostGUI())
    m_window = NG::GetNativeGUI().CreateWindow(NG::SRect{0, 0, 1, 1}, NG::kWindowBorderless);
  return m_window != nullptr ? &m_window->GetContentView() : nullptr;
}

} // namespace Korva::GUI
