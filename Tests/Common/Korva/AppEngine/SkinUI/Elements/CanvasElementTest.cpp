// CANVAS: a script of the skin draws through the script engine's graphics
// add-on; its pixels equal those of the same cairo calls made directly.
#include "Korva/AppEngine/AngelScript/CASAppScriptEngine.h"
#include "Korva/AppEngine/SkinUI/CScriptCanvasGraphics.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Common/Korva/AppEngine/SkinUI/SkinUITestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Korva::AppEngine {
namespace {
using Testing::CLoadedSkin;

// A red rectangle, then a blue line of width 1 from (0, 8.5) to (10, 8.5),
// in skin units.
const char* const kScript =
    "Kv::Graphics::Context@ c = Kv::Graphics::GetCurrentContext();"
    "c.source.SetRGB(1, 0, 0); c.path.Rectangle(2, 2, 6, 4); c.FillPath();"
    "c.settings.lineWidth = 1; c.source.SetRGB(0, 0, 1);"
    "c.path.MoveTo(0, 8.5); c.path.LineTo(10, 8.5); c.StrokePath();";

// The reference picture: the steps of kScript in the same order and units. With scale 2 the
// rectangle fills pixels 4 to 16 across and 4 to 12 down. The save and restore give the caller its
// transform and source back, but not its path, which cairo does not save.
void DrawDirectly(cairo_t* cr, double scale)
{
  cairo_save(cr);
  cairo_scale(cr, scale, scale);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 2, 2, 6, 4);
  // The surfaces' fill and stroke keep the path, as cairo's *_preserve.
  cairo_fill_preserve(cr);
  // The rectangle is still in the path, so the stroke below outlines it in blue as well. At scale
  // 2 the line is 2 pixels thick around y = 17, which fills rows 16 and 17 completely and leaves
  // no blended edge.
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_move_to(cr, 0, 8.5);
  cairo_line_to(cr, 10, 8.5);
  cairo_stroke_preserve(cr);
  cairo_restore(cr);
}

// Owns its surface, hence no copies: two of them would destroy the same one. A new image is fully
// transparent, which the comparison with a blank one relies on.
struct CImage
{
  explicit CImage(int size) : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size)) {}
  ~CImage() { cairo_surface_destroy(surface); }
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;
  // Counts the pixels that differ, however little. The size and stride of this image serve for
  // both, so the two must be equally large.
  int Differences(const CImage& other) const
  {
    // Cairo may hold back drawing; both surfaces are flushed before their memory is read.
    cairo_surface_flush(surface);
    cairo_surface_flush(other.surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    int count = 0;
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < cairo_image_surface_get_width(surface); ++column)
        count += reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) + row * stride)[column] !=
                 reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(other.surface) + row * stride)[column];
    return count;
  }
  cairo_surface_t* surface;
};

CScriptCanvasGraphics* CanvasOf(GUI::ILightWidget* widget)
{
  return widget != nullptr ? dynamic_cast<CScriptCanvasGraphics*>(widget->GetGraphics()) : nullptr;
}

class CanvasElement : public ::testing::Test
{
protected:
  // The factory must be in place before a test loads its skin, since the canvas needs an engine
  // for its script.
  void SetUp() override { skin.widget.GetSkin().GetModel().SetScriptEngineFactory(&engines); }

  // Declared before the skin, so destroyed after it: the skin's model is given a pointer to it.
  AppEngineAngelScript::CASAppScriptEngineFactory engines;
  CLoadedSkin skin;
};

TEST_F(CanvasElement, ScriptDrawsAsTheSameCairoCallsAtTheElementsScale)
{
  ASSERT_TRUE(skin.Load(std::string("<SKIN><CANVAS id='cv' width='20' height='20' scaling='2' text_color='#102030' "
                                    "render_script='") +
                        kScript + "'/><EXPOSED_OBJECTS object_ids='cv.Invalidate;cv.text_color.r'/></SKIN>"))
      << skin.AllMessages();
  CScriptCanvasGraphics* canvas = CanvasOf(CLoadedSkin::Child(skin.Root(), 0));
  ASSERT_NE(canvas, nullptr);
  // 20 skin units at scaling 2 make 40 pixels, the size of the images below.
  EXPECT_EQ(canvas->GetSize(), Core::C2DSize(40, 40));
  CImage ours(40), direct(40);
  {
    cairo_t* cr = cairo_create(ours.surface);
    // A path left by whoever drew before (a clip rectangle) is not stroked.
    cairo_rectangle(cr, 1, 1, 38, 38);
    Graphics::CairoDrawSurface surface(cr);
    canvas->Draw(surface);
    cairo_destroy(cr);
  }
  {
    // This image gets no leftover rectangle, so the two can be equal only if the canvas began with
    // an empty path.
    cairo_t* cr = cairo_create(direct.surface);
    DrawDirectly(cr, 2);
    cairo_destroy(cr);
  }
  // Written before the comparison, so both pictures are there to look at when it fails.
  cairo_surface_write_to_png(ours.surface, (std::string(KORVA_TEST_BINARY_DIR) + "/SkinUI-canvas.png").c_str());
  cairo_surface_write_to_png(direct.surface, (std::string(KORVA_TEST_BINARY_DIR) + "/SkinUI-canvas-cairo.png").c_str());
  EXPECT_EQ(ours.Differences(direct), 0) << skin.AllMessages();
  // The line from 0 to 10 spans 20 pixels.
  cairo_surface_flush(ours.surface);
  const auto pixel = [&](int x, int y) {
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(ours.surface) +
                                             y * cairo_image_surface_get_stride(ours.surface))[x];
  };
  // Pixels are words with alpha on top: this one is opaque blue. The line ends at x = 20 without a
  // cap, so column 19 is covered and column 21 untouched.
  EXPECT_EQ(pixel(19, 17), 0xFF0000FFu);
  EXPECT_EQ(pixel(21, 17), 0u);
  ASSERT_NE(skin.Param("cv.text_color.r"), nullptr);
  EXPECT_DOUBLE_EQ(skin.Param("cv.text_color.r")->GetValue(), 0x10 / 255.0);
  EXPECT_NE(skin.widget.GetSkin().GetModel().GetObjects().GetObject("cv.Invalidate"), nullptr);
  // Once the model is disconnected the canvas draws nothing.
  skin.widget.GetSkin().GetModel().DisconnectAll();
  CImage after(40);
  cairo_t* cr = cairo_create(after.surface);
  Graphics::CairoDrawSurface surface(cr);
  canvas->Draw(surface);
  cairo_destroy(cr);
  // Never drawn on, so any pixel the disconnected canvas still painted would count as a
  // difference.
  CImage blank(40);
  EXPECT_EQ(after.Differences(blank), 0);
}

TEST_F(CanvasElement, TextColourChangeRedrawsOnlyWhenItDiffers)
{
  CScriptCanvasGraphics canvas(false, nullptr, false, 1);
  int redraws = 0;
  struct CCount : Core::TIArgCommand<const Core::C2DRectangle&>
  {
    explicit CCount(int& count) : count(count) {}
    void Execute(const Core::C2DRectangle&) override { ++count; }
    int& count;
  } counter(redraws);
  canvas.GetRedrawEvent().AddListener(&counter);
  canvas.SetTextColor(Core::CColor(1, 2, 3));
  canvas.SetTextColor(Core::CColor(1, 2, 3));
  // Two calls with one colour give one redraw: the second changes nothing.
  EXPECT_EQ(redraws, 1);
  EXPECT_FALSE(canvas.IsOpaqueAt(Core::C2DPoint(1, 1))) << "not mouse sensitive: clicks go through";
  // The listener is destroyed before the canvas, so it has to be taken off the event first.
  canvas.GetRedrawEvent().RemoveListener(&counter);
}

// Uses no fixture, because CanvasElement would supply the engine that has to be absent here.
TEST(CanvasWithoutEngine, ElementSucceedsEmptyAndLaterSiblingsLandInTheirParent)
{
  const struct
  {
    const char* canvas;
    bool loads;
    const char* message;
  } cases[] = {
      {"<CANVAS render_script='x'/>", true, "No script engine available, cannot use script canvas."},
  };
  for (const auto& test : cases)
  {
    CLoadedSkin skin;
    skin.WithoutScriptEngine();
    EXPECT_EQ(skin.Load(std::string("<SKIN><WIDGET id='a' width='10' height='10'>") + test.canvas +
                        "<WIDGET width='5' height='5'/></WIDGET><WIDGET width='7' height='7'/></SKIN>"),
              test.loads);
    EXPECT_TRUE(skin.Logged(0, test.message)) << skin.AllMessages();
    GUI::ILightWidget* a = CLoadedSkin::Child(skin.Root(), 0);
    ASSERT_NE(a, nullptr);
    // The one child is the 5 by 5 widget; the canvas itself adds none. Had its level not been
    // closed properly, this widget would land elsewhere.
    EXPECT_EQ(CLoadedSkin::ChildCount(a), 1) << "the sibling stays inside a";
    EXPECT_EQ(CLoadedSkin::ChildCount(skin.Root()), 2);
    // Each parent entered during the load has been left again, also the one around the canvas.
    EXPECT_EQ(skin.loader->GetHandler().GetParentsDepth(), 0u);
  }
}

// Unlike a missing engine, an empty script makes the load fail, yet the elements after it are
// still built: the 5 by 5 widget inside the first one, the 7 by 7 beside it.
TEST_F(CanvasElement, EmptyScriptFailsAndKeepsTheLevelsPaired)
{
  EXPECT_FALSE(skin.Load("<SKIN><WIDGET width='10' height='10'><CANVAS render_script=''/>"
                         "<WIDGET width='5' height='5'/></WIDGET><WIDGET width='7' height='7'/></SKIN>"));
  EXPECT_TRUE(skin.Logged(0, "render_script attribute is empty"));
  EXPECT_EQ(CLoadedSkin::ChildCount(CLoadedSkin::Child(skin.Root(), 0)), 1);
  EXPECT_EQ(CLoadedSkin::ChildCount(skin.Root()), 2);
}
} // namespace
} // namespace Korva::AppEngine
