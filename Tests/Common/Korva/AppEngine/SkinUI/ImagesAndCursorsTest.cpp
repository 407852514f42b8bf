// Pictures and cursors that skins name by file, relative to the skin.
#include "SkinUITestSupport.h"
#include "Support/TestFolder.h"

#include "Korva/DataModel/GUIWidgets/Buttons/CGUIImageGroupBox.h"
#include "Korva/Graphics/Images/CImageGraphics.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"

#include <cairo.h>
#include <gtest/gtest.h>

namespace Korva::AppEngine {
namespace {
using Testing::CLoadedSkin;

void WritePng(const std::string& path, int width, int height, double red, double green, double blue)
{
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, red, green, blue);
  cairo_paint(cr);
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
}

TEST(ImagesAndCursors, GroupBoxShowsOnlyThePiecesItNames)
{
  Korva::Testing::CTestFolder folder;
  WritePng(folder.Join("corner.png"), 6, 4, 1, 0, 0);
  WritePng(folder.Join("other corner.png"), 8, 5, 0, 0, 1);
  CLoadedSkin skin;
  skin.parser.SetBaseFolder(folder.GetPath().c_str());
  ASSERT_TRUE(skin.Load("<SKIN><IMAGE_GROUP_BOX width='60' height='40' image_top_left='corner.png' "
                        "image_bottom_right='other corner.png' image_top='missing.png'/></SKIN>"))
      << skin.AllMessages();
  auto* box = dynamic_cast<DataModel::GUIWidgets::CGUIImageGroupBox*>(CLoadedSkin::Child(skin.Root(), 0));
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->GetSize(), Core::C2DSize(60, 40));
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 60, 40);
  {
    cairo_t* cr = cairo_create(picture);
    Graphics::CairoDrawSurface surface(cr);
    box->GetGraphics()->Draw(surface);
    cairo_destroy(cr);
  }
  cairo_surface_flush(picture);
  const auto pixel = [picture](int x, int y) {
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(picture) +
                                             y * cairo_image_surface_get_stride(picture))[x];
  };
  EXPECT_EQ(pixel(1, 1), 0xFFFF0000u);   // the top-left corner
  EXPECT_EQ(pixel(58, 38), 0xFF0000FFu); // the bottom-right corner
  EXPECT_EQ(pixel(30, 1) >> 24, 0u);     // no top edge: "missing.png" is not there
  EXPECT_EQ(pixel(30, 20) >> 24, 0u);    // no centre
  cairo_surface_destroy(picture);
}

TEST(ImagesAndCursors, BackgroundImageIsLoadedBesideTheSkin)
{
  Korva::Testing::CTestFolder folder;
  WritePng(folder.Join("back.png"), 30, 20, 0.2, 0.4, 0.6);
  CLoadedSkin skin;
  skin.parser.SetBaseFolder(folder.GetPath().c_str());
  ASSERT_TRUE(skin.Load("<SKIN background_image='back.png'/>")) << skin.AllMessages();
  auto* background = dynamic_cast<Graphics::CImageGraphics*>(skin.widget.GetBackgroundGraphics());
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->GetImageSize(), Core::C2DSize(30, 20));
}

TEST(ImagesAndCursors, UnknownCursorsWarnAndLeaveTheDefault)
{
  Korva::Testing::CTestFolder folder;
  CLoadedSkin skin;
  skin.parser.SetBaseFolder(folder.GetPath().c_str());
  ASSERT_TRUE(skin.Load("<SKIN><TEXT value='a' cursor='system::hand'/><TEXT value='b' cursor='system::Hand'/>"
                        "<TEXT value='c' cursor='pointer.cur'/></SKIN>"))
      << skin.AllMessages();
  EXPECT_TRUE(skin.Logged(1, "'Hand': unknown system cursor. Using default cursor instead.")) << skin.AllMessages();
  EXPECT_TRUE(skin.Logged(1, "'" + folder.Join("pointer.cur") + "': could not load cursor. Using default cursor instead."))
      << skin.AllMessages();
  EXPECT_EQ(skin.Messages(1).size(), 2u);
}
} // namespace
} // namespace Korva::AppEngine
