/*
 * Tests CTextDrawer, which shows the text of an observed value, together with the layout functions
 * it relies on. Changing the value or a setting can resize the drawer and fires its size and
 * redraw events, which small listeners record. Expected sizes come from MeasureText and
 * MeasureTextSize with the same font, so no glyph widths are written into the tests. Drawing is
 * checked either against the layout functions drawing directly or by looking at the alpha of the
 * pixels.
 */
#include "Korva/Graphics/Text/CTextDrawer.h"

#include "Common/Korva/Graphics/CairoReference.h"
#include "Korva/Core/Values/TValue.h"
#include "Korva/Graphics/Text/CFont.h"
#include "Korva/Graphics/Text/CFontManager.h"
#include "Korva/Graphics/Text/CSharedFont.h"
#include "Korva/Graphics/Text/TextLayout.h"
#include "Korva/Graphics/Text/TextMeasuring.h"
#include "Korva/Graphics/Text/TextWrapping.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <vector>

namespace Korva::Graphics {
namespace {
using Testing::CCairoReference;

struct CCounter : Core::ICommand
{
  int count = 0;
  void Execute() override { ++count; }
};

// Copies each area it is given, so the areas can be compared after the event is over.
struct CRedrawRecorder : Core::TIArgCommand<const Core::C2DRectangle&>
{
  std::vector<Core::C2DRectangle> areas;
  void Execute(const Core::C2DRectangle& area) override { areas.push_back(area); }
};

// Holds the text value and a font description. The value belongs to the fixture and so outlives
// the drawers that the tests create on the stack.
class CTextDrawerTest : public ::testing::Test
{
protected:
  CTextDrawerTest()
  {
    m_text.SetValue("Gain");
    m_description.SetFaceName("Liberation Sans");
    m_description.SetSize(14, 1);
  }

  Core::TValue<const char*> m_text;
  CFontDescription m_description;
};

TEST_F(CTextDrawerTest, AutoSizeFollowsTheTextWithItsMargin)
{
  CTextDrawer drawer(m_text, true);
  drawer.SetFont(CFont(m_description));
  CCounter sizeChanges;
  drawer.GetSizeChangedEvent().AddListener(sizeChanges);
  const CFont font(m_description);
  EXPECT_EQ(drawer.GetSize(), MeasureTextSize("Gain", &font, nullptr, 1.0));
  m_text.SetValue("Output Gain");
  EXPECT_EQ(drawer.GetSize(), MeasureTextSize("Output Gain", &font, nullptr, 1.0));
  // The listener was added after the font was set, so the new text is the one change of size it
  // has seen.
  EXPECT_EQ(sizeChanges.count, 1);

  CTextFormat turned;
  turned.angle = 90;
  drawer.SetTextFormat(turned);
  const Core::C2DSize flat = MeasureTextSize("Output Gain", &font, nullptr, 1.0);
  // A quarter turn swaps width and height.
  EXPECT_EQ(drawer.GetSize(), Core::C2DSize(flat.height, flat.width));

  // Width is now fixed and height still follows the text, so the 7 given to SetSize has to survive
  // the next change of text.
  drawer.SetAutoSize(false, true);
  drawer.SetSize(Core::C2DSize(7, 7));
  m_text.SetValue("Mix");
  EXPECT_EQ(drawer.GetSize().width, 7);
  // The counter is declared after the drawer and destroyed before it, so it is taken off the event
  // while it still exists.
  drawer.GetSizeChangedEvent().RemoveListener(&sizeChanges);
}

TEST_F(CTextDrawerTest, SettingsRedrawOnlyWhenTheyChange)
{
  CTextDrawer drawer(m_text, false);
  drawer.SetSize(Core::C2DSize(30, 10));
  CRedrawRecorder redraws;
  drawer.GetRedrawEvent().AddListener(redraws);
  // These three repeat the values a new drawer starts with, so no redraw may follow.
  drawer.SetTextColor(Core::CColor());
  drawer.SetTransparent(false);
  drawer.SetFitMode(0);
  EXPECT_TRUE(redraws.areas.empty());
  drawer.SetTextColor(Core::CColor(1, 2, 3));
  drawer.SetBackgroundColor(Core::CColor(1, 2, 3));
  drawer.SetFitMode(2);
  m_text.SetValue("Mix");
  // Four real changes give four redraws of the full 30 by 10 area. Auto size is off, so the new
  // text does not alter that area.
  EXPECT_EQ(redraws.areas, std::vector<Core::C2DRectangle>(4, Core::C2DRectangle(0, 0, 30, 10)));
  drawer.GetRedrawEvent().RemoveListener(&redraws);
}

TEST_F(CTextDrawerTest, OpacityAppliesOnlyWithoutBackground)
{
  CTextDrawer drawer(m_text, false);
  drawer.SetSize(Core::C2DSize(40, 20));
  drawer.SetFont(CFont(m_description));
  // The result tells whether the opacity takes effect; with a background it is refused.
  EXPECT_FALSE(drawer.SetOpacity(0.5));
  CCairoReference opaque(40, 20);
  opaque.Draw([&](IDrawSurface& s) { drawer.Draw(s); }, [](cairo_t*) {});
  // The background is painted at full opacity.
  EXPECT_EQ(CCairoReference::Pixel(opaque.GetOurs(), 0, 0), 0xFF000000u);

  drawer.SetTransparent(true);
  drawer.SetTextColor(Core::CColor(255, 255, 255));
  EXPECT_TRUE(drawer.SetOpacity(0.5));
  CCairoReference translucent(40, 20);
  translucent.Draw([&](IDrawSurface& s) { drawer.Draw(s); }, [](cairo_t*) {});
  // Half of 255 is 127.5, so the most opaque glyph pixel should come out within 126 to 128, which
  // leaves room for rounding. The shift by 24 takes the alpha out of the ARGB value.
  unsigned strongestAlpha = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x)
      strongestAlpha = std::max(strongestAlpha, CCairoReference::Pixel(translucent.GetOurs(), x, y) >> 24);
  EXPECT_GE(strongestAlpha, 126u);
  EXPECT_LE(strongestAlpha, 128u);
  // The corner holds no glyph and stays fully transparent, so no background was painted.
  EXPECT_EQ(CCairoReference::Pixel(translucent.GetOurs(), 0, 0), 0u);
}

TEST_F(CTextDrawerTest, DrawsTheFittedTextAsTheLayoutFunctionDoes)
{
  m_text.SetValue("frequency");
  CTextDrawer drawer(m_text, false);
  drawer.SetSize(Core::C2DSize(60, 20));
  drawer.SetTransparent(true);
  drawer.SetFitMode(2);
  // Applied before the text is fitted: the reference fits the upper-case word, whose letters are
  // wider and leave room for fewer of them.
  drawer.SetTextTransform(CTextDrawer::kTransformUpperCase);
  drawer.SetFont(CFont(m_description));
  CCairoReference images(60, 20);
  EXPECT_TRUE(images.Matches([&](IDrawSurface& s) { drawer.Draw(s); },
                           [&](cairo_t* c) {
                             CairoDrawSurface s(c);
                             CFont font(m_description);
                             s.SetFont(&font);
                             // No text colour was set on the drawer, so its initial one has to be
                             // black.
                             s.GetSource().SetRGB(0, 0, 0);
                             const Core::CCharString fitted = FitTextToWidth(s, "FREQUENCY", 60, EFitMode::kEllipsis);
                             EXPECT_STREQ(fitted.GetString(), "FREQ...");
                             DrawTextInRect(s, fitted.GetString(), Core::C2DRectangle(0, 0, 60, 20), CTextFormat(),
                                            nullptr);
                           }));
  EXPECT_TRUE(CCairoReference::HasInk(images.GetOurs()));
}

TEST_F(CTextDrawerTest, WrapsAtSpacesAndInsideWordsTooWideForALine)
{
  const CFont font(m_description);
  // Limits are measured with the font under test, so the cases hold whatever its metrics are.
  const auto width = [&](const char* text) { return MeasureText(text, &font, nullptr, 1.0).sizeX; };
  // A line exactly as wide as the limit still fits, while one unit less moves the last word down.
  // Spaces at a break are dropped and a newline always breaks. At width 0 a line still takes one
  // whole character, never half of a two-byte one. An empty text gives one empty line.
  struct Case
  {
    const char* text;
    double width;
    std::vector<std::string> lines;
  } cases[] = {
      {"low mid high", width("low mid"), {"low mid", "high"}},
      {"low mid high", width("low mid") - 1, {"low", "mid", "high"}},
      {"low mid high", width("low mid high"), {"low mid high"}},
      {"one\ntwo three", 1000, {"one", "two three"}},
      {"\xC3\xA9\xC3\xA9", 0, {"\xC3\xA9", "\xC3\xA9"}},
      {"", 10, {""}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WrapText(c.text, &font, nullptr, 1.0, c.width), c.lines) << c.text << " in " << c.width;
  // A word wider than the line: cut into pieces that fit, the first as long
  // as it can be.
  const std::vector<std::string> pieces = WrapText("frequency", &font, nullptr, 1.0, width("freq"));
  ASSERT_GE(pieces.size(), 2u);
  EXPECT_EQ(pieces.front(), "freq");
  std::string joined;
  for (const std::string& piece : pieces)
  {
    EXPECT_LE(width(piece.c_str()), width("freq")) << piece;
    joined += piece;
  }
  // Joining the pieces gives the word back, so cutting neither loses characters nor adds hyphens.
  EXPECT_EQ(joined, "frequency");
}

TEST_F(CTextDrawerTest, WithWordBreakTheTextTakesTheHeightOfItsLinesAndDrawsThem)
{
  m_text.SetValue("low mid high");
  const CFont font(m_description);
  const Geometry::Rectangle<double> line = MeasureText("low mid high", &font, nullptr, 1.0);
  // Wide enough for "low mid" but not for "high" as well, which makes two lines. The added 4
  // outweighs the fraction lost in the cast.
  const int narrow = static_cast<int>(MeasureText("low mid", &font, nullptr, 1.0).sizeX) + 4;
  CTextDrawer drawer(m_text, false);
  drawer.SetFont(font);
  drawer.SetTransparent(true);
  CTextFormat format;
  format.flags = CTextFormat::kSingleLine | CTextFormat::kWordBreak;
  // Aligned to the top so that the first line begins at the upper edge, where the ink checks below
  // look for it.
  format.verticalAlignment = CTextFormat::kAlignTopOrLeft;
  drawer.SetTextFormat(format);
  drawer.SetSize(Core::C2DSize(narrow, 10));
  drawer.SetAutoSize(false, true);
  EXPECT_EQ(drawer.GetSize().height, static_cast<int>(std::round(2 * line.sizeY + 3)));
  EXPECT_EQ(drawer.GetSize().width, narrow);
  m_text.SetValue("low");
  EXPECT_EQ(drawer.GetSize().height, static_cast<int>(std::round(line.sizeY + 3))) << "a new text wraps again";
  m_text.SetValue("low mid high");

  // Ink in both line boxes; rotated text keeps one line.
  const Core::C2DSize size = drawer.GetSize();
  CCairoReference images(size.width, size.height);
  // Looks for a pixel that is not fully transparent in rows top to bottom - 1. The surface is
  // flushed before its memory is read, and the stride is in bytes, so the row address is computed
  // before the cast to pixels.
  const auto inkIn = [&](int top, int bottom) {
    cairo_surface_t* ours = images.GetOurs();
    cairo_surface_flush(ours);
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < size.width; ++x)
        if (reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(ours) +
                                              y * cairo_image_surface_get_stride(ours))[x] >> 24 != 0)
          return true;
    return false;
  };
  images.Draw([&](IDrawSurface& s) { drawer.Draw(s); }, [](cairo_t*) {});
  const int half = static_cast<int>(line.sizeY);
  EXPECT_TRUE(inkIn(0, half));
  // Starts one row below the cut, so a row shared by both line boxes cannot count for the second
  // line.
  EXPECT_TRUE(inkIn(half + 1, size.height));
  format.angle = 90;
  drawer.SetTextFormat(format);
  const Core::C2DSize flat = MeasureTextSize("low mid high", &font, nullptr, 1.0);
  // The turned text is as tall as the unwrapped line is wide, although the word break flag is
  // still set.
  EXPECT_EQ(drawer.GetSize().height, flat.width);
}

TEST_F(CTextDrawerTest, StartsWithTheDefaultFont)
{
  CTextDrawer drawer(m_text, false);
  EXPECT_TRUE(AreFontsEqual(drawer.GetFont().GetDescription(), CFontManager::GetDefaultFontDescription()));
}
} // namespace
} // namespace Korva::Graphics
