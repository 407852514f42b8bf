// A small skin of knobs, a slider, a meter, texts and a graph drawn as its
// host draws it, saved under the build folder (SkinUI-param-widgets.png)
// for a person to look at; the knob shows the frame of its value.
#include "Common/Korva/AppEngine/SkinUI/SkinUITestSupport.h"
#include "Support/TestFolder.h"

#include "Korva/DataModel/GUIWidgets/Knobs/CGUIImageParamKnob.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"

#include <cairo.h>
#include <cmath>
#include <gtest/gtest.h>

namespace Korva::AppEngine {
namespace {
using Testing::CLoadedSkin;

// This must equal the images_count given to the knob in the skin below, and the 31 in the expected
// colours is this count minus one.
constexpr int kFrames = 32;
constexpr int kKnob = 48;

// A vertical strip of knob faces, frame f's pointer at f / (frames - 1) of
// 270 degrees, its colour going from blue to red.
void WriteKnobStrip(const std::string& path)
{
  // The frames lie one under another, so the strip is 48 by 1536 pixels and frame f owns rows 48f
  // to 48f + 47.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kKnob, kKnob * kFrames);
  cairo_t* cr = cairo_create(surface);
  for (int frame = 0; frame < kFrames; ++frame)
  {
    // Dividing by 31 rather than 32 lets t reach exactly 1 on the last frame; frame 22 gets 22/31,
    // about 0.71.
    const double t = frame / double(kFrames - 1);
    const double cx = kKnob / 2.0;
    const double cy = frame * kKnob + kKnob / 2.0;
    // A radius of 22 in a 48-pixel cell leaves a 2-pixel rim, so no face spills into the frame
    // above or below. The fill and the stroke each clear the path, so every arc starts a new one.
    cairo_arc(cr, cx, cy, kKnob / 2.0 - 2, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, t, 0.25, 1 - t);
    cairo_fill(cr);
    // Cairo's y axis points down, so growing angles turn clockwise: from 135 degrees at the lower
    // left, over the top, to 405 at the lower right. Frame 22 stands at about 327 degrees, up and
    // to the right.
    const double angle = (135 + 270 * t) * M_PI / 180;
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + std::cos(angle) * (kKnob / 2.0 - 4), cy + std::sin(angle) * (kKnob / 2.0 - 4));
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
}

// Fills the whole image with one opaque colour. The function returns void because ASSERT_EQ leaves
// it with a plain return.
void WriteBox(const std::string& path, int width, int height, double red, double green, double blue)
{
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, red, green, blue);
  cairo_paint(cr);
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
}

TEST(ParamWidgetsPicture, SkinOfParameterWidgetsDrawsAndIsSaved)
{
  Korva::Testing::CTestFolder folder;
  // The names given here are the ones the skin text uses; they are found through the base folder
  // set on the parser before the load.
  WriteKnobStrip(folder.Join("knob.png"));
  WriteBox(folder.Join("track.png"), 8, 100, 0.3, 0.3, 0.35);
  WriteBox(folder.Join("track_selected.png"), 8, 100, 0.2, 0.7, 0.3);
  WriteBox(folder.Join("thumb.png"), 20, 10, 0.9, 0.9, 0.9);
  CLoadedSkin skin;
  skin.parser.SetBaseFolder(folder.GetPath().c_str());
  ASSERT_TRUE(skin.Load(
      "<SKIN background_color='#24262c' text_color='#e0e0e8' font_size='13'>"
      "<PARAM id='gain' max='10' default='7'/><PARAM id='mix' max='100' default='40'/><FORMULA_CURVE id='shape' "
      "formula='0.5+0.4*sin(6.28*x)' x_max='1' y_max='1'/>"
      "<COLUMN margin='10' spacing='8'><TEXT value='Parameter widgets'/>"
      "<ROW spacing='14'>"
      "<COLUMN spacing='4'><IMAGE_PARAM_KNOB param_id='gain' image='knob.png' images_count='32'/>"
      "<PARAM_TEXT param_id='gain' value_format='.1' width='48' height='16'/></COLUMN>"
      "<IMAGE_PARAM_SLIDER param_id='mix' image='track.png' thumb_image='thumb.png'/>"
      "<LAYER_STACK><GRID x_param_info_id='mix.info' y_param_info_id='gain.info' width='160' height='100' "
      "color='#40444c' x_positions_count='5' y_positions_count='5'/>"
      "<CURVE_GRAPH curve_id='shape' width='160' height='100' color='#f0a030' line_width='2'/></LAYER_STACK>"
      "</ROW></COLUMN></SKIN>"))
      << skin.AllMessages();
  GUI::ILightWidget* root = skin.Root();
  ASSERT_NE(root, nullptr);
  const Core::C2DSize size = root->GetSize();
  ASSERT_GT(size.width, 200);
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
  {
    cairo_t* cr = cairo_create(picture);
    Graphics::CairoDrawSurface surface(cr);
    root->GetTreeGraphics()->Draw(surface);
    cairo_destroy(cr);
  }
  // Cairo needs a flush before the pixels are read directly from memory, as the check below does.
  cairo_surface_flush(picture);
  cairo_surface_write_to_png(picture, (std::string(KORVA_TEST_BINARY_DIR) + "/SkinUI-param-widgets.png").c_str());
  // The knob's face at its place: value 7 of 10 is frame 22 of 32, whose
  // red is 22/31 of full.
  GUI::ILightWidget* knob = nullptr;
  // Only direct children of the root are searched, so the check relies on COLUMN and ROW putting
  // no widget of their own between the root and the knob.
  for (int index = 0; index < CLoadedSkin::ChildCount(root) && knob == nullptr; ++index)
    knob = dynamic_cast<DataModel::GUIWidgets::CGUIImageParamKnob*>(CLoadedSkin::Child(root, index));
  ASSERT_NE(knob, nullptr);
  const Core::C2DPoint at = knob->GetPosition();
  // The sample lies 14 pixels left of the knob's centre at mid height: inside the disc of radius
  // 22 and clear of the white pointer, which points right in this frame.
  const int x = at.x + 10;
  const int y = at.y + kKnob / 2;
  // The stride is in bytes, so the row is found on the byte pointer before the cast, and x then
  // counts 32-bit pixels.
  const uint32_t pixel = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(picture) +
                                                           y * cairo_image_surface_get_stride(picture))[x];
  // ARGB32 keeps red in bits 16 to 23 and blue in the lowest eight. Red should be about 181 and
  // blue about 74; one frame more or less moves each by about 8, so a tolerance of 2 still tells
  // neighbours apart.
  EXPECT_NEAR(double((pixel >> 16) & 0xFF), 255.0 * 22 / 31, 2);
  EXPECT_NEAR(double(pixel & 0xFF), 255.0 * 9 / 31, 2);
  cairo_surface_destroy(picture);
}
} // namespace
} // namespace Korva::AppEngine
