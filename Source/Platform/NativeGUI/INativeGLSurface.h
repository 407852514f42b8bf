#pragma once

namespace Korva::Platform::NativeGUI {

// An on-screen OpenGL drawable over a native view: it covers the view, follows
// its size in device pixels and has a context of its own (double buffered,
// with a depth buffer, multisampled where the platform offers it). The view
// makes it (INativeView::CreateGLSurface), owns it and destroys it with
// itself; input still goes to the view. GUI thread only; the OpenGL calls
// between MakeCurrent and ClearCurrent draw into it.
class INativeGLSurface
{
public:
  // False when the context cannot be made current on the drawable.
  virtual bool MakeCurrent() = 0;
  virtual void ClearCurrent() = 0;
  // Shows the frame drawn since the last swap (the context current).
  virtual void SwapBuffers() = 0;
  // The drawable's size in device pixels.
  virtual int GetPixelWidth() const = 0;
  virtual int GetPixelHeight() const = 0;
  // Samples per pixel of the drawable, 0 without multisampling.
  virtual int GetSamples() const = 0;

protected:
  virtual ~INativeGLSurface() = default;
};
} // namespace Korva::Platform::NativeGUI
