/*
 * Maps keysyms, state masks, button numbers and pixel values to the toolkit's codes through fixed
 * tables and small calculations. The functions keep no state and can be called in any order; only
 * CClickCounter remembers something, the last press. The key functions lean on each other:
 * VirtualKeyOfKeysym asks TextOfKeysym whether a key of the function block types anything, and
 * TextOfKeysym asks the modifier table, through IsModifierKeysym, which keys type nothing. A
 * keysym whose text changes can therefore change its virtual key as well.
 */
#include "Platform/X11/X11Input.h"

#include <X11/X.h>
#include <X11/keysym.h>
#include <X11/XF86keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Korva::Platform::X11 {
using NativeGUI::ModifierBit;

namespace {
// The first two are virtual key codes and share their number range with the literals returned
// below. The kModifier values are bit positions for ModifierBit, not masks.
constexpr int kCharacter = 0;
constexpr int kUnknown = 38;
constexpr int kModifierAlt = 0;
constexpr int kModifierShift = 1;
constexpr int kModifierCmd = 2;
constexpr int kModifierCtrl = 3;
} // namespace

int VirtualKeyOfKeysym(unsigned long keysym)
{
  switch (keysym)
  {
  case XK_Return:
  case XK_KP_Enter:
    return 1;
  case XK_space:
  case XK_KP_Space:
    return 2;
  case XK_Tab:
  case XK_ISO_Left_Tab:
  case XK_KP_Tab:
    return 3;
  case XK_Escape:
    return 4;
  case XK_Shift_L:
  case XK_Shift_R:
    return 5;
  case XK_Alt_L:
  case XK_Alt_R:
  case XK_Meta_L:
  case XK_Meta_R:
  case XK_Menu:
  case XK_ISO_Level3_Shift:
    return 6;
  case XK_Super_L:
  case XK_Super_R:
  case XK_Hyper_L:
  case XK_Hyper_R:
    return 7;
  case XK_Control_L:
  case XK_Control_R:
    return 8;
  case XK_Up:
  case XK_KP_Up:
    return 9;
  case XK_Down:
  case XK_KP_Down:
    return 10;
  case XK_Left:
  case XK_KP_Left:
    return 11;
  case XK_Right:
  case XK_KP_Right:
    return 12;
  case XK_Prior:
  case XK_KP_Prior:
    return 13;
  case XK_Next:
  case XK_KP_Next:
    return 14;
  case XK_Insert:
  case XK_KP_Insert:
    return 15;
  case XK_Delete:
  case XK_KP_Delete:
    return 16;
  case XK_BackSpace:
    return 17;
  case XK_Home:
  case XK_End:
  case XK_Begin:
  case XK_KP_Home:
  case XK_KP_End:
  case XK_KP_Begin:
    // These keys type nothing, so without their own cases the function block test below would turn
    // them into kUnknown.
    return kCharacter;
  default:
    break;
  }
  // The F keysyms are consecutive, so the distance from F1 gives the code: F5 is 18 + 4 = 22 and
  // F20 is 18 + 19 = 37.
  if (keysym >= XK_F1 && keysym <= XK_F20)
    return 18 + static_cast<int>(keysym - XK_F1);
  // The other keys of the function block type nothing the toolkit knows.
  if ((keysym >= XK_F21 && keysym <= XK_F35) || (keysym >= 0xFF00 && keysym <= 0xFFFF && TextOfKeysym(keysym).empty()))
    return kUnknown;
  // The multimedia keys (XF86 keysyms).
  if ((keysym & 0xFFFFFF00ul) == 0x1008FF00ul)
    return kUnknown;
  // Keypad digits end here too: their keysyms lie in the function block, but TextOfKeysym gives
  // them text, so the test above lets them pass.
  return kCharacter;
}

NativeGUI::ELineKey LineKeyOfKeysym(unsigned long keysym)
{
  switch (keysym)
  {
  case XK_Home:
  case XK_KP_Home:
    return NativeGUI::ELineKey::kHome;
  case XK_End:
  case XK_KP_End:
    return NativeGUI::ELineKey::kEnd;
  default:
    return NativeGUI::ELineKey::kNone;
  }
}

bool IsModifierKeysym(unsigned long keysym)
{
  return ModifierOfKeysym(keysym) != 0;
}

uint32_t ModifierOfKeysym(unsigned long keysym)
{
  // Menu and ISO_Level3_Shift (AltGr) have the virtual key of Alt but give no bit here, so
  // IsModifierKeysym does not count them as modifiers.
  switch (keysym)
  {
  case XK_Shift_L:
  case XK_Shift_R:
    return ModifierBit(kModifierShift);
  case XK_Control_L:
  case XK_Control_R:
    return ModifierBit(kModifierCtrl);
  case XK_Alt_L:
  case XK_Alt_R:
  case XK_Meta_L:
  case XK_Meta_R:
    return ModifierBit(kModifierAlt);
  case XK_Super_L:
  case XK_Super_R:
  case XK_Hyper_L:
  case XK_Hyper_R:
    return ModifierBit(kModifierCmd);
  default:
    return 0;
  }
}

std::string TextOfKeysym(unsigned long keysym)
{
  switch (keysym)
  {
  case XK_BackSpace:
    return std::string(1, '\x7f');
  case XK_Return:
    return "\r";
  case XK_KP_Enter:
    return std::string(1, '\x03');
  case XK_Tab:
  case XK_ISO_Left_Tab:
  case XK_KP_Tab:
    return "\t";
  case XK_Escape:
    return std::string(1, '\x1b');
  case XK_Delete:
  case XK_KP_Delete:
    return "";
  default:
    break;
  }
  if (IsModifierKeysym(keysym))
    return "";
  // Keysyms name any 32-bit value: only characters that are text (no
  // control characters, no surrogates) come out.
  const uint32_t codePoint = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym));
  // A keysym without a character converts to 0, which the first comparison catches.
  if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0) || (codePoint >= 0xD800 && codePoint <= 0xDFFF) ||
      codePoint > 0x10FFFF)
    return "";
  char text[16] = {};
  const int length = xkb_keysym_to_utf8(static_cast<xkb_keysym_t>(keysym), text, sizeof(text));
  // The returned length counts the terminating null: 0 means no text, -1 a buffer too small, and 1
  // an empty string.
  if (length <= 1)
    return "";
  // Control characters other than the ones above are no text.
  if (length == 2 && (static_cast<unsigned char>(text[0]) < 0x20 || text[0] == 0x7f))
    return "";
  // The null is left out: for é the length is 3 and the string holds 2 bytes.
  return std::string(text, static_cast<size_t>(length - 1));
}

bool IsLatinKeysym(unsigned long keysym)
{
  // The keysyms of this range equal their ASCII codes. Space (0x20) is left out.
  return keysym > 0x20 && keysym < 0x7F;
}

unsigned long UsKeysymOfKeyName(const char* name, bool shifted)
{
  struct SRow
  {
    char row;
    const char* plain;
    const char* upper;
  };
  // The rows of the main block, from the digits down, as XKB names them
  // (AE01 is the key of 1, AD01 of Q, AC01 of A, AB01 of Z).
  static constexpr SRow kRows[] = {{'E', "1234567890-=", "!@#$%^&*()_+"},
                                   {'D', "qwertyuiop[]", "QWERTYUIOP{}"},
                                   {'C', "asdfghjkl;'", "ASDFGHJKL:\""},
                                   {'B', "zxcvbnm,./", "ZXCVBNM<>?"}};
  if (name == nullptr)
    return NoSymbol;
  // An XKB key name of four characters has no terminating null, so no more than four are read.
  const std::string key(name, strnlen(name, 4));
  if (key == "TLDE")
    return shifted ? XK_asciitilde : XK_grave;
  if (key == "BKSL")
    return shifted ? XK_bar : XK_backslash;
  if (key.size() != 4 || key[0] != 'A' || key[2] < '0' || key[2] > '9' || key[3] < '0' || key[3] > '9')
    return NoSymbol;
  // The two digits count from 01, so AB01 gives column 0 and AE12 gives column 11. A name ending
  // in 00 gives -1, which the loop rejects.
  const int column = (key[2] - '0') * 10 + (key[3] - '0') - 1;
  // The rows differ in length: column 10 is the apostrophe in row C but lies past the end of row
  // B, so AB11 gives NoSymbol. The plain and upper strings of a row must stay equally long, as
  // only the plain one is measured.
  for (const SRow& row : kRows)
    if (row.row == key[1] && column >= 0 && column < static_cast<int>(std::strlen(row.plain)))
      return static_cast<unsigned char>((shifted ? row.upper : row.plain)[column]);
  return NoSymbol;
}

uint32_t ModifiersOfState(unsigned int state)
{
  // X reports the state from just before the event, so the press of a modifier does not yet show
  // its own bit. Caps Lock and the remaining Mod bits are dropped.
  uint32_t modifiers = 0;
  if ((state & Mod1Mask) != 0)
    modifiers |= ModifierBit(kModifierAlt);
  if ((state & ShiftMask) != 0)
    modifiers |= ModifierBit(kModifierShift);
  if ((state & Mod4Mask) != 0)
    modifiers |= ModifierBit(kModifierCmd);
  if ((state & ControlMask) != 0)
    modifiers |= ModifierBit(kModifierCtrl);
  return modifiers;
}

uint32_t ButtonsOfState(unsigned int state)
{
  // The bits follow the indices of ButtonIndexOfXButton, so X's buttons 2 and 3 change places here
  // as well.
  uint32_t buttons = 0;
  if ((state & Button1Mask) != 0)
    buttons |= NativeGUI::ButtonBit(0);
  if ((state & Button3Mask) != 0)
    buttons |= NativeGUI::ButtonBit(1);
  if ((state & Button2Mask) != 0)
    buttons |= NativeGUI::ButtonBit(2);
  return buttons;
}

int ButtonIndexOfXButton(unsigned int button)
{
  switch (button)
  {
  case Button1:
    return 0;
  case Button3:
    return 1;
  case Button2:
    return 2;
  case 8:
    return 3;
  case 9:
    return 4;
  default:
    return -1;
  }
}

int WheelStepOfXButton(unsigned int button, bool& horizontal)
{
  // Written on every path, so the caller need not set it first.
  horizontal = button == 6 || button == 7;
  switch (button)
  {
  case Button4:
  case 6:
    return 1;
  case Button5:
  case 7:
    return -1;
  default:
    horizontal = false;
    return 0;
  }
}

namespace {
// A double held to the int range before it becomes one (a huge length or
// a tiny scale would otherwise convert out of range).
int ToInt(double value)
{
  return static_cast<int>(std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}
} // namespace

int UnitsOfPixels(int pixels, double scale)
{
  // Written as a negation so that a NaN scale is caught along with zero and negative ones; the
  // value then passes unscaled.
  if (!(scale > 0))
    return pixels;
  // The small addend keeps a quotient that rounding left just under a whole number from dropping
  // to the unit below. At scale 1.5, pixel 3 gives unit 2, and pixel -1 gives -0.67, which becomes
  // -1 and not 0.
  return ToInt(std::floor(static_cast<double>(pixels) / scale + 1e-9));
}

int PixelsOfUnits(int units, double scale)
{
  if (!(scale > 0))
    return units;
  // Rounds to the nearest pixel, halves away from zero: 3 units at scale 1.5 are 4.5 and become 5
  // pixels.
  return ToInt(std::round(static_cast<double>(units) * scale));
}

double ScaleOfSettings(const char* gdkScale, const char* xftDpi)
{
  if (gdkScale != nullptr)
  {
    char* end = nullptr;
    const long factor = std::strtol(gdkScale, &end, 10);
    // An end still at the start means no digits were read. A factor such as 0 or 9 is not clamped
    // but ignored, and the DPI decides.
    if (end != gdkScale && factor >= 1 && factor <= kMaximumScale)
      return static_cast<double>(factor);
  }
  if (xftDpi != nullptr)
  {
    char* end = nullptr;
    const double dpi = std::strtod(xftDpi, &end);
    const double scale = dpi / kDefaultDpi;
    // 144 gives 1.5 and is taken; 20 gives about 0.21 and falls through to 1.
    if (end != xftDpi && std::isfinite(scale) && scale >= kMinimumScale && scale <= kMaximumScale)
      return scale;
  }
  return 1.0;
}

int CClickCounter::Press(int button, double timeMs, int x, int y)
{
  // Time and distance are measured from the previous press, not the first: presses at 0, 300 and
  // 650 ms count 1, 2, 3. A time that runs backwards starts a new series, and so does the first
  // press after Reset, which clears only the count.
  const bool continues = m_count > 0 && button == m_button && timeMs - m_time <= kIntervalMs && timeMs >= m_time &&
                         std::abs(x - m_x) <= kDistance && std::abs(y - m_y) <= kDistance;
  m_count = continues ? m_count + 1 : 1;
  m_button = button;
  m_time = timeMs;
  m_x = x;
  m_y = y;
  return m_count;
}
} // namespace Korva::Platform::X11
