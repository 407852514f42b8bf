#pragma once

#include "Platform/NativeGUI/INativeCursor.h"

#include <X11/Xlib.h>

#include <atomic>

namespace Korva::Platform::X11 {
// A counted X cursor: the theme's cursor of a toolkit kind or of a name
// (Xcursor), freed with its last reference. Retain and Release may come
// from any thread; the last Release frees the cursor on the connection, so
// it must come while the connection is open.
class CX11Cursor final : public NativeGUI::INativeCursor
{
public:
  // Null when the theme has no cursor of that name.
  static CX11Cursor* Load(Display* display, const char* name, int kind);
  static const char* ThemeNameOfKind(int kind);

  void Retain() override { m_references.fetch_add(1, std::memory_order_relaxed); }
  void Release() override;
  int GetKind() const override { return m_kind; }
  Cursor GetXCursor() const { return m_cursor; }

private:
  CX11Cursor(Display* display, Cursor cursor, int kind) : m_display(display), m_cursor(cursor), m_kind(kind) {}
  ~CX11Cursor() override;

  Display* m_display;
  Cursor m_cursor;
  int m_kind;
  std::atomic<int> m_references{1};
};
} // namespace Korva::Platform::X11
