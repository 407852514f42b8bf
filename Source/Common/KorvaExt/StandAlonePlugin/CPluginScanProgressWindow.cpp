#include "KorvaExt/StandAlonePlugin/CPluginScanProgressWindow.h"

#include "Korva/Audio/PluginHost/Scanning/ScanEntryPoint.h"
#include "Platform/NativeGUI/INativeGUI.h"
#include "Platform/NativeGUI/Offscreen/COffscreenGUI.h"
#include "Platform/X11/CX11GUI.h"

#include <string>

namespace KorvaExt::StandAlonePlugin {
namespace NG = Korva::Platform::NativeGUI;

CPluginScanProgressWindow::SInstalledDisplay::SInstalledDisplay(std::unique_ptr<Korva::Platform::X11::CX11GUI> display)
    : gui(std::move(display))
{
  if (gui != nullptr)
    NG::SetNativeGUI(gui.get());
}

CPluginScanProgressWindow::SInstalledDisplay::~SInstalledDisplay()
{
  if (gui != nullptr)
    NG::SetNativeGUI(nullptr);
}

CPluginScanProgressWindow::CPluginScanProgressWindow(std::unique_ptr<Korva::Platform::X11::CX11GUI> display)
    : m_display(std::move(display))
{
}

CPluginScanProgressWindow::~CPluginScanProgressWindow()
{
  m_window.SetCancelCommand(nullptr, false);
  if (m_ownsCancel)
    delete m_cancel;
}

// The window only borrows the command, so that the scan's end can take it
// away without deleting what the caller gave.
void CPluginScanProgressWindow::SetCancelCommand(Korva::Core::ICommand* command, bool owned)
{
  m_window.SetCancelCommand(command, false);
  if (m_ownsCancel && m_cancel != command)
    delete m_cancel;
  m_cancel = command;
  m_ownsCancel = owned;
}

// The parent is the launcher's window, another program's: the window is
// made its own, then told to belong to it, so that the desktop keeps it (and
// its Cancel button) above the launcher's window.
bool CPluginScanProgressWindow::Create(void* parent)
{
  if (!m_window.Create(static_cast<NG::INativeWindow*>(nullptr)))
    return false;
  NG::INativeWindow* window = m_window.GetNativeWindow();
  if (parent == nullptr || window == nullptr)
    return true;
  if (NG::INativeView* owner = NG::GetNativeGUI().AdoptForeignView(reinterpret_cast<uintptr_t>(parent)))
  {
    window->SetForeignOwner(*owner);
    // The window keeps the owner's top-level window, not the view.
    owner->Destroy();
  }
  return true;
}

void CPluginScanProgressWindow::Close()
{
  Korva::System::IThreadInvoker& invoker = m_window.GetThreadInvoker();
  if (invoker.IsCurrentThread())
    CloseAfterTheScan();
  else
    (void)invoker.InvokeAsync(&m_closeAfterTheScan, false);
}

void CPluginScanProgressWindow::CloseAfterTheScan()
{
  m_window.SetCancelCommand(nullptr, false);
  m_window.Close();
}

std::unique_ptr<Korva::Audio::PluginHost::IPluginScanProgressDialog> CreatePluginScanProgressWindowOnDisplay()
{
  // A back end installed already (a test's X server) is the one to show on.
  if (dynamic_cast<NG::COffscreenGUI*>(&NG::GetNativeGUI()) == nullptr)
    return std::make_unique<CPluginScanProgressWindow>();
  std::string error;
  std::unique_ptr<Korva::Platform::X11::CX11GUI> display(Korva::Platform::X11::CX11GUI::Open(nullptr, error));
  if (display == nullptr)
    return nullptr;
  // A display lost in the middle of a plug-in file is no fault of that
  // plug-in: the child ends, and the launcher starts it again.
  display->EndProcessOnConnectionLoss(&Korva::Audio::PluginHost::NoteScanChildEndingWithoutFault);
  return std::make_unique<CPluginScanProgressWindow>(std::move(display));
}

} // namespace KorvaExt::StandAlonePlugin
