#pragma once

// What an X window of a test's server shows, read back once: its pixels as
// 0xRRGGBB, and the picture saved as a PNG for a person to look at.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <cstdint>
#include <string>

namespace Korva::Testing {

class CX11WindowPicture
{
public:
  CX11WindowPicture(Display* display, Window window)
  {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0)
      return;
    m_width = attributes.width;
    m_height = attributes.height;
    m_image = XGetImage(display, window, 0, 0, static_cast<unsigned>(m_width), static_cast<unsigned>(m_height),
                        AllPlanes, ZPixmap);
  }
  CX11WindowPicture(const CX11WindowPicture&) = delete;
  CX11WindowPicture& operator=(const CX11WindowPicture&) = delete;
  ~CX11WindowPicture()
  {
    if (m_image != nullptr)
      XDestroyImage(m_image);
  }

  bool IsValid() const { return m_image != nullptr; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  // 0 outside the picture or when nothing could be read.
  unsigned long GetPixel(int x, int y) const
  {
    if (m_image == nullptr || x < 0 || y < 0 || x >= m_width || y >= m_height)
      return 0;
    return XGetPixel(m_image, x, y) & 0xFFFFFFu;
  }
  void SavePNG(const std::string& path) const
  {
    if (m_image == nullptr)
      return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_width, m_height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < m_height; ++row)
      for (int column = 0; column < m_width; ++column)
        reinterpret_cast<uint32_t*>(data + row * stride)[column] = 0xFF000000u | GetPixel(column, row);
    cairo_surface_mark_dirty(surface);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
  }

private:
  XImage* m_image = nullptr;
  int m_width = 0;
  int m_height = 0;
};
} // namespace Korva::Testing
