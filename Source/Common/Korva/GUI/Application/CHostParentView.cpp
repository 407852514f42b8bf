/*
 * Wraps a host's window handle in a view and lets go of it once, whichever side ends first.
 */
#include "Korva/GUI/Application/CHostParentView.h"

#include "Korva/GUI/Application/PluginHostGUI.h"
#include "Platform/NativeGUI/INativeGUI.h"

namespace Korva::GUI {

bool CHostParentView::Adopt(uintptr_t handle)
{
  Release();
  if (handle == 0 || !EnsurePluginHostGUI())
    return false;
  m_view = Platform::NativeGUI::GetNativeGUI().AdoptForeignView(handle);
  if (m_view != nullptr)
    m_view->SetClient(this);
  return m_view != nullptr;
}

void CHostParentView::Release()
{
  Platform::NativeGUI::INativeView* view = m_view;
  // Cleared before Destroy, so nothing reached from there finds the view through GetView.
  m_view = nullptr;
  if (view == nullptr)
    return;
  view->SetClient(nullptr);
  view->Destroy();
}

} // namespace Korva::GUI
