/*
 * Paints one 820 by 400 bitmap with text, shapes and gradients, saves it as a PNG in the test
 * binary directory and leaves judging the picture to a person. The automatic checks cover the
 * surface's error state, the saving and whether pngcheck accepts the file. The three row functions
 * draw in turn on one shared surface, with text at the top, shapes from y 140 and gradients from y
 * 280. Colours, line settings and the path carry over from one step to the next, so each step sets
 * what it depends on, and clips and masks are confined by CScopedDrawState.
 */
#include "Korva/Graphics/Bitmaps/BitmapContextFunctions.h"
#include "Korva/Graphics/Text/CFont.h"
#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Graphics/Surfaces/CScopedDrawState.h"
#include "Korva/Graphics/Surfaces/CairoBridges.h"
#include "Korva/Graphics/Drawing/DrawingFunctions.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Korva/Graphics/Surfaces/IDrawPattern.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"
#include "Korva/Graphics/Text/TextLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace Korva::Graphics {
namespace {
CFontDescription Face(const char* name, int size, int weight = 400, bool italic = false)
{
  CFontDescription description;
  description.SetFaceName(name);
  description.SetSize(size, 1);
  description.SetWeight(weight);
  description.SetItalic(italic);
  description.SetQuality(IFontDescription::kQualityAntiAlias);
  return description;
}

// Changes the surface's font and source without restoring them, so whatever is drawn afterwards
// has to set its own.
void Label(IDrawSurface& s, const char* text, int x, int y, int width, const CTextFormat& format = CTextFormat())
{
  CFont font(Face("Arial", 11));
  s.GetFont().SetFont(&font);
  s.GetSource().SetRGB(0.2, 0.2, 0.25);
  DrawTextInRect(s, text, Core::C2DRectangle(x, y, width, 16), format, nullptr);
}

// The five lines start at y 10 and step by 26, so the last box runs from 114 to 138 and ends just
// above the shapes row at 140.
void DrawTextRow(IDrawSurface& s)
{
  // The escapes are UTF-8 bytes. The accented e appears once as a single code point (C3 A9) and
  // once as a plain e followed by a combining accent (CC 81), so the two lines can be compared by
  // eye. A hex escape swallows the hex digits that follow it, so a letter from a to f directly
  // after one would need the literal to be split.
  const struct
  {
    const char* face;
    int weight;
    bool italic;
    const char* text;
  } lines[] = {
      {"Arial", 400, false, "Arial 16: Output Gain -12.5 dB"},
      {"Arial", 700, false, "Arial bold: Low Cut Frequency"},
      {"Times New Roman", 400, true, "Times italic: Caf\xC3\xA9 d\xC3\xA9j\xC3\xA0 vu (precomposed)"},
      {"Courier New", 400, false, "Courier: Cafe\xCC\x81 de\xCC\x81ja\xCC\x80 vu (combining)"},
      {"Arial", 400, false, "\xCE\x93\xCE\xB5\xCE\xB9\xCE\xAC \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 Lautst\xC3\xA4rke"},
  };
  int y = 10;
  for (const auto& line : lines)
  {
    CFont font(Face(line.face, 16, line.weight, line.italic));
    s.GetFont().SetFont(&font);
    s.GetSource().SetRGB(0.05, 0.05, 0.1);
    CTextFormat left;
    left.horizontalAlignment = CTextFormat::kAlignTopOrLeft;
    DrawTextInRect(s, line.text, Core::C2DRectangle(10, y, 400, 24), left, nullptr);
    y += 26;
  }
  // Fitting: the same label in a 70-unit box by each mode.
  const char* modes[] = {"none", "truncate", "ellipsis", "abbreviate"};
  // The index is cast straight to EFitMode, so the names above must stay in the order of that
  // enum's values 0 to 3.
  for (int mode = 0; mode < 4; ++mode)
  {
    const int x = 430, boxY = 10 + mode * 30;
    SetSourceColor(s, Core::CColor(220, 220, 230), 1);
    FillRectangle(s, Core::C2DRectangle(x, boxY, 70, 22));
    CFont font(Face("Arial", 13));
    s.GetFont().SetFont(&font);
    s.GetSource().SetRGB(0.1, 0.1, 0.1);
    // FitTextToWidth is given no font, so the 13-unit face has to be set on the surface before the
    // call.
    const Core::CCharString fitted = FitTextToWidth(s, "Master Volume", 70, static_cast<EFitMode>(mode));
    {
      // Keeps text that is still too wide inside its box. The scope must end before Label, which
      // writes at x + 75, outside the 70-unit clip.
      const CScopedDrawState clipped(s);
      ClipToRectangle(s, Core::C2DRectangle(x, boxY, 70, 22));
      DrawTextInRect(s, fitted.GetString(), Core::C2DRectangle(x, boxY, 70, 22), CTextFormat(), nullptr);
    }
    Label(s, modes[mode], x + 75, boxY + 3, 80);
  }
  // Rotated labels.
  const double angles[] = {90, 45, 270, 30};
  for (int index = 0; index < 4; ++index)
  {
    const int x = 560 + index * 60;
    SetSourceColor(s, Core::CColor(200, 60, 60), 1);
    s.GetSettings().SetLineWidth(1);
    // The red frame is the same rectangle that is passed to DrawTextInRect, so it shows how each
    // angle places the text within its bounds.
    StrokeRectangle(s, Core::C2DRectangle(x, 10, 50, 110));
    CTextFormat format;
    format.angle = angles[index];
    CFont font(Face("Arial", 13));
    s.GetFont().SetFont(&font);
    s.GetSource().SetRGB(0, 0, 0);
    DrawTextInRect(s, "Rotated", Core::C2DRectangle(x, 10, 50, 110), format, nullptr);
  }
}

void DrawShapesRow(IDrawSurface& s, int top)
{
  // Filled and stroked path.
  IDrawPath& path = s.GetPath();
  path.Clear();
  path.MoveTo(20, top + 10);
  path.LineTo(110, top + 30);
  path.CurveTo(90, top + 90, 50, top + 110, 15, top + 80);
  path.Close();
  s.GetSource().SetRGB(0.2, 0.5, 0.9);
  // StrokePath below outlines this same path without rebuilding it, so the fill has to leave the
  // path in place. That is also why the path is cleared before the arc.
  s.FillPath();
  s.GetSource().SetRGB(0.05, 0.1, 0.3);
  s.GetSettings().SetLineWidth(3);
  s.GetSettings().SetLineJoin(1);
  s.StrokePath();
  // Arcs and dashes.
  path.Clear();
  // The angles read as degrees: 0 to 270 is three quarters of a circle.
  path.Arc(190, top + 60, 45, 0, 270);
  const double dashes[] = {8, 4};
  s.GetSettings().SetDash(dashes, 2, 0);
  s.GetSettings().SetLineWidth(5);
  s.GetSource().SetRGB(0.1, 0.6, 0.2);
  s.StrokePath();
  // Back to solid lines; otherwise the frames and lines below would be dashed 8 on, 4 off as well.
  s.GetSettings().SetDash(nullptr, 0, 0);
  // Pixel-aligned frames and lines.
  s.GetSettings().SetLineWidth(1);
  for (int index = 0; index < 5; ++index)
  {
    SetSourceColor(s, Core::CColor(uint8_t(50 * index), 0, uint8_t(255 - 50 * index)), 1);
    // Each frame moves in by 6 and shrinks by 12, which keeps them concentric: the last one starts
    // 24 units in and is 52 wide.
    StrokeRectangle(s, Core::C2DRectangle(260 + index * 6, top + 10 + index * 6, 100 - index * 12, 100 - index * 12));
  }
  for (int index = 0; index < 10; ++index)
  {
    SetSourceColor(s, Core::CColor(0, 0, 0), 1);
    DrawLine(s, Core::C2DPoint(380, top + 10 + index * 10), Core::C2DPoint(470, top + 10 + index * 10));
  }
  // A clip with a hole.
  {
    // Paint has no shape of its own and covers the whole clip, here a band 25 units wide around
    // the hole. The scope then drops the clip, which would otherwise cut away the blend samples
    // and their label.
    const CScopedDrawState clipped(s);
    ClipToRectangle(s, Core::C2DRectangle(490, top + 10, 100, 100));
    ExcludeClipRectangle(s, Core::C2DRectangle(515, top + 35, 50, 50));
    SetSourceColor(s, Core::CColor(240, 160, 0), 1);
    s.Paint();
  }
  // Blend modes over a grey square.
  const int modes[] = {kDrawOpOver, kDrawOpXor, kDrawOpMultiply, kDrawOpDifference};
  for (int index = 0; index < 4; ++index)
  {
    const int x = 610 + index * 50;
    // Blending happens inside a group, so the operator meets the grey square and empty pixels
    // instead of the sheet's background. The finished group is then painted onto the sheet.
    s.PushGroup();
    SetSourceColor(s, Core::CColor(128, 128, 128), 1);
    FillRectangle(s, Core::C2DRectangle(x, top + 10, 40, 40));
    s.GetSettings().SetBlendMode(modes[index]);
    s.GetSource().SetRGBA(0.9, 0.2, 0.2, 0.8);
    s.GetPath().Clear();
    // The disc reaches from x + 12 to x + 48 while the square ends at x + 40, so each mode shows
    // both over grey and over nothing.
    s.GetPath().Arc(x + 30, top + 40, 18, 0, 360);
    s.FillPath();
    std::unique_ptr<IDrawPattern> group(s.PopGroup());
    group->SelectAsSource();
    s.Paint();
  }
  Label(s, "over  xor  multiply  difference", 610, top + 75, 200);
}

void DrawGradientsRow(IDrawSurface& s, int top)
{
  // The axis spans the filled rectangle, so the yellow stop at 0.5 falls at x 130.
  std::unique_ptr<IGradientDrawPattern> linear(s.GetPatterns().NewLinearGradient(10, 0, 250, 0));
  linear->AddColorStopRGB(0, 1, 0, 0);
  linear->AddColorStopRGB(0.5, 1, 1, 0);
  linear->AddColorStopRGB(1, 0, 0, 1);
  linear->SelectAsSource();
  FillRectangle(s, Core::C2DRectangle(10, top, 240, 100));
  // The small inner circle is offset by 10 units from the large one, which moves the highlight up
  // and to the left.
  std::unique_ptr<IGradientDrawPattern> radial(s.GetPatterns().NewRadialGradient(320, top + 40, 5, 330, top + 50, 50));
  radial->AddColorStopRGB(0, 1, 1, 1);
  radial->AddColorStopRGBA(1, 0, 0.3, 0.6, 0.9);
  radial->SelectAsSource();
  FillRectangle(s, Core::C2DRectangle(270, top, 120, 100));
  std::unique_ptr<IGradientDrawPattern> reflected(s.GetPatterns().NewLinearGradient(410, 0, 430, 0));
  reflected->AddColorStopRGB(0, 0.1, 0.1, 0.1);
  reflected->AddColorStopRGB(1, 0.9, 0.9, 0.9);
  // The axis is 20 units long and the rectangle 120 wide, so reflecting gives six ramps that
  // alternate between dark to light and light to dark.
  reflected->SetExtend(kExtendReflect);
  reflected->SelectAsSource();
  FillRectangle(s, Core::C2DRectangle(410, top, 120, 100));
  // A bitmap painted through a radial mask, and scaled up without smoothing.
  CDIBBitmap checker(Core::C2DSize(8, 8), 32);
  {
    // The drawing surface is destroyed at the end of this block, before the bitmap is used as a
    // source.
    std::unique_ptr<IDrawSurface> inner(checker.CreateDrawSurface());
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
      {
        SetSourceColor(*inner, (x + y) % 2 ? Core::CColor(30, 30, 30) : Core::CColor(250, 250, 250), 1);
        FillRectangle(*inner, Core::C2DRectangle(x, y, 1, 1));
      }
  }
  // Each bitmap pixel becomes 12.5 units wide; nearest filtering keeps the squares' edges hard.
  DrawBitmapScaled(s, checker, Core::C2DRectangle(0, 0, 8, 8), Core::C2DRectangle(550, top, 100, 100), kFilterNearest,
                   1);
  const CScopedDrawState masked(s);
  // Repeating the 8 by 8 tile from the origin is what makes it reach the mask's centre at x 720.
  s.GetSource().SetBitmap(checker, 0, 0, kExtendRepeat, kFilterNearest);
  std::unique_ptr<IGradientDrawPattern> fade(s.GetPatterns().NewRadialGradient(720, top + 50, 0, 720, top + 50, 50));
  // A mask uses alpha alone, so the black has no effect: the checker is full at the centre and
  // fades to nothing at radius 50.
  fade->AddColorStopRGBA(0, 0, 0, 0, 1);
  fade->AddColorStopRGBA(1, 0, 0, 0, 0);
  fade->SelectAsMask();
  s.GetTransform().Translate(0, 0);
  s.PaintWithMask();
}

TEST(ContactSheet, RendersTextShapesAndGradientsForPeopleToLookAt)
{
  CDIBBitmap sheet(Core::C2DSize(820, 400), 32);
  {
    std::unique_ptr<IDrawSurface> surface(sheet.CreateDrawSurface());
    // Stops the test here, since the calls below dereference the surface.
    ASSERT_NE(surface, nullptr);
    SetSourceColor(*surface, Core::CColor(250, 250, 247), 1);
    surface->Paint();
    DrawTextRow(*surface);
    DrawShapesRow(*surface, 140);
    DrawGradientsRow(*surface, 280);
    EXPECT_FALSE(surface->HasError());
  }
  const std::string path = std::string(KORVA_TEST_BINARY_DIR) + "/GraphicsContactSheet.png";
  ASSERT_TRUE(SaveBitmapAsPNG(sheet, path.c_str()));
  // Needs pngcheck on the PATH. If it is missing the shell returns a non-zero status and the test
  // fails, just as it does for a rejected file.
  EXPECT_EQ(std::system(("pngcheck -q '" + path + "' > /dev/null").c_str()), 0);
}
} // namespace
} // namespace Korva::Graphics
