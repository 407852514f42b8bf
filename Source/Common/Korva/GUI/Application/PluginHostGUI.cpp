#include "Korva/GUI/Application/PluginHostGUI.h"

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
// GUI thread only: the connection the scopes opened and how many hold it.
struct SPluginHostDisplay
{
  Platform::X11::CX11GUI* gui = nullptr;
  int holders = 0;
};

SPluginHostDisplay& Display()
{
  static SPluginHostDisplay display;
  return display;
}
} // namespace

CPluginHostGUIScope::CPluginHostGUIScope()
{
  (void)NG::IsGUIThread();
  SPluginHostDisplay& display = Display();
  if (display.gui == nullptr && dynamic_cast<NG::COffscreenGUI*>(&NG::GetNativeGUI()) == nullptr)
  {
    // The program's own back end (the standalone's, a test's).
    m_hasDisplay = true;
    return;
  }
  if (display.gui == nullptr)
  {
    std::string error;
    display.gui = Platform::X11::CX11GUI::Open(nullptr, error);
    if (display.gui == nullptr)
    {
      std::fprintf(stderr, "The plug-in's editor has no display: %s\n", error.c_str());
      return;
    }
    NG::SetNativeGUI(display.gui);
  }
  ++display.holders;
  m_hasDisplay = true;
}

CPluginHostGUIScope::~CPluginHostGUIScope()
{
  SPluginHostDisplay& display = Display();
  if (!m_hasDisplay || display.gui == nullptr || display.holders == 0)
    return;
  if (--display.holders > 0)
    return;
  // Work the views posted on their way out runs before the display goes.
  (void)NG::CRunLoop::GetMain().DispatchPending();
  NG::SetNativeGUI(nullptr);
  delete display.gui;
  display.gui = nullptr;
}

void DispatchPluginHostGUI()
{
  (void)NG::CRunLoop::GetMain().DispatchPending();
}

std::vector<int> GetPluginHostGUIFileDescriptors()
{
  return NG::CRunLoop::GetMain().GetFileDescriptors();
}

} // namespace Korva::GUI
