#include "Platform/X11/CX11Cursor.h"

#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>

namespace Korva::Platform::X11 {
namespace {
struct SKind
{
  const char* themeName;
  unsigned int fontShape;
};
// By toolkit kind: normal, hand, cross, wait, up, size, size_h, size_v,
// size_up_left, size_up_right, no, working, Ibeam, open_hand.
constexpr SKind kKinds[] = {
    {"left_ptr", XC_left_ptr},           {"hand2", XC_hand2},
    {"crosshair", XC_crosshair},         {"watch", XC_watch},
    {"sb_up_arrow", XC_sb_up_arrow},     {"fleur", XC_fleur},
    {"sb_h_double_arrow", XC_sb_h_double_arrow}, {"sb_v_double_arrow", XC_sb_v_double_arrow},
    {"top_left_corner", XC_top_left_corner}, {"top_right_corner", XC_top_right_corner},
    {"circle", XC_circle},               {"left_ptr_watch", XC_watch},
    {"xterm", XC_xterm},                 {"hand1", XC_hand1},
};
constexpr int kKindCount = static_cast<int>(sizeof(kKinds) / sizeof(kKinds[0]));
} // namespace

const char* CX11Cursor::ThemeNameOfKind(int kind)
{
  return kKinds[kind >= 0 && kind < kKindCount ? kind : 0].themeName;
}

CX11Cursor* CX11Cursor::Load(Display* display, const char* name, int kind)
{
  if (name == nullptr || *name == '\0')
    return nullptr;
  Cursor cursor = XcursorLibraryLoadCursor(display, name);
  // Without a cursor theme the core cursor font still has the kinds.
  if (cursor == 0 && kind >= 0)
    cursor = XCreateFontCursor(display, kKinds[kind < kKindCount ? kind : 0].fontShape);
  if (cursor == 0)
    return nullptr;
  return new CX11Cursor(display, cursor, kind);
}

void CX11Cursor::Release()
{
  if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete this;
}

CX11Cursor::~CX11Cursor()
{
  XFreeCursor(m_display, m_cursor);
}
} // namespace Korva::Platform::X11
