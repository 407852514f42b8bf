#include "Korva/GUI/Application/PluginHostGUI.h"
#include "Korva/GUI/Application/CPluginHostGUIHold.h"
#include "Korva/GUI/Resources/CResourcesManager.h"
#include "Korva/System/Threads/CThread.h"

#include "Platform/NativeGUI/GUIThread.h"
#include "Platform/NativeGUI/INativeGUI.h"
#include "Platform/NativeGUI/Offscreen/COffscreenGUI.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "Platform/X11/CX11GUI.h"

#include <cstdio>
#include <string>

namespace Korva::GUI {

namespace NG = Platform::NativeGUI;

namespace {
// The back end EnsurePluginHostGUI opened and installed, null while there
// is none (or the program's own is installed). GUI thread.
Platform::X11::CX11GUI* g_opened = nullptr;
} // namespace

bool EnsurePluginHostGUI()
{
  (void)NG::IsGUIThread();
  if (dynamic_cast<NG::COffscreenGUI*>(&NG::GetNativeGUI()) == nullptr)
    return true;
  std::string error;
  // Closed when the last plug-in instance goes (see the header).
  Platform::X11::CX11GUI* gui = Platform::X11::CX11GUI::Open(nullptr, error);
  if (gui == nullptr)
  {
    Korva::System::AddThreadLogMessage(Korva::Core::IMessageLog::kError, ("The plug-in's editor has no display: " + error).c_str());
    return false;
  }
  NG::SetNativeGUI(gui);
  g_opened = gui;
  return true;
}

void CloseUnheldPluginHostGUI()
{
  if (!NG::IsClaimedGUIThread() || g_opened == nullptr || CPluginHostGUIHold::GetCount() > 0)
    return;
  // Cursors are freed on their connection; the skins gone, the cache holds
  // the last references.
  GetResourcesManager().Purge(false);
  if (&NG::GetNativeGUI() == g_opened)
    NG::SetNativeGUI(nullptr);
  delete g_opened;
  g_opened = nullptr;
}

void DispatchPluginHostGUI()
{
  (void)NG::CRunLoop::GetMain().DispatchPending();
}

void FlushPluginHostGUI()
{
  if (auto* gui = dynamic_cast<Platform::X11::CX11GUI*>(&NG::GetNativeGUI()))
    gui->Sync();
}

std::vector<int> GetPluginHostGUIFileDescriptors()
{
  return NG::CRunLoop::GetMain().GetFileDescriptors();
}

} // namespace Korva::GUI
