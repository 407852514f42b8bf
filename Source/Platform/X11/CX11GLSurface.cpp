/*
 * Sets up and drives the child window that OpenGL renders into through GLX. Create picks a
 * framebuffer configuration, then makes a context and a window from it and hands both, with the
 * colormap, to the object, whose destructor frees them. MakeCurrent has to succeed before GL calls
 * reach this window, and SwapBuffers then shows what was drawn. A window id of 0 marks a window
 * the server already destroyed: making current, swapping and resizing then do nothing, but the
 * context and colormap are still freed.
 */
#include "Platform/X11/CX11GLSurface.h"

#include <algorithm>
#include <vector>

namespace Korva::Platform::X11 {
namespace {
// A null visual means nothing was found. Otherwise the caller owns the visual and must XFree it.
struct SChosenConfig
{
  GLXFBConfig config = nullptr;
  XVisualInfo* visual = nullptr;
  int samples = 0;
};

// The configurations of at least that many samples (0: no multisampling
// asked), the one of the default depth first: a child of another depth
// than its parent needs its own border and colormap, which it has, but the
// server copies nothing between them.
SChosenConfig ChooseConfig(Display* display, int screen, int depth, int samples)
{
  std::vector<int> attributes = {GLX_X_RENDERABLE, True,         GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                                 GLX_RENDER_TYPE,  GLX_RGBA_BIT, GLX_X_VISUAL_TYPE, GLX_TRUE_COLOR,
                                 GLX_RED_SIZE,     8,            GLX_GREEN_SIZE,    8,
                                 GLX_BLUE_SIZE,    8,            GLX_DEPTH_SIZE,    24,
                                 GLX_DOUBLEBUFFER, True};
  if (samples > 0)
    attributes.insert(attributes.end(), {GLX_SAMPLE_BUFFERS, 1, GLX_SAMPLES, samples});
  attributes.push_back(None);
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(display, screen, attributes.data(), &count);
  SChosenConfig chosen;
  for (int i = 0; i < count && chosen.visual == nullptr; ++i)
  {
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, configs[i]);
    if (visual == nullptr)
      continue;
    if (visual->depth == depth)
    {
      chosen.config = configs[i];
      chosen.visual = visual;
    }
    else
      XFree(visual);
  }
  // No configuration has the parent's depth, so the first one GLX listed is taken. If that one has
  // no visual either, the result counts as a failure.
  if (chosen.visual == nullptr && count > 0)
  {
    chosen.config = configs[0];
    chosen.visual = glXGetVisualFromFBConfig(display, configs[0]);
  }
  // GLX treats the requested count as a minimum, so the real one is read back: asking for 4 may
  // give 8.
  if (chosen.visual != nullptr)
    glXGetFBConfigAttrib(display, chosen.config, GLX_SAMPLES, &chosen.samples);
  if (configs != nullptr)
    XFree(configs);
  return chosen;
}
} // namespace

std::unique_ptr<CX11GLSurface> CX11GLSurface::Create(Display* display, int screen, int depth, Window parent,
                                                     int width, int height)
{
  int errorBase = 0;
  int eventBase = 0;
  if (!glXQueryExtension(display, &errorBase, &eventBase))
    return nullptr;
  SChosenConfig chosen;
  // A lower count is tried only when the higher one gave no visual at all, so 4 samples at another
  // depth win over 2 at the parent's depth.
  for (const int samples : {4, 2, 0})
    if (chosen.visual == nullptr)
      chosen = ChooseConfig(display, screen, depth, samples);
  if (chosen.visual == nullptr)
    return nullptr;
  GLXContext context = glXCreateNewContext(display, chosen.config, GLX_RGBA_TYPE, nullptr, True);
  if (context == nullptr)
  {
    XFree(chosen.visual);
    return nullptr;
  }
  // A window whose visual differs from its parent's needs its own colormap and border pixel, or
  // the server answers BadMatch. With no background, the server does not paint over the picture
  // before GL redraws it.
  XSetWindowAttributes attributes{};
  attributes.colormap = XCreateColormap(display, parent, chosen.visual->visual, AllocNone);
  attributes.border_pixel = 0;
  attributes.background_pixmap = None;
  attributes.bit_gravity = NorthWestGravity;
  attributes.event_mask = ExposureMask;
  // X refuses a window of zero width or height with BadValue.
  width = std::max(1, width);
  height = std::max(1, height);
  const Window window = XCreateWindow(display, parent, 0, 0, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), 0, chosen.visual->depth, InputOutput,
                                      chosen.visual->visual,
                                      CWColormap | CWBorderPixel | CWBackPixmap | CWBitGravity | CWEventMask, &attributes);
  XFree(chosen.visual);
  XMapWindow(display, window);
  return std::unique_ptr<CX11GLSurface>(
      new CX11GLSurface(display, window, attributes.colormap, context, width, height, chosen.samples));
}

CX11GLSurface::CX11GLSurface(Display* display, Window window, Colormap colormap, GLXContext context, int width,
                             int height, int samples)
    : m_display(display), m_window(window), m_colormap(colormap), m_context(context), m_width(width),
      m_height(height), m_samples(samples)
{
}

CX11GLSurface::~CX11GLSurface()
{
  // A context that is still current would outlive glXDestroyContext, so it is released first;
  // another surface's current context is left alone.
  if (glXGetCurrentContext() == m_context)
    glXMakeCurrent(m_display, None, nullptr);
  glXDestroyContext(m_display, m_context);
  if (m_window != 0)
    XDestroyWindow(m_display, m_window);
  XFreeColormap(m_display, m_colormap);
}

bool CX11GLSurface::MakeCurrent()
{
  return m_window != 0 && glXMakeCurrent(m_display, m_window, m_context);
}

void CX11GLSurface::ClearCurrent()
{
  if (glXGetCurrentContext() == m_context)
    glXMakeCurrent(m_display, None, nullptr);
}

void CX11GLSurface::SwapBuffers()
{
  if (m_window != 0)
    glXSwapBuffers(m_display, m_window);
}

void CX11GLSurface::Resize(int width, int height)
{
  width = std::max(1, width);
  height = std::max(1, height);
  // Comparing after the clamp means a repeated 0 by 0 request, stored as 1 by 1, sends nothing.
  if (m_window == 0 || (width == m_width && height == m_height))
    return;
  m_width = width;
  m_height = height;
  XResizeWindow(m_display, m_window, static_cast<unsigned>(width), static_cast<unsigned>(height));
}
} // namespace Korva::Platform::X11
