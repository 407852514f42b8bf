#pragma once

#include "Korva/GUI/Native/CWidget.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Korva::GUI::OpenGL {

// A widget that draws with OpenGL (the fixed-function pipeline) into an
// off-screen context of its own (OSMesa, software) at the view's backing
// resolution, then shows the pixels in its view like any other drawing:
// the same on every back end and readable by tests. InitGL runs whenever
// the pixel size changes (the context current), PaintGL for every redraw.
// GUI thread only; every OpenGL call is made with the context current.
class COpenGLWidgetBase : public CWidget
{
public:
  COpenGLWidgetBase();
  ~COpenGLWidgetBase() override;

  // Makes the context current over a buffer of the view's size in pixels;
  // false without a context.
  bool MakeCurrent();
  void ClearCurrent();
  const char* GetVendor() const { return m_vendor.c_str(); }
  const char* GetVersion() const { return m_version.c_str(); }
  const char* GetRenderer() const { return m_renderer.c_str(); }
  // The view drawn at that size in pixels: rows top down, 4 bytes (red,
  // green, blue, alpha) a pixel. False without a context.
  bool Render(int width, int height, std::vector<uint8_t>& rgba);
  // The view's size in backing pixels.
  int GetPixelWidth() const;
  int GetPixelHeight() const;

  virtual void InitGL(int width, int height) = 0;
  virtual void PaintGL() = 0;

protected:
  bool CreateNative(IWidget& parent) override;
  void DrawNative(cairo_t* context, const Platform::NativeGUI::SRect& dirty) override;

private:
  bool MakeCurrentAt(int width, int height);
  bool EnsureContext();

  void* m_context = nullptr;
  std::vector<uint8_t> m_buffer;
  int m_width = 0;
  int m_height = 0;
  std::string m_vendor;
  std::string m_version;
  std::string m_renderer;
};

} // namespace Korva::GUI::OpenGL
