/*
 * Hands out the process's one native GUI back end: the installed one, or the off-screen instance
 * while none is set or null was installed last.
 */
#include "Platform/NativeGUI/INativeGUI.h"

#include "Platform/NativeGUI/Offscreen/COffscreenGUI.h"
#include "Platform/NativeGUI/GUIThread.h"

namespace Korva::Platform::NativeGUI {
namespace {
INativeGUI* g_installed = nullptr;
} // namespace

INativeGUI& GetNativeGUI()
{
  KORVA_ASSERT_GUI_THREAD("GetNativeGUI");
  if (g_installed != nullptr)
    return *g_installed;
  return COffscreenGUI::GetInstance();
}

void SetNativeGUI(INativeGUI* backEnd)
{
  g_installed = backEnd;
}
} // namespace Korva::Platform::NativeGUI
