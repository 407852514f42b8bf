#pragma once

#include "Platform/NativeGUI/INativeGLSurface.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <memory>

namespace Korva::Platform::X11 {

// An OpenGL surface as a GLX child window that covers its view's window at
// (0, 0): its own visual and colormap (the GLX visual may differ from the
// views'), a direct context where the server allows one (Mesa's llvmpipe or
// softpipe under Xvfb). The window selects exposures only, so the pointer and
// the keys pass on to the view's window. GUI thread only.
class CX11GLSurface final : public NativeGUI::INativeGLSurface
{
public:
  // A surface inside parent of that size in pixels; null when the server
  // has no GLX, no visual of the attributes or no context for it. Tries 4
  // samples a pixel, then 2, then none; depth 24 bits, double buffered.
  static std::unique_ptr<CX11GLSurface> Create(Display* display, int screen, int depth, Window parent, int width,
                                               int height);
  ~CX11GLSurface() override;
  CX11GLSurface(const CX11GLSurface&) = delete;
  CX11GLSurface& operator=(const CX11GLSurface&) = delete;

  bool MakeCurrent() override;
  void ClearCurrent() override;
  void SwapBuffers() override;
  int GetPixelWidth() const override { return m_width; }
  int GetPixelHeight() const override { return m_height; }
  int GetSamples() const override { return m_samples; }

  Window GetXWindow() const { return m_window; }
  void Resize(int width, int height);
  // The server destroyed the window with a foreign ancestor: the id is gone
  // and is not destroyed again.
  void ForgetWindow() { m_window = 0; }

private:
  CX11GLSurface(Display* display, Window window, Colormap colormap, GLXContext context, int width, int height,
                int samples);

  Display* m_display;
  Window m_window;
  Colormap m_colormap;
  GLXContext m_context;
  int m_width;
  int m_height;
  int m_samples;
};
} // namespace Korva::Platform::X11
