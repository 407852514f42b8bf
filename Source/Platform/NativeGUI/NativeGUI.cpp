#include "Platform/NativeGUI/INativeGUI.h"

#include "Platform/NativeGUI/Offscreen/COffscreenGUI.h"

namespace Korva::Platform::NativeGUI {
namespace {
INativeGUI* g_installed = nullptr;
} // namespace

INativeGUI& GetNativeGUI()
{
  if (g_installed != nullptr)
    return *g_installed;
  return COffscreenGUI::GetInstance();
}

void SetNativeGUI(INativeGUI* backEnd)
{
  g_installed = backEnd;
}
} // namespace Korva::Platform::NativeGUI
