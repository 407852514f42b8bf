#pragma once

#include <X11/Xlib.h>
#include <cairo.h>

// Holders of the X11 and cairo handles the back end makes, each released
// once by its own call.
namespace Korva::Platform::X11 {
template <typename T, void (*Release)(T*)>
class THandle
{
public:
  explicit THandle(T* handle = nullptr) : m_handle(handle) {}
  ~THandle() { Reset(); }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  THandle(THandle&& other) noexcept : m_handle(other.m_handle) { other.m_handle = nullptr; }

  void Reset(T* handle = nullptr)
  {
    if (m_handle != nullptr)
      Release(m_handle);
    m_handle = handle;
  }
  T* Get() const { return m_handle; }
  explicit operator bool() const { return m_handle != nullptr; }

private:
  T* m_handle;
};

inline void FreeXData(unsigned char* data)
{
  XFree(data);
}

using CXData = THandle<unsigned char, FreeXData>;
using CCairoSurface = THandle<cairo_surface_t, cairo_surface_destroy>;
using CCairoContext = THandle<cairo_t, cairo_destroy>;
} // namespace Korva::Platform::X11
