#pragma once

#include "Korva/GUI/Native/CWidget.h"
#include "Platform/NativeGUI/INativeGLSurface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Korva::GUI::OpenGL {

// A widget that draws with OpenGL (the fixed-function pipeline) at the
// view's backing resolution. Where the back end gives its view an on-screen
// surface (a GLX window on X11), redraws go there and are swapped in;
// elsewhere (the off-screen back end, a server without an OpenGL visual)
// they go to an off-screen context of its own (OSMesa, software) whose
// pixels the view shows like any other drawing. Render always draws
// off-screen, for tests that read the pixels. Each context gets InitGL
// whenever its pixel size changes (the context current), PaintGL for every
// redraw. GUI thread only; every OpenGL call is made with a context current.
class COpenGLWidgetBase : public CWidget
{
public:
  COpenGLWidgetBase();
  ~COpenGLWidgetBase() override;

  // Makes the view's context current at the view's size in pixels (the
  // on-screen surface's, else the off-screen one's); false without one.
  bool MakeCurrent();
  // Clears what MakeCurrent or Render made current.
  void ClearCurrent();
  // Whether redraws go to the platform's on-screen surface.
  bool IsOnScreen() const { return m_surface != nullptr; }
  // Samples per pixel of the on-screen surface; 0 off-screen or without
  // multisampling.
  int GetSamples() const { return m_surface != nullptr ? m_surface->GetSamples() : 0; }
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
  void OnNativeViewDetached() override;

private:
  enum class ECurrent
  {
    kNone,
    kSurface,
    kOffscreen,
  };
  bool MakeCurrentAt(int width, int height);
  bool MakeSurfaceCurrent();
  bool EnsureContext();
  void ReadInfo();
  void DrawOffscreen(cairo_t* context);

  // The view's, while the view lives.
  Platform::NativeGUI::INativeGLSurface* m_surface = nullptr;
  int m_surfaceWidth = 0;
  int m_surfaceHeight = 0;
  ECurrent m_current = ECurrent::kNone;
  void* m_context = nullptr;
  std::vector<uint8_t> m_buffer;
  int m_width = 0;
  int m_height = 0;
  std::string m_vendor;
  std::string m_version;
  std::string m_renderer;
};

} // namespace Korva::GUI::OpenGL
