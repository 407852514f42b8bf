// Where image widgets take the mouse (their mouse mask: a mask file, else
// the image's own transparency) and how a widget is composited over what
// lies below it ("blend_mode").
#include "SkinUITestSupport.h"
#include "Support/TestFolder.h"

#include "Korva/AppEngine/SkinUI/BlendModeFromName.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>

namespace Korva::AppEngine {
namespace {
using Testing::CLoadedSkin;

// A white disc on a transparent square of side size, frames high.
void WriteDisc(const std::string& path, int size, int frames = 1)
{
  // The frames are stacked downwards: with size 20 and two frames the picture is 20x40 and the
  // second disc is centred at (10, 30).
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size * frames);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  // Filling also clears the path, so each disc is its own shape. The comma keeps both calls inside
  // the loop, which has no braces.
  for (int frame = 0; frame < frames; ++frame)
    cairo_arc(cr, size / 2.0, size / 2.0 + frame * size, size / 2.0, 0, 2 * M_PI), cairo_fill(cr);
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
}

// An opaque picture, white on its left half and black on its right.
void WriteLeftHalf(const std::string& path, int width, int height)
{
  // RGB24 has no alpha, so the picture is opaque throughout and only its brightness can tell the
  // halves apart when it serves as a mask.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, 0, 0, width / 2.0, height);
  cairo_fill(cr);
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
}

// Whether the widget takes the mouse at four points, chosen so that a disc, a left half and a full
// square each give a different pattern.
struct SHits
{
  bool corner;
  bool centre;
  bool left;
  bool right;
};

// The points suit a 20x20 widget. (1, 1) is about 12.7 from the disc's centre and so outside its
// radius of 10, while (4, 10) and (16, 10) are 6 away and inside. The centre is taken at x = 9
// because the white half ends there; x = 10 would already be black.
SHits HitsOf(GUI::ILightWidget& widget)
{
  return {widget.HitTest(Core::C2DPoint(1, 1)), widget.HitTest(Core::C2DPoint(9, 10)),
          widget.HitTest(Core::C2DPoint(4, 10)), widget.HitTest(Core::C2DPoint(16, 10))};
}

TEST(MouseMasks, ImageWidgetsTakeTheMouseWhereTheirMaskOrTheirImageIsOpaque)
{
  Korva::Testing::CTestFolder folder;
  WriteDisc(folder.Join("disc.png"), 20);
  WriteDisc(folder.Join("masked.png"), 20);
  // Found by its name alone: the image's name with "_mouse_mask" added. The skin text never
  // mentions it.
  WriteLeftHalf(folder.Join("masked_mouse_mask.png"), 20, 20);
  WriteLeftHalf(folder.Join("other.png"), 20, 20);
  WriteLeftHalf(folder.Join("plain.png"), 20, 20);
  WriteDisc(folder.Join("strip.png"), 20, 2);
  // Three patterns tell the sources apart: only the corner missing means the image's own
  // transparency, only the right missing means a left-half mask, and nothing missing means the
  // whole square. In a mask, white takes the mouse and black does not.
  struct Case
  {
    const char* element;
    SHits hits;
  } cases[] = {
      {"<IMAGE image='disc.png'/>", {false, true, true, true}},
      {"<IMAGE image='disc.png' opaque_mouse_mask='true'/>", {true, true, true, true}},
      {"<IMAGE image='masked.png'/>", {true, true, true, false}},
      {"<IMAGE image='masked.png' ignore_mouse_mask_file='1'/>", {false, true, true, true}},
      {"<IMAGE image='masked.png' ignore_mask_files='true'/>", {false, true, true, true}},
      {"<IMAGE image='disc.png' image_mouse_mask='other.png'/>", {true, true, true, false}},
      {"<IMAGE image='plain.png'/>", {true, true, true, true}},
      {"<IMAGE_PARAM_KNOB param_id='p' image='strip.png'/>", {false, true, true, true}},
      {"<IMAGE_PARAM_BUTTON param_id='p' image='strip.png'/>", {false, true, true, true}},
  };
  for (const Case& c : cases)
  {
    CLoadedSkin skin;
    skin.parser.SetBaseFolder(folder.GetPath().c_str());
    ASSERT_TRUE(skin.Load(std::string("<SKIN><PARAM id='p' max='1'/>") + c.element + "</SKIN>")) << skin.AllMessages();
    GUI::ILightWidget* widget = CLoadedSkin::Child(skin.Root(), 0);
    ASSERT_NE(widget, nullptr) << c.element;
    // The fixed points of HitsOf need this size. The knob and the button have it too, as they show
    // one 20x20 frame of the 20x40 strip.
    ASSERT_EQ(widget->GetSize(), Core::C2DSize(20, 20)) << c.element;
    const SHits hits = HitsOf(*widget);
    EXPECT_EQ(hits.corner, c.hits.corner) << c.element;
    EXPECT_EQ(hits.centre, c.hits.centre) << c.element;
    EXPECT_EQ(hits.left, c.hits.left) << c.element;
    EXPECT_EQ(hits.right, c.hits.right) << c.element;
  }
}

TEST(MouseMasks, TheMaskFollowsTheImagesScale)
{
  Korva::Testing::CTestFolder folder;
  WriteDisc(folder.Join("disc.png"), 20);
  // At scale 2 the disc has radius 20 around (20, 20). (3, 3) is about 24 away and misses; (36,
  // 20) is 16 away and hits, though it lies outside an unscaled 20-pixel mask.
  CLoadedSkin skin(2.0);
  skin.parser.SetBaseFolder(folder.GetPath().c_str());
  ASSERT_TRUE(skin.Load("<SKIN><IMAGE image='disc.png'/></SKIN>")) << skin.AllMessages();
  GUI::ILightWidget* widget = CLoadedSkin::Child(skin.Root(), 0);
  ASSERT_NE(widget, nullptr);
  ASSERT_EQ(widget->GetSize(), Core::C2DSize(40, 40));
  EXPECT_FALSE(widget->HitTest(Core::C2DPoint(3, 3)));
  EXPECT_TRUE(widget->HitTest(Core::C2DPoint(20, 20)));
  EXPECT_TRUE(widget->HitTest(Core::C2DPoint(36, 20)));
}

TEST(BlendModes, NamesMapToTheSurfacesOperatorsAndAnyOtherGivesSourceOver)
{
  // The numbers are those of cairo_operator_t. Names are case-sensitive, so "Multiply" gives 2,
  // and so does "saturate", although cairo has an operator of that name.
  const std::pair<const char*, int> names[] = {{"clear", 0},     {"src", 1},        {"src_over", 2}, {"xor", 11},
                                               {"plus", 12},     {"multiply", 14},  {"screen", 15},  {"overlay", 16},
                                               {"hard_light", 21}, {"value", 28}, {"saturate", 2},  {"Multiply", 2},
                                               {"", 2}};
  for (const auto& [name, mode] : names)
    EXPECT_EQ(BlendModeFromName(name), mode) << name;
  EXPECT_EQ(BlendModeFromName(nullptr), 2);
}

// The colour at the centre of the skin's root, drawn over nothing.
uint32_t CentreOf(GUI::ILightWidget& root)
{
  // Too small to hold more than the 10x10 widget, so pixel (5, 5) is its middle. The tree graphics
  // draw the children as well, which the blending needs.
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
  {
    cairo_t* cr = cairo_create(picture);
    Graphics::CairoDrawSurface surface(cr);
    root.GetTreeGraphics()->Draw(surface);
    cairo_destroy(cr);
  }
  cairo_surface_flush(picture);
  const uint32_t pixel = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(picture) +
                                                           5 * cairo_image_surface_get_stride(picture))[5];
  cairo_surface_destroy(picture);
  return pixel;
}

TEST(BlendModes, AWidgetIsCompositedWithItsBlendMode)
{
  // Orange ff8040 over grey 808080. Multiply gives ff*80/ff = 80, 80*80/ff = 40 and 40*80/ff = 20
  // in hex; darken takes the smaller channel each time, 80, 80 and 40. An unknown mode looks like
  // src_over.
  struct Case
  {
    const char* mode;
    uint32_t centre;
    bool warned;
  } cases[] = {
      {"", 0xFFFF8040u, false},
      {"blend_mode='src_over'", 0xFFFF8040u, false},
      {"blend_mode='multiply'", 0xFF804020u, false},
      {"blend_mode='darken'", 0xFF808040u, false},
      {"blend_mode='saturate'", 0xFFFF8040u, true},
  };
  for (const Case& c : cases)
  {
    CLoadedSkin skin;
    ASSERT_TRUE(skin.Load(std::string("<SKIN><WIDGET width='10' height='10' background_color='#808080'>"
                                      "<WIDGET width='10' height='10' background_color='#ff8040' ") +
                          c.mode + "/></WIDGET></SKIN>"))
        << skin.AllMessages();
    GUI::ILightWidget* grey = CLoadedSkin::Child(skin.Root(), 0);
    ASSERT_NE(grey, nullptr);
    const uint32_t centre = CentreOf(*grey);
    // Within one step of rounding per channel.
    for (int shift : {0, 8, 16, 24})
      EXPECT_NEAR(int(centre >> shift) & 0xFF, int(c.centre >> shift) & 0xFF, 1) << c.mode << std::hex << " " << centre;
    // Compared with the flag in both directions, so a known mode that warned would fail too.
    EXPECT_EQ(skin.Logged(1, "'saturate': unknown blend mode. Using src_over instead."), c.warned) << c.mode;
  }
}
} // namespace
} // namespace Korva::AppEngine
