/*
 * Runs AngelScript snippets against the Kv::Graphics add-on and judges them by pixels, returned
 * strings and log text, once for each script call form. The fixture requires the add-on before a
 * case starts, so the snippets can name its types at once. One case draws the same picture through
 * a script and through plain cairo and compares the images. The cases about the current context
 * put a draw surface over a bitmap, make it current for a C++ scope, and read the bitmap's bytes
 * after that scope has ended. The others cover sizes and refused input, object lifetimes, the file
 * permission and repeated registration.
 */
#include "Common/Korva/AngelScriptEngine/ScriptTestSupport.h"

#include "Common/Korva/Graphics/ImageComparison.h"
#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Graphics/Surfaces/CurrentDrawSurface.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"
#include "Support/TestFolder.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>

namespace Korva::AngelScriptEngine {
namespace {
using Graphics::Testing::CImageTolerance;
using Graphics::Testing::ImageOf;
using Graphics::Testing::ImagesMatch;
using Testing::CScriptFixture;
using Testing::EscapedForScript;

// GoogleTest builds a new fixture for every case and call form, so script globals and saved files
// do not carry over from one to the next.
class GraphicsScriptTest : public ::testing::TestWithParam<EScriptCallForm>
{
protected:
  // Files are granted: the tests save and load images.
  GraphicsScriptTest() : script(GetParam(), CScriptPermissions{false, true})
  {
    // GoogleTest's fatal assertions cannot be used in a constructor, so a failed registration is
    // recorded here and the test body still runs.
    EXPECT_TRUE(script.engine.RequireAddOn("Kv::Graphics")) << script.Messages();
  }

  // A plain substring search: callers pass a fragment and need not know the position or severity
  // text around it.
  bool LogHolds(const std::string& text) const { return script.Messages().find(text) != std::string::npos; }

  CScriptFixture script;
  Korva::Testing::CTestFolder folder;
};

// The same drawing as the script below, with plain cairo calls.
void DrawReference(cairo_t* cr)
{
  cairo_set_source_rgb(cr, 1, 1, 0.5);
  cairo_paint(cr);
  cairo_rectangle(cr, 4, 6, 30, 12);
  cairo_set_source_rgba(cr, 0, 0, 1, 0.5);
  // The fill keeps the path and the next call drops it, step for step like FillPath and path.Clear
  // in the script.
  cairo_fill_preserve(cr);
  cairo_new_path(cr);
  cairo_set_line_width(cr, 3);
  cairo_move_to(cr, 2, 28);
  cairo_curve_to(cr, 10, 2, 30, 2, 38, 28);
  cairo_set_source_rgb(cr, 0, 0.5, 0);
  cairo_stroke_preserve(cr);
  cairo_new_path(cr);
  // The script gives this arc in degrees, 0 to 90, while cairo takes radians, hence pi / 2. With
  // the line to the centre it makes a quarter pie from x = 30 to x = 36.
  cairo_arc(cr, 30, 20, 6, 0, std::numbers::pi / 2);
  cairo_line_to(cr, 30, 20);
  cairo_close_path(cr);
  // The gradient runs from x = 24 to x = 36, but the pie starts at x = 30, which is offset (30 -
  // 24) / 12 = 0.5. Only the second half of the gradient is therefore visible.
  cairo_pattern_t* gradient = cairo_pattern_create_linear(24, 0, 36, 0);
  cairo_pattern_add_color_stop_rgb(gradient, 0, 1, 0, 0);
  cairo_pattern_add_color_stop_rgba(gradient, 1, 0, 0, 1, 0.75);
  cairo_set_source(cr, gradient);
  cairo_fill_preserve(cr);
  // The context holds its own reference to the source pattern, so dropping this one leaves the
  // source usable.
  cairo_pattern_destroy(gradient);
  cairo_new_path(cr);
  cairo_save(cr);
  // Translating before rotating turns the rectangle about (20, 15). A point (x, y) lands on (20 -
  // y, 15 + x), so the 4 by 8 rectangle covers x 14 to 22 and y 13 to 17. Swapping the two calls
  // would move it elsewhere.
  cairo_translate(cr, 20, 15);
  cairo_rotate(cr, std::numbers::pi / 2);
  cairo_rectangle(cr, -2, -2, 4, 8);
  // White with the difference operator inverts what lies below, since each channel becomes 1 - c
  // on the opaque background. The restore afterwards takes back the operator, the source and the
  // transform together.
  cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  cairo_restore(cr);
}

// Not complete by itself: it needs a variable bmp in scope, which the case declares in front of
// it. Each step has its counterpart in DrawReference, so a change to one side has to be made on
// the other as well.
const char* const kDrawingScript = R"(
  Kv::Graphics::Context@ ctx = bmp.BuildContext();
  ctx.source.SetRGB(1, 1, 0.5);
  ctx.Paint();
  ctx.path.Rectangle(4, 6, 30, 12);
  ctx.source.SetRGBA(0, 0, 1, 0.5);
  ctx.FillPath();
  ctx.path.Clear();
  ctx.settings.lineWidth = 3;
  ctx.path.MoveTo(2, 28);
  ctx.path.CurveTo(10, 2, 30, 2, 38, 28);
  ctx.source.SetRGB(0, 0.5, 0);
  ctx.StrokePath();
  ctx.path.Clear();
  ctx.path.Arc(30, 20, 6, 0, 90);
  ctx.path.LineTo(30, 20);
  ctx.path.Close();
  Kv::Graphics::GradientDrawPattern@ gradient = ctx.patterns.NewLinearGradient(24, 0, 36, 0);
  gradient.AddColorStopRGB(0, 1, 0, 0);
  gradient.AddColorStopRGBA(1, 0, 0, 1, 0.75);
  gradient.SelectAsSource();
  ctx.FillPath();
  ctx.path.Clear();
  ctx.SaveState();
  ctx.transform.Translate(20, 15);
  ctx.transform.Rotate(90);
  ctx.path.Rectangle(-2, -2, 4, 8);
  ctx.settings.blendMode = Kv::Graphics::kDrawOpDifference;
  ctx.source.SetRGB(1, 1, 1);
  ctx.FillPath();
  ctx.RestoreState();
)";

TEST_P(GraphicsScriptTest, BitmapDrawingSavedAsPNGEqualsTheSameCairoDrawing)
{
  const std::string path = folder.Join("drawing.jpg"); // PNG data whatever the extension
  // A false result from SaveImageFile is turned into a script exception, so that Run fails and the
  // case stops before it reads the file.
  ASSERT_TRUE(script.Run("Kv::Graphics::Bitmap@ bmp = Kv::Graphics::CreateBitmap(40, 30);" +
                         std::string(kDrawingScript) + "if (!Kv::Graphics::SaveImageFile(bmp, \"" +
                         EscapedForScript(path) + "\")) throw(\"save\");"))
      << script.Messages();

  std::ifstream file(path, std::ios::binary);
  char signature[8] = {};
  file.read(signature, 8);
  // Bytes 1 to 3 of the PNG signature spell the format's name. If the file could not be read, the
  // zeroed array makes this comparison fail.
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  // An opaque PNG loads as RGB24: it is painted onto ARGB32 for comparing.
  cairo_surface_t* loaded = cairo_image_surface_create_from_png(path.c_str());
  // A new ARGB32 surface starts fully transparent, so painting the opaque image over it gives the
  // same colours with full alpha, in the format of the expected image.
  cairo_surface_t* saved = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 30);
  cairo_t* copy = cairo_create(saved);
  cairo_set_source_surface(copy, loaded, 0, 0);
  cairo_paint(copy);
  cairo_destroy(copy);
  cairo_surface_destroy(loaded);
  cairo_surface_t* expected = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 30);
  cairo_t* cr = cairo_create(expected);
  DrawReference(cr);
  cairo_destroy(cr);
  // PNG stores colours unpremultiplied: the half-transparent pixels may come
  // back one step off.
  EXPECT_TRUE(ImagesMatch(ImageOf(saved), ImageOf(expected), CImageTolerance::AtMost(1)));
  // The comparison above is not a fatal assertion, so a mismatch still reaches these releases.
  cairo_surface_destroy(saved);
  cairo_surface_destroy(expected);
}

TEST_P(GraphicsScriptTest, CurrentContextDrawsOnlyWhileItsRenderRuns)
{
  // The handles are module globals, so they outlive the Run call that fills them and can be tried
  // again after the render.
  ASSERT_TRUE(script.Declare(R"(
    Kv::Graphics::Context@ g_kept;
    Kv::Graphics::DrawPath@ g_path;
    Kv::Graphics::DrawPattern@ g_pattern;
    void Render()
    {
      @g_kept = Kv::Graphics::GetCurrentContext();
      @g_path = g_kept.path;
      @g_pattern = g_kept.patterns.NewRGB(0, 0, 1);
      g_pattern.SelectAsSource();
      g_kept.Paint();
    })"))
      << script.Messages();
  // No surface has been made current yet, so asking for the context must raise instead of giving a
  // null handle.
  EXPECT_FALSE(script.Run("Kv::Graphics::GetCurrentContext();"));
  EXPECT_TRUE(LogHolds("no canvas is rendering")) << script.Messages();

  Graphics::CDIBBitmap bitmap(Core::C2DSize(4, 4), 32);
  {
    // Locals go in reverse order: the scope ends first and the surface is deleted after it, so a
    // deleted surface is never the current one.
    const std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
    const Graphics::CCurrentDrawSurfaceScope render(surface.get());
    ASSERT_TRUE(script.Run("Render();")) << script.Messages();
  }
  EXPECT_EQ(static_cast<const unsigned char*>(bitmap.GetPixels())[0], 255); // blue, BGRA
  // The canvas's surface is gone: nothing the script kept may reach it.
  for (const char* use : {"g_kept.Paint();", "g_path.MoveTo(1, 1);", "g_pattern.SelectAsMask();",
                          "g_kept.font.GetTextSize(\"a\");", "g_kept.patterns.NewRGB(1, 0, 0);"})
  {
    // The five uses go through the context, its path, a pattern, its font and its pattern factory,
    // because each object must notice the ended render by itself.
    EXPECT_FALSE(script.Run(use)) << use;
    EXPECT_TRUE(LogHolds("used after its render ended")) << use << script.Messages();
  }
  // Releasing them leaves the (gone) surface alone.
  EXPECT_TRUE(script.Run("@g_kept = null; @g_path = null; @g_pattern = null;")) << script.Messages();
}

TEST_P(GraphicsScriptTest, ANestedRenderKeepsTheOuterContextUsable)
{
  // Inner asks for the context twice and sets the colour through one result and paints through the
  // other. Green arrives only if both reach the same drawing state. End uses the handle kept by
  // Begin, not a new one.
  ASSERT_TRUE(script.Declare(R"(
    Kv::Graphics::Context@ g_outer;
    void Begin() { @g_outer = Kv::Graphics::GetCurrentContext(); }
    void Inner() { Kv::Graphics::GetCurrentContext().source.SetRGB(0, 1, 0); Kv::Graphics::GetCurrentContext().Paint(); }
    void End() { g_outer.source.SetRGB(1, 0, 0); g_outer.Paint(); @g_outer = null; })"))
      << script.Messages();
  Graphics::CDIBBitmap outerBitmap(Core::C2DSize(2, 2), 32);
  Graphics::CDIBBitmap innerBitmap(Core::C2DSize(2, 2), 32);
  const std::unique_ptr<Graphics::IDrawSurface> outer(outerBitmap.CreateDrawSurface());
  const std::unique_ptr<Graphics::IDrawSurface> inner(innerBitmap.CreateDrawSurface());
  {
    const Graphics::CCurrentDrawSurfaceScope outerRender(outer.get());
    ASSERT_TRUE(script.Run("Begin();"));
    {
      const Graphics::CCurrentDrawSurfaceScope innerRender(inner.get());
      ASSERT_TRUE(script.Run("Inner();")) << script.Messages();
    }
    ASSERT_TRUE(script.Run("End();")) << script.Messages();
  }
  // The bytes are in BGRA order, so index 2 is red and index 1 is green. Different colours show a
  // paint that landed in the wrong bitmap.
  EXPECT_EQ(static_cast<const unsigned char*>(outerBitmap.GetPixels())[2], 255); // red
  EXPECT_EQ(static_cast<const unsigned char*>(innerBitmap.GetPixels())[1], 255); // green
}

TEST_P(GraphicsScriptTest, BitmapsAndMeasuresAnswerAsDrawnAndRefuseBadInput)
{
  // Refused input answers with null and raises nothing, or the snippet would not reach its return.
  // 100000 by 100000 would be 10,000,000,000 pixels, more than a 32-bit count can hold.
  EXPECT_EQ(script.Evaluate(R"(
    Kv::Graphics::Bitmap@ b = Kv::Graphics::CreateBitmap(10, 20);
    Kv::Graphics::Bitmap@ grey = Kv::Graphics::CreateBitmap(3, 3, Kv::Graphics::k8Bits);
    return b.width + "x" + b.height + " " + (grey is null ? "null" : "grey") + " "
      + (Kv::Graphics::CreateBitmap(-1, 5) is null) + " " + (Kv::Graphics::CreateBitmap(100000, 100000) is null)
      + " " + (Kv::Graphics::CreateBitmap(4, 4, Kv::Graphics::EPixelFormat(7)) is null)
      + " " + (Kv::Graphics::LoadImageFile("") is null)
      + " " + (Kv::Graphics::LoadImageFile("/no/such/file.png") is null);)"),
            "10x20 grey true true true true true");

  // Heights are compared with each other and not with fixed numbers, so the result does not hang
  // on the installed font. By default "a" and "g" measure equally high; with kTextBoundaries the
  // descender makes "g" higher.
  EXPECT_EQ(script.Evaluate(R"(
    Kv::Graphics::Context@ ctx = Kv::Graphics::CreateBitmap(50, 50).BuildContext();
    ctx.font.SetFontSize(20);
    Kv::Graphics::XYCoordinates size = ctx.font.GetTextSize("ag", Kv::Graphics::kTextBoundaries);
    Kv::Graphics::Rectangle extents = ctx.font.GetTextExtents("ag", Kv::Graphics::kTextBoundaries);
    double lineA = ctx.font.GetTextSize("a").y;
    double lineG = ctx.font.GetTextSize("g").y;
    double inkA = ctx.font.GetTextSize("a", Kv::Graphics::kTextBoundaries).y;
    double inkG = ctx.font.GetTextSize("g", Kv::Graphics::kTextBoundaries).y;
    // A restore without its save is ignored, a save left open is undone.
    ctx.RestoreState();
    ctx.SaveState();
    return (size.x == extents.size.x && size.y == extents.size.y) + " " + (lineA == lineG) + " "
      + (inkA < inkG) + " " + (size.x > 0);)"),
            "true true true true");
}

// The context keeps its bitmap: the script may drop the bitmap first.
TEST_P(GraphicsScriptTest, AContextKeepsItsBitmapAndAFacetKeepsItsContext)
{
  // Bitmap and context are temporaries here, so after the first statement the path handle is the
  // only one the script holds. The pattern is likewise used after the context handle is cleared.
  // No pixels are read: the case passes if nothing raises.
  EXPECT_TRUE(script.Run(R"(
    Kv::Graphics::DrawPath@ path = Kv::Graphics::CreateBitmap(8, 8).BuildContext().path;
    path.Rectangle(0, 0, 4, 4);
    Kv::Graphics::Context@ ctx = Kv::Graphics::CreateBitmap(8, 8).BuildContext();
    Kv::Graphics::DrawPattern@ red = ctx.patterns.NewRGB(1, 0, 0);
    @ctx = null;
    red.SelectAsSource();)"))
      << script.Messages();
}

TEST_P(GraphicsScriptTest, ImageFilesNeedTheFilesPermission)
{
  // Built without the permissions argument that the fixture's own script gets. The add-on still
  // registers; the refusal comes when a file function is called.
  CScriptFixture denied(GetParam());
  ASSERT_TRUE(denied.engine.RequireAddOn("Kv::Graphics"));
  const std::string path = folder.Join("denied.png");
  EXPECT_FALSE(
      denied.Run("Kv::Graphics::SaveImageFile(Kv::Graphics::CreateBitmap(2, 2), \"" + EscapedForScript(path) + "\");"));
  // With the permission, a missing file gives null and the script goes on, so a failed run here
  // means a refusal and not an absent file.
  EXPECT_FALSE(denied.Run("Kv::Graphics::LoadImageFile(\"" + EscapedForScript(path) + "\");"));
  EXPECT_FALSE(std::ifstream(path).good());
  EXPECT_TRUE(denied.Run("Kv::Graphics::CreateBitmap(2, 2).BuildContext().Paint();")) << denied.Messages();
}

TEST_P(GraphicsScriptTest, RequiringTheAddOnAgainRegistersNothing)
{
  // The constructor made the first request; this second one must succeed too and leave the types
  // usable.
  EXPECT_TRUE(script.engine.RequireAddOn("Kv::Graphics"));
  EXPECT_TRUE(script.Run("Kv::Graphics::CreateBitmap(1, 1);"));
  EXPECT_FALSE(LogHolds("Error")) << script.Messages();
}

INSTANTIATE_TEST_SUITE_P(BothCallForms, GraphicsScriptTest, ::testing::ValuesIn(Testing::kBothCallForms),
                         Testing::CallFormName);

} // namespace
} // namespace Korva::AngelScriptEngine
