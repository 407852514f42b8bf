#pragma once

#include "Platform/NativeGUI/NativeGUITypes.h"

#include <cstdint>
#include <string>

// The translation of X11 input into the native interface's terms, as plain
// functions of the values Xlib hands over (no connection needed), so that
// the tables can be checked without a display.
namespace Korva::Platform::X11 {
// The toolkit's virtual key (Korva::GUI::Keys::EVirtualKey) of an X keysym:
// Return and keypad Enter 1, space 2, Tab 3, Escape 4, Shift 5, Alt (and
// Meta, and the Menu key) 6, Super 7 (the toolkit's Cmd), Control 8, the
// arrows 9-12, Page Up/Down 13/14, Insert 15, Delete 16, BackSpace 17,
// F1-F20 18-37; other function keys that type nothing (Print, Pause,
// Scroll Lock, F21 and up...) 38; Home, End and every key that types 0.
int VirtualKeyOfKeysym(unsigned long keysym);
// Home and End (the keypad's too) as the line keys they are; kNone for any
// other keysym.
NativeGUI::ELineKey LineKeyOfKeysym(unsigned long keysym);
// Whether the keysym is one of the modifier keys (Shift, Control, Alt,
// Meta, Super, Hyper, their locks excluded).
bool IsModifierKeysym(unsigned long keysym);
// The modifier bit (NativeGUI::ModifierBit) a modifier keysym stands for; 0
// for any other.
uint32_t ModifierOfKeysym(unsigned long keysym);
// The text a key types, as the toolkit expects it: the keysym's UTF-8
// text, with BackSpace as 127, Return as 13, keypad Enter as 3, Tab 9,
// Escape 27; keys that type nothing (arrows, Delete, function keys, the
// modifiers) give "".
std::string TextOfKeysym(unsigned long keysym);
// Whether the keysym types a printable ASCII character (the Latin letters,
// digits and punctuation that shortcuts are named by).
bool IsLatinKeysym(unsigned long keysym);
// The keysym the US layout has on the key of that XKB name ("AB01" is the
// key of Z), plain or shifted, for the keys of letters, digits and
// punctuation; NoSymbol (0) for any other name. A layout without Latin
// letters (Russian alone) still names shortcuts by the keys' positions.
unsigned long UsKeysymOfKeyName(const char* name, bool shifted);
// The toolkit's modifier mask of an X state mask: Mod1 Alt, Shift, Mod4
// (Super) Cmd, Control Ctrl.
uint32_t ModifiersOfState(unsigned int state);
// The toolkit's button mask of an X state mask: Button1 left, Button3
// right, Button2 middle.
uint32_t ButtonsOfState(unsigned int state);
// The toolkit button index of an X button (1 left 0, 3 right 1, 2 middle
// 2, 8 and 9 as 3 and 4); -1 for the wheel buttons 4-7 and others.
int ButtonIndexOfXButton(unsigned int button);
// The wheel step of an X wheel button (4 up +1, 5 down -1, 6 left +1, 7
// right -1); 0 for any other button. Horizontal steps come with Shift held,
// as a horizontal turn does on every platform where only Shift tells it.
int WheelStepOfXButton(unsigned int button, bool& horizontal);

// A position of device pixels in units: floor, so that the pixels above and
// left of a view (a drag beyond its edges) stay apart from its first row and
// column at any scale.
int UnitsOfPixels(int pixels, double scale);
// A length or position of units in device pixels.
int PixelsOfUnits(int units, double scale);

// The screen scale the desktop asks for: GDK_SCALE, a whole factor, wins;
// else the Xft.dpi resource over 96. Values that are no number, not finite
// or outside 0.5 to 8 are passed over (a desktop's typo must not make
// windows of no or of billions of pixels); without any the scale is 1.
constexpr double kDefaultDpi = 96.0;
constexpr double kMinimumScale = 0.5;
constexpr double kMaximumScale = 8.0;
double ScaleOfSettings(const char* gdkScale, const char* xftDpi);

// Counts the clicks of one pointer: a press of the same button within the
// interval and within the distance (in pixels, per axis) of the previous
// press continues the series; any other press starts a new one.
class CClickCounter
{
public:
  static constexpr double kIntervalMs = 400;
  static constexpr int kDistance = 4;

  int Press(int button, double timeMs, int x, int y);
  void Reset() { m_count = 0; }

private:
  int m_button = -1;
  double m_time = 0;
  int m_x = 0;
  int m_y = 0;
  int m_count = 0;
};
} // namespace Korva::Platform::X11
