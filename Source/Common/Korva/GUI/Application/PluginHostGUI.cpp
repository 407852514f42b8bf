#include "Korva/GUI/Application/PluginHostGUI.h"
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

bool EnsurePluginHostGUI()
{
  (void)NG::IsGUIThread();
  if (dynamic_cast<NG::COffscreenGUI*>(&NG::GetNativeGUI()) == nullptr)
    return true;
  std::string error;
  // Never deleted (see the header): the process's end closes it.
  Platform::X11::CX11GUI* gui = Platform::X11::CX11GUI::Open(nullptr, error);
  if (gui == nullptr)
  {
    Korva::System::AddThreadLogMessage(Korva::Core::IMessageLog::kError, ("The plug-in's editor has no display: " + error).c_str());
    return false;
  }
  NG::SetNativeGUI(gui);
  return true;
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
