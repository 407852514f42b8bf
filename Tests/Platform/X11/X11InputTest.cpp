/*
 * Checks the translations between X11's input values and the toolkit's: keysyms, key names, state
 * masks, buttons, pixels and desktop settings. The tests pass plain values and open no display, so
 * a failure points at a mapping and not at a server or layout. The larger mappings are tables
 * whose loops stream the failing input into the message. Only the click counter is kept from one
 * call to the next, so there the order of the calls is part of the test.
 */
#include "Platform/X11/X11Input.h"

#include <X11/X.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <limits>

namespace {
namespace X = Korva::Platform::X11;
using Korva::Platform::NativeGUI::ModifierBit;

TEST(X11Input, KeysymsBecomeTheToolkitsVirtualKeysAndTexts)
{
  struct SCase
  {
    unsigned long keysym;
    // 0 means no virtual key. Letters get it too and are known by their text alone.
    int key;
    // UTF-8, empty for a key that types nothing. Return and the keypad's Enter share key 1, so
    // only this tells them apart.
    std::string text;
  };
  // Function keys number on from 18: F20 is 18 + 19 = 37. F21 falls on 38, which Print gets as
  // well.
  const SCase cases[] = {
      {XK_Return, 1, "\r"},        {XK_KP_Enter, 1, "\x03"},   {XK_space, 2, " "},
      {XK_Tab, 3, "\t"},           {XK_Escape, 4, "\x1b"},     {XK_Shift_L, 5, ""},
      {XK_Alt_R, 6, ""},           {XK_Super_L, 7, ""},        {XK_Control_R, 8, ""},
      {XK_Up, 9, ""},              {XK_Right, 12, ""},         {XK_Prior, 13, ""},
      {XK_Insert, 15, ""},         {XK_Delete, 16, ""},        {XK_BackSpace, 17, "\x7f"},
      {XK_F1, 18, ""},             {XK_F20, 37, ""},           {XK_F21, 38, ""},
      {XK_Print, 38, ""},          {XK_Home, 0, ""},           {XK_a, 0, "a"},
      {XK_eacute, 0, "\xC3\xA9"},  {XK_EuroSign, 0, "\xE2\x82\xAC"}, {0x1008FF11, 38, ""},
      {0x0100D800, 0, ""},
  };
  for (const SCase& c : cases)
  {
    EXPECT_EQ(X::VirtualKeyOfKeysym(c.keysym), c.key) << std::hex << c.keysym;
    EXPECT_EQ(X::TextOfKeysym(c.keysym), c.text) << std::hex << c.keysym;
  }
}

// Home and End type nothing and have no virtual key; they are told apart
// as line keys, the keypad's too.
TEST(X11Input, HomeAndEndAreLineKeys)
{
  using Korva::Platform::NativeGUI::ELineKey;
  const struct
  {
    unsigned long keysym;
    ELineKey line;
  } cases[] = {
      {XK_Home, ELineKey::kHome}, {XK_KP_Home, ELineKey::kHome}, {XK_End, ELineKey::kEnd},
      {XK_KP_End, ELineKey::kEnd}, {XK_Begin, ELineKey::kNone},  {XK_Left, ELineKey::kNone},
      {XK_h, ELineKey::kNone},
  };
  for (const auto& c : cases)
    EXPECT_EQ(X::LineKeyOfKeysym(c.keysym), c.line) << std::hex << c.keysym;
}

// Keys named by their place, as a layout without Latin letters leaves
// shortcuts nothing else to go by: the US layout's letter there.
TEST(X11Input, KeyNamesGiveTheUSLayoutsLatinKeysyms)
{
  // Two letters name the row and two digits the place in it, counted from 1: AB01 is z, AB10 the
  // slash. A place past the row's end (AB11), place 0, a name cut short and a null name must all
  // give NoSymbol.
  const struct
  {
    const char* name;
    bool shifted;
    unsigned long keysym;
  } cases[] = {
      {"AB01", false, XK_z},     {"AB01", true, XK_Z},      {"AD01", false, XK_q},   {"AD12", true, XK_braceright},
      {"AC01", false, XK_a},     {"AC11", true, XK_quotedbl}, {"AE01", false, XK_1}, {"AE12", false, XK_equal},
      {"AB10", false, XK_slash}, {"TLDE", true, XK_asciitilde}, {"BKSL", false, XK_backslash},
      {"AB11", false, NoSymbol}, {"AE00", false, NoSymbol}, {"AF01", false, NoSymbol}, {"RTRN", false, NoSymbol},
      {"AB0", false, NoSymbol},  {"", false, NoSymbol},     {nullptr, false, NoSymbol},
  };
  // A null name is replaced in the message, as streaming a null char pointer is undefined.
  for (const auto& c : cases)
    EXPECT_EQ(X::UsKeysymOfKeyName(c.name, c.shifted), c.keysym) << (c.name != nullptr ? c.name : "null") << c.shifted;
  // Latin is meant narrowly here: eacute is a Latin-1 keysym and still does not count.
  EXPECT_TRUE(X::IsLatinKeysym(XK_z));
  EXPECT_TRUE(X::IsLatinKeysym(XK_asciitilde));
  EXPECT_FALSE(X::IsLatinKeysym(XK_Cyrillic_ya));
  EXPECT_FALSE(X::IsLatinKeysym(XK_eacute));
  EXPECT_FALSE(X::IsLatinKeysym(NoSymbol));
}

TEST(X11Input, StatesAndButtonsMapToTheToolkitsIndexes)
{
  EXPECT_EQ(X::ModifiersOfState(ShiftMask | Mod4Mask), ModifierBit(1) | ModifierBit(2));
  EXPECT_EQ(X::ModifiersOfState(Mod1Mask | ControlMask), ModifierBit(0) | ModifierBit(3));
  // X's button 2 has index 2 here, so buttons 1 and 3 fill the two lowest bits.
  EXPECT_EQ(X::ButtonsOfState(Button1Mask | Button3Mask), 0b011u);
  EXPECT_EQ(X::ButtonIndexOfXButton(2), 2);
  bool horizontal = false;
  // X reports wheel turns as button presses. The result is the signed step, and the axis comes
  // back through the reference.
  EXPECT_EQ(X::WheelStepOfXButton(4, horizontal), 1);
  EXPECT_FALSE(horizontal);
  EXPECT_EQ(X::WheelStepOfXButton(7, horizontal), -1);
  EXPECT_TRUE(horizontal);
  // A wheel button has no button index, so -1 keeps it apart from real clicks.
  EXPECT_EQ(X::ButtonIndexOfXButton(5), -1);
}

// Positions above or left of a view (a drag past its edge) stay apart from
// its first row at fractional scales; truncation would merge -1 and 0.
TEST(X11Input, PixelsBecomeUnitsWithoutMergingRowsAtTheEdge)
{
  // Rounds down, not towards zero: -1 / 1.5 is -0.67 and gives -1, while 1 / 1.5 is 0.67 and gives
  // 0.
  EXPECT_EQ(X::UnitsOfPixels(-1, 1.5), -1);
  EXPECT_EQ(X::UnitsOfPixels(0, 1.5), 0);
  EXPECT_EQ(X::UnitsOfPixels(1, 1.5), 0);
  EXPECT_EQ(X::UnitsOfPixels(2, 1.5), 1);
  EXPECT_EQ(X::UnitsOfPixels(-3, 2.0), -2);
  EXPECT_EQ(X::UnitsOfPixels(299, 1.0), 299);
  EXPECT_EQ(X::PixelsOfUnits(10, 1.5), 15);
  // Far beyond the screen the lengths stop at the int range.
  EXPECT_EQ(X::PixelsOfUnits(2000000000, 8.0), std::numeric_limits<int>::max());
  // -2000000000 / 0.5 is below the int range, and converting such a double to int is undefined, so
  // the limit has to come first.
  EXPECT_EQ(X::UnitsOfPixels(-2000000000, 0.5), std::numeric_limits<int>::min());
}

// GDK_SCALE first, then Xft.dpi; what no desktop means is passed over.
TEST(X11Input, TheScaleOfTheDesktopsSettingsStaysWithinBounds)
{
  struct SCase
  {
    const char* gdkScale;
    const char* xftDpi;
    double scale;
  };
  // The dpi counts against 96: 144 / 96 = 1.5. A GDK_SCALE of 0 is passed over, so 192 dpi decides
  // and gives 2. A dpi of 72 still counts, 20 does not, and with nothing usable the scale is 1.
  const SCase cases[] = {
      {nullptr, nullptr, 1.0}, {"2", "144", 2.0},       {nullptr, "144", 1.5},     {nullptr, "72", 0.75},
      {"0", "192", 2.0},       {"-3", nullptr, 1.0},    {"99999999999", "96", 1.0}, {"x", "120", 1.25},
      {nullptr, "inf", 1.0},   {nullptr, "nan", 1.0},   {nullptr, "1e300", 1.0},   {nullptr, "-96", 1.0},
      {nullptr, "20", 1.0},    {nullptr, "abc", 1.0},   {"8", nullptr, 8.0},       {"9", nullptr, 1.0},
  };
  for (const SCase& c : cases)
    EXPECT_DOUBLE_EQ(X::ScaleOfSettings(c.gdkScale, c.xftDpi), c.scale)
        << (c.gdkScale != nullptr ? c.gdkScale : "-") << " " << (c.xftDpi != nullptr ? c.xftDpi : "-");
}

TEST(X11Input, ClicksCountByTimeDistanceAndButton)
{
  X::CClickCounter counter;
  EXPECT_EQ(counter.Press(0, 1000, 10, 10), 1);
  EXPECT_EQ(counter.Press(0, 1200, 12, 9), 2);
  // 500 after the first press but 300 after the second: the gap is measured from the press before,
  // as a gap of 500 ends the series below.
  EXPECT_EQ(counter.Press(0, 1500, 12, 9), 3);
  // Too late, too far, another button: a new series each.
  EXPECT_EQ(counter.Press(0, 2000, 12, 9), 1);
  EXPECT_EQ(counter.Press(0, 2100, 30, 9), 1);
  EXPECT_EQ(counter.Press(1, 2200, 30, 9), 1);
}
} // namespace
