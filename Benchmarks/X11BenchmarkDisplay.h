// What the X11 benchmarks share: an Xvfb of their own, our back end on it
// and, for those that read pixels back, a second client connection (the
// "user") that syncs with the server before each pump, so what a benchmark
// reads is what the server has drawn.
#pragma once

#include "Korva/GUI/Native/CWidget.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Platform/NativeGUI/GUIThread.h"
#include "Platform/NativeGUI/INativeGUI.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "Platform/X11/CX11GUI.h"
#include "Support/CXvfb.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <string>

namespace Korva::Benchmarks {

// Made on the thread that becomes the GUI thread; one per program.
class CX11BenchmarkDisplay
{
public:
  // A pixel no 24-bit window holds: what `Pixel` answers when it cannot read.
  static constexpr unsigned long kNoPixel = 0xFFFFFFFFu;

  explicit CX11BenchmarkDisplay(const char* screen = "1280x1024x24", bool withUser = true) : m_server(screen)
  {
    (void)Platform::NativeGUI::IsGUIThread();
    if (!m_server.IsRunning())
      return;
    std::string error;
    m_gui.reset(Platform::X11::CX11GUI::Open(m_server.GetDisplay().c_str(), error));
    if (m_gui == nullptr)
      return;
    Platform::NativeGUI::SetNativeGUI(m_gui.get());
    if (withUser)
      m_user = XOpenDisplay(m_server.GetDisplay().c_str());
    m_ready = !withUser || m_user != nullptr;
  }
  CX11BenchmarkDisplay(const CX11BenchmarkDisplay&) = delete;
  CX11BenchmarkDisplay& operator=(const CX11BenchmarkDisplay&) = delete;

  bool IsReady() const { return m_ready; }
  const std::string& GetName() const { return m_server.GetDisplay(); }
  Platform::X11::CX11GUI& GUI() { return *m_gui; }
  Display* User() const { return m_user; }

  void Pump()
  {
    if (m_user != nullptr)
      XSync(m_user, False);
    m_gui->Sync();
    Platform::NativeGUI::CRunLoop::GetMain().DispatchPending();
  }
  // Reads one pixel of a window through the user's connection.
  unsigned long Pixel(Window window, int x, int y) const
  {
    XImage* image = XGetImage(m_user, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
      return kNoPixel;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFFu;
    XDestroyImage(image);
    return pixel;
  }

private:
  Testing::CXvfb m_server;
  std::unique_ptr<Platform::X11::CX11GUI> m_gui;
  Display* m_user = nullptr;
  bool m_ready = false;
};

// A top-level window with a title bar and a close box.
class CTitledWindow : public GUI::CWindow
{
protected:
  bool CreateNative(Platform::NativeGUI::INativeWindow* parent) override
  {
    return CreateNativeWindow(parent, Platform::NativeGUI::kWindowTitleBar | Platform::NativeGUI::kWindowCloseBox);
  }
};

// A widget with a native view of its own, to host other views in.
class CNativeViewWidget : public GUI::CWidget
{
protected:
  bool CreateNative(GUI::IWidget& parent) override { return CreateNativeView(parent); }
};

} // namespace Korva::Benchmarks
