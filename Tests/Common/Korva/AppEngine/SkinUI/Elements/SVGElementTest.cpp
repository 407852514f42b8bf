// The inline drawing: its printed document checked by xmllint, drawn as
// rsvg-convert draws the same document, and its exposures.
#include "Common/Korva/AppEngine/SkinUI/SkinUITestSupport.h"
#include "Support/TestFolder.h"

#include "Korva/AppEngine/SkinUI/InnerSVGText.h"
#include "Korva/DataModel/Controls/CParamControl.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/Graphics/SVG/CSVGSourceGraphics.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace Korva::AppEngine {
namespace {
using Testing::CLoadedSkin;

Graphics::CSVGSourceGraphics* DrawingOf(GUI::ILightWidget* widget)
{
  return widget != nullptr ? dynamic_cast<Graphics::CSVGSourceGraphics*>(widget->GetGraphics()) : nullptr;
}

const char* const kDrawing = "<SKIN><svg id='pic' width='40' height='30' viewBox='0 0 40 30' currentcolor='#20a040'>"
                             "<rect x='0' y='0' width='40' height='30' fill='#ffffff'/>"
                             "<rect x='5' y='5' width='20' height='10' fill='currentColor'/>"
                             "<circle cx='30' cy='20' r='6' fill='#2040c0'/></svg></SKIN>";

bool RunCommand(const std::string& command)
{
  return std::system(command.c_str()) == 0;
}

TEST(SVGElement, PrintedDocumentIsValidXmlAndDrawsAsRsvgDoes)
{
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load(kDrawing)) << skin.AllMessages();
  Graphics::CSVGSourceGraphics* drawing = DrawingOf(CLoadedSkin::Child(skin.Root(), 0));
  ASSERT_NE(drawing, nullptr);
  EXPECT_EQ(drawing->GetSize(), Core::C2DSize(40, 30));
  const std::string document = drawing->BuildDocumentText(true);
  // The root has the element's attributes but its own size, not the skin's.
  EXPECT_NE(document.find("viewBox=\"0 0 40 30\""), std::string::npos) << document;
  EXPECT_NE(document.find("currentcolor=\"#20a040\""), std::string::npos) << document;

  Korva::Testing::CTestFolder folder;
  const std::string svg = folder.Join("drawing.svg");
  std::ofstream(svg) << document;
  ASSERT_TRUE(RunCommand("xmllint --noout '" + svg + "' 2>/dev/null")) << document;
  const std::string png = std::string(KORVA_TEST_BINARY_DIR) + "/SkinUI-svg-rsvg.png";
  // rsvg takes the current colour from the root's CSS colour.
  const std::string forRsvg = folder.Join("for-rsvg.svg");
  std::ofstream(forRsvg) << "<svg color=\"#20a040\"" + document.substr(4);
  ASSERT_TRUE(RunCommand("rsvg-convert -w 40 -h 30 -o '" + png + "' '" + forRsvg + "'"));

  cairo_surface_t* ours = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 30);
  {
    cairo_t* cr = cairo_create(ours);
    Graphics::CairoDrawSurface surface(cr);
    drawing->Draw(surface);
    cairo_destroy(cr);
  }
  cairo_surface_flush(ours);
  cairo_surface_t* theirs = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(theirs), CAIRO_STATUS_SUCCESS);
  cairo_surface_write_to_png(ours, (std::string(KORVA_TEST_BINARY_DIR) + "/SkinUI-svg-ours.png").c_str());
  // Two rasterisers differ on anti-aliased edges only: every channel within
  // 40 of 255 where rsvg's coverage is partial, and within 2 elsewhere.
  const unsigned char* a = cairo_image_surface_get_data(ours);
  const unsigned char* b = cairo_image_surface_get_data(theirs);
  const int strideA = cairo_image_surface_get_stride(ours);
  const int strideB = cairo_image_surface_get_stride(theirs);
  int interiorMismatches = 0;
  for (int y = 1; y < 29; ++y)
    for (int x = 1; x < 39; ++x)
      for (int c = 0; c < 4; ++c)
      {
        const int ours8 = a[y * strideA + x * 4 + c];
        const int theirs8 = b[y * strideB + x * 4 + c];
        const bool edge =
            x == 5 || x == 25 || y == 5 || y == 15 || (std::abs((x - 30) * (x - 30) + (y - 20) * (y - 20) - 36) < 14);
        if (std::abs(ours8 - theirs8) > (edge ? 40 : 2))
          ++interiorMismatches;
      }
  EXPECT_EQ(interiorMismatches, 0);
  // The current colour paints the first rectangle (BGRA in memory).
  EXPECT_EQ(a[10 * strideA + 10 * 4 + 1], 0xa0);
  cairo_surface_destroy(ours);
  cairo_surface_destroy(theirs);
}

// At a skin scale of 2 the drawing fills the doubled box, with or without
// a size of its own.
TEST(SVGElement, DrawsAtTheSkinsScale)
{
  for (const char* size : {"", " width='20' height='10'"})
  {
    CLoadedSkin skin(2.0);
    ASSERT_TRUE(skin.Load(std::string("<SKIN><svg") + size +
                          " viewBox='0 0 20 10'><rect x='0' y='0' width='20' height='10' fill='#ff0000'/>"
                          "<rect x='10' y='0' width='10' height='10' fill='#0000ff'/></svg></SKIN>"))
        << skin.AllMessages();
    Graphics::CSVGSourceGraphics* drawing = DrawingOf(CLoadedSkin::Child(skin.Root(), 0));
    ASSERT_NE(drawing, nullptr);
    ASSERT_EQ(drawing->GetSize(), Core::C2DSize(40, 20)) << size;
    cairo_surface_t* ours = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 20);
    {
      cairo_t* cr = cairo_create(ours);
      Graphics::CairoDrawSurface surface(cr);
      drawing->Draw(surface);
      cairo_destroy(cr);
    }
    cairo_surface_flush(ours);
    const auto pixel = [ours](int x, int y) {
      return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(ours) +
                                               y * cairo_image_surface_get_stride(ours))[x];
    };
    EXPECT_EQ(pixel(5, 15), 0xFFFF0000u) << size;
    EXPECT_EQ(pixel(15, 15), 0xFFFF0000u) << size << ": red fills the left half of the doubled box";
    EXPECT_EQ(pixel(25, 15), 0xFF0000FFu) << size;
    EXPECT_EQ(pixel(38, 18), 0xFF0000FFu) << size;
    cairo_surface_destroy(ours);
  }
}

TEST(SVGElement, InnerSVGAndCurrentColourExposures)
{
  CLoadedSkin skin;
  const std::string text =
      std::string(kDrawing).replace(6, 0, "<EXPOSED_OBJECTS object_ids='pic.innerSVG;pic.currentcolor.g'/>");
  ASSERT_TRUE(skin.Load(text)) << skin.AllMessages();
  Graphics::CSVGSourceGraphics* drawing = DrawingOf(CLoadedSkin::Child(skin.Root(), 0));
  ASSERT_NE(drawing, nullptr);
  DataModel::ICaptureString* inner = skin.String("pic.innerSVG");
  ASSERT_NE(inner, nullptr);
  EXPECT_NE(std::string(inner->GetValue()).find("<circle"), std::string::npos);
  inner->SetValue("<rect width='4' height='4'/>");
  EXPECT_STREQ(drawing->GetSourceText(), "<rect width='4' height='4'/>");
  EXPECT_NE(drawing->BuildDocumentText(true).find("viewBox=\"0 0 40 30\""), std::string::npos);
  // Text that would end the root early stays text inside it.
  inner->SetValue("</svg><svg onload='x'><rect/>");
  EXPECT_EQ(std::string(drawing->GetSourceText()).find('<'), std::string::npos) << drawing->GetSourceText();
  DataModel::ICaptureParam* green = skin.Param("pic.currentcolor.g");
  ASSERT_NE(green, nullptr);
  EXPECT_DOUBLE_EQ(green->GetValue(), 0xa0 / 255.0);
  green->SetValue(1);
  EXPECT_EQ((drawing->GetColor() >> 8) & 255, 255u);
}

TEST(SVGElement, InnerTextKeepsOnlyWellFormedContent)
{
  const std::pair<const char*, const char*> cases[] = {
      {"<g><rect/></g>", "<g><rect/></g>"},
      {"plain", "plain"},
      {"</svg>", "&lt;/svg&gt;"},
      {"<g>", "&lt;g&gt;"},
      {"<?xml version='1.0'?><g/>", "&lt;?xml version=&apos;1.0&apos;?&gt;&lt;g/&gt;"},
      {"a & b", "a &amp; b"},
  };
  for (const auto& [given, expected] : cases)
    EXPECT_EQ(InnerSVGText(given), expected) << given;
}

// A knob's position is a real number: the exposure follows it over the
// whole of 0..1, not only its two ends.
TEST(ControlExposures, ValueIsARealPositionAndCapturingFollowsTheGesture)
{
  // The control outlives the skin, as a widget outlives its skin's model.
  DataModel::Objects::CCaptureParam param;
  param.GetWritableInfo().SetMin(0);
  param.GetWritableInfo().SetMax(10);
  DataModel::Controls::CParamControl control(&param);
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load("<SKIN><EXPOSED_OBJECTS object_ids='k.value;k.capturing'/></SKIN>"));
  Containers::CNamedAttributes attributes;
  attributes.SetValue("id", "k");
  ASSERT_TRUE(skin.loader->GetHandler().ExposeControlState(control, attributes, nullptr));
  DataModel::ICaptureParam* value = skin.Param("k.value");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->GetInfo().GetType(), DataModel::Objects::kReal);
  value->SetValue(0.3);
  EXPECT_NEAR(control.GetPosition(), 0.3, 1e-9);
  EXPECT_NEAR(param.GetValue(), 3.0, 1e-9);
  value->SetValue(1.7);
  EXPECT_NEAR(control.GetPosition(), 1.0, 1e-9);
  const DataModel::IConstCaptureParam* capturing = skin.ConstParam("k.capturing");
  ASSERT_NE(capturing, nullptr);
  EXPECT_EQ(capturing->GetValue(), 0);
  control.BeginCapture();
  EXPECT_EQ(capturing->GetValue(), 1);
  control.EndCapture();
  EXPECT_EQ(capturing->GetValue(), 0);
  // A gesture on the value object is the control's own.
  value->BeginCapture();
  EXPECT_TRUE(control.IsCapturing());
  EXPECT_EQ(capturing->GetValue(), 1);
  value->EndCapture();
  EXPECT_FALSE(control.IsCapturing());
}
} // namespace
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
// The whole of a small skin drawn as its host draws it, saved under the
// build folder (SkinUI-skin.png) for a person to look at; the background
// colour and the drawing's current colour are where the layout puts them.
TEST(SkinPicture, SmallSkinDrawsItsBackgroundTextsAndDrawing)
{
  Testing::CLoadedSkin skin;
  ASSERT_TRUE(skin.Load("<SKIN background_color='#e8e8f0' text_color='#202040' font_size='14'>"
                        "<COLUMN margin='8' spacing='6'><TEXT value='Skin language II'/>"
                        "<ROW spacing='8'><svg width='40' height='40' viewBox='0 0 40 40' currentcolor='#c03020'>"
                        "<circle cx='20' cy='20' r='18' fill='currentColor'/></svg>"
                        "<TEXT value='a drawing' font_style='italic'/></ROW></COLUMN></SKIN>"))
      << skin.AllMessages();
  GUI::ILightWidget* root = skin.Root();
  ASSERT_NE(root, nullptr);
  const Core::C2DSize size = root->GetSize();
  ASSERT_GT(size.width, 40);
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
  {
    cairo_t* cr = cairo_create(picture);
    Graphics::CairoDrawSurface surface(cr);
    root->GetTreeGraphics()->Draw(surface);
    cairo_destroy(cr);
  }
  cairo_surface_flush(picture);
  const unsigned char* data = cairo_image_surface_get_data(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  EXPECT_EQ(data[2 * stride + 2 * 4 + 2], 0xe8); // background red, top left
  cairo_surface_write_to_png(picture, (std::string(KORVA_TEST_BINARY_DIR) + "/SkinUI-skin.png").c_str());
  cairo_surface_destroy(picture);
}
} // namespace
} // namespace Korva::AppEngine
