/*
 * Renders SVG text and compares the pixels with those of rsvg-convert or with fixed values, then
 * tests the drawer built on top of it. Text is parsed into a CNanoSVGImage, which RasterizeSVG
 * turns into a native context; RasterizeSVGFile does both steps for a file. CSVGSourceGraphics
 * instead assembles a document from attributes and a source fragment, and its tests cover layout,
 * hit tests and redraw events. Colours go in as 0x00BBGGRR but pixels come out as blue, green,
 * red, alpha bytes, so red is 0x0000FF on one side and {0, 0, 255, 255} on the other.
 */
#include "Common/Korva/Graphics/ImageComparison.h"
#include "Common/Korva/Graphics/ImageTools.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Graphics/SVG/CNanoSVGImage.h"
#include "Korva/Graphics/SVG/CSVGSourceGraphics.h"
#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"
#include "Korva/Graphics/Images/ImageFileFunctions.h"
#include "Korva/Graphics/SVG/SVGParser.h"
#include "Korva/Graphics/SVG/SVGRasterizer.h"
#include "Korva/Graphics/SVG/SVGValueParsing.h"
#include "Common/Korva/Graphics/RedrawRecorder.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Korva::Graphics {
namespace {
// Owns the context a rasterizer or loader returns, which may be null. A copy would release it a
// second time, so keep it as a local variable.
struct CContext
{
  explicit CContext(NativeContextRef context) : context(context) {}
  ~CContext()
  {
    if (context != nullptr)
      context->Release();
  }
  // Points at the four bytes of one pixel, blue first, and stays usable only while the holder
  // lives. The context must not be null, and x and y are not checked against its size.
  const unsigned char* Pixel(int x, int y) const { return context->GetData() + y * context->GetBytesPerRow() + x * 4; }
  NativeContextRef context;
};

// The name becomes part of the file names and of the recorded property names, as in shapes.svg and
// shapes_mean_difference, so it must be unique and fit both uses.
struct CSVGCase
{
  const char* name;
  const char* text;
};

// Shapes, transforms, gradients and strokes (no dashes; round shapes or
// right angles where caps and joins would differ).
const CSVGCase kRenderCases[] = {
    {"shapes", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="48">
  <rect x="2" y="2" width="20" height="14" fill="#3060c0"/>
  <rect x="26" y="2" width="20" height="14" rx="4" fill="rgb(200,40,40)"/>
  <circle cx="56" cy="9" r="6" fill="green"/>
  <ellipse cx="12" cy="30" rx="10" ry="6" fill="#f0a000" fill-opacity="0.6"/>
  <polygon points="28,22 46,22 37,40" fill="purple"/>
  <path d="M50 22 h10 v10 h-10 z M52 24 v6 h6 v-6 z" fill="black" fill-rule="evenodd"/>
  <path d="M2 44 C10 36 20 36 28 44 S46 52 54 44 Q58 40 62 44 T62 46" fill="none" stroke="#00a0a0" stroke-width="1.5"/>
</svg>)svg"},
    {"arcs", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48">
  <path d="M8 24 A16 16 0 0 1 40 24 L40 30 a8 12 30 1 0 -16 0 Z" fill="#204080"/>
  <path d="m4 4 l10 0 l0 10 l-10 0 z" style="fill:#c04000;fill-opacity:0.8"/>
</svg>)svg"},
    {"transforms", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="60" height="40" viewBox="0 0 30 20">
  <g transform="translate(4,3) rotate(20)" fill="#804000">
    <rect width="8" height="5"/>
    <g transform="scale(0.5) translate(20,0)"><rect width="8" height="10" fill="#008040"/></g>
  </g>
  <rect x="16" y="8" width="8" height="6" transform="skewX(15)" fill="#4040c0"/>
  <circle cx="0" cy="0" r="3" transform="matrix(1 0 0 1.5 26 5)" fill="#c0c000"/>
</svg>)svg"},
    {"gradients", R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="64" height="40">
  <defs>
    <linearGradient id="lin"><stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff" stop-opacity="0.5"/></linearGradient>
    <linearGradient id="user" gradientUnits="userSpaceOnUse" x1="34" y1="0" x2="34" y2="18" spreadMethod="reflect">
      <stop offset="0%" style="stop-color:#00ff00"/><stop offset="50%" stop-color="#000000"/></linearGradient>
    <linearGradient id="turned" xlink:href="#lin" gradientTransform="rotate(90 0.5 0.5)"/>
    <radialGradient id="rad" cx="0.5" cy="0.5" r="0.5" fx="0.3" fy="0.3"><stop offset="0" stop-color="white"/><stop offset="1" stop-color="#202080"/></radialGradient>
  </defs>
  <rect x="2" y="2" width="28" height="16" fill="url(#lin)"/>
  <rect x="34" y="2" width="28" height="16" fill="url(#user)"/>
  <rect x="2" y="22" width="28" height="16" fill="url(#turned)"/>
  <circle cx="47" cy="30" r="9" fill="url(#rad)"/>
</svg>)svg"},
    {"strokes", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" color="#a02060">
  <circle cx="24" cy="24" r="16" fill="none" stroke="currentcolor" stroke-width="4"/>
  <rect x="8" y="8" width="32" height="32" fill="none" stroke="#2040a0" stroke-width="2" stroke-opacity="0.5"/>
  <ellipse cx="24" cy="24" rx="6" ry="10" fill="#e0e0e0" stroke="black" opacity="0.7"/>
</svg>)svg"},
};

// Gives the librsvg comparisons one folder for the suite, because rsvg-convert works on files. The
// tests that stay in memory do without it.
class SVGRendering : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { s_folder = new Korva::Testing::CTestFolder; }
  static void TearDownTestSuite()
  {
    delete s_folder;
    s_folder = nullptr;
  }
  static Korva::Testing::CTestFolder* s_folder;
};
Korva::Testing::CTestFolder* SVGRendering::s_folder = nullptr;

// Our renderer and librsvg both end in cairo; they differ only where edges
// are anti-aliased (curve flattening, arc splitting) and in gradient
// interpolation. Tolerance: a mean difference of at most 1 level per byte and
// no more than 2 % of the bytes off by more than 16.
const Testing::CImageTolerance kLibrsvgTolerance = Testing::CImageTolerance::OnAverage(1.0, 16, 0.02);

// Both renderers read the same file. The reference comes back through our own PNG loader, which
// gives it the same premultiplied byte layout as our rendering, so the two can be compared byte by
// byte.
TEST_F(SVGRendering, MatchesLibrsvgWithinTolerance)
{
  for (const CSVGCase& c : kRenderCases)
  {
    const std::string svg = s_folder->Join(std::string(c.name) + ".svg");
    const std::string png = s_folder->Join(std::string(c.name) + ".png");
    // The stream is a temporary and closes here, so the text is complete before rsvg-convert reads
    // it.
    std::ofstream(svg) << c.text;
    ASSERT_TRUE(Testing::Run("rsvg-convert -o '" + png + "' '" + svg + "'")) << c.name;
    CContext reference(LoadPNGFile(png.c_str(), nullptr));
    bool transparent = false;
    CContext ours(RasterizeSVGFile(svg.c_str(), &transparent, 1.0));
    ASSERT_NE(reference.context, nullptr) << c.name;
    ASSERT_NE(ours.context, nullptr) << c.name;
    EXPECT_TRUE(transparent);
    // Compared once, with the result kept, so that the measured differences are recorded for
    // passing pictures too and not just for failures.
    const Testing::CImageComparison comparison =
        Testing::CompareImages(Testing::ImageOf(ours.context), Testing::ImageOf(reference.context), kLibrsvgTolerance,
                               Testing::PictureName(c.name));
    // Recorded properties end up in the test report, where a slow drift towards the tolerance can
    // be seen before the test fails.
    RecordProperty(std::string(c.name) + "_mean_difference", std::to_string(comparison.meanDifference));
    RecordProperty(std::string(c.name) + "_bytes_far_off", std::to_string(comparison.bytesFarOff));
    EXPECT_TRUE(Testing::AsAssertion(comparison)) << c.name;
  }
}

// The 147 colour keywords of SVG 1.1 and CSS Color Level 3; librsvg gives
// their colours.
const char* const kColourKeywords[] = {
    "black", "silver", "gray", "white", "maroon", "red", "purple", "fuchsia", "green", "lime", "olive",
    "yellow", "navy", "blue", "teal", "aqua", "aliceblue", "antiquewhite", "aquamarine", "azure", "beige",
    "bisque", "blanchedalmond", "blueviolet", "brown", "burlywood", "cadetblue", "chartreuse", "chocolate",
    "coral", "cornflowerblue", "cornsilk", "crimson", "cyan", "darkblue", "darkcyan", "darkgoldenrod",
    "darkgray", "darkgreen", "darkgrey", "darkkhaki", "darkmagenta", "darkolivegreen", "darkorange",
    "darkorchid", "darkred", "darksalmon", "darkseagreen", "darkslateblue", "darkslategray", "darkslategrey",
    "darkturquoise", "darkviolet", "deeppink", "deepskyblue", "dimgray", "dimgrey", "dodgerblue", "firebrick",
    "floralwhite", "forestgreen", "gainsboro", "ghostwhite", "gold", "goldenrod", "greenyellow", "grey",
    "honeydew", "hotpink", "indianred", "indigo", "ivory", "khaki", "lavender", "lavenderblush", "lawngreen",
    "lemonchiffon", "lightblue", "lightcoral", "lightcyan", "lightgoldenrodyellow", "lightgray", "lightgreen",
    "lightgrey", "lightpink", "lightsalmon", "lightseagreen", "lightskyblue", "lightslategray",
    "lightslategrey", "lightsteelblue", "lightyellow", "limegreen", "linen", "magenta", "mediumaquamarine",
    "mediumblue", "mediumorchid", "mediumpurple", "mediumseagreen", "mediumslateblue", "mediumspringgreen",
    "mediumturquoise", "mediumvioletred", "midnightblue", "mintcream", "mistyrose", "moccasin", "navajowhite",
    "oldlace", "olivedrab", "orange", "orangered", "orchid", "palegoldenrod", "palegreen", "paleturquoise",
    "palevioletred", "papayawhip", "peachpuff", "peru", "pink", "plum", "powderblue", "rosybrown",
    "royalblue", "saddlebrown", "salmon", "sandybrown", "seagreen", "seashell", "sienna", "skyblue",
    "slateblue", "slategray", "slategrey", "snow", "springgreen", "steelblue", "tan", "thistle", "tomato",
    "turquoise", "violet", "wheat", "whitesmoke", "yellowgreen",
};

// One 4 x 4 square per paint, in a row-major grid of 16 columns; the picture
// must match librsvg's exactly (solid fills on whole pixels), and each
// square's centre pixel names the paint that differs.
TEST_F(SVGRendering, ColourKeywordsMatchLibrsvg)
{
  // The attributes go on a group around the square, so that a color or fill set there reaches the
  // square by inheritance. This is what currentColor and inherit need.
  struct CCell
  {
    std::string groupAttributes;
    std::string fill;
  };
  std::vector<CCell> cells;
  for (const char* keyword : kColourKeywords)
    cells.push_back({"", keyword});
  // Guards the list against a lost or doubled entry, which the picture comparison would not
  // notice.
  ASSERT_EQ(cells.size(), 147u);
  // Keywords in any letter case, and the values that are no colour name.
  const CCell kOtherPaints[] = {
      {"", "Crimson"},         {"", "LIGHTGOLDENRODYELLOW"}, {"color='#123456'", "currentColor"},
      {"color='TEAL'", "CURRENTCOLOR"}, {"fill='tomato'", "inherit"}, {"", "transparent"},
      {"", "None"},            {"", " indigo "},
  };
  cells.insert(cells.end(), std::begin(kOtherPaints), std::end(kOtherPaints));
  constexpr int kColumns = 16, kSide = 4;
  // Rounds up to whole rows: 147 keywords and 8 other paints make 155 cells, and (155 + 15) / 16
  // gives 10 rows, a picture of 64 x 40 pixels.
  const int rows = (static_cast<int>(cells.size()) + kColumns - 1) / kColumns;
  std::string text = "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(kColumns * kSide) +
                     "' height='" + std::to_string(rows * kSide) + "'>\n";
  // Cell 17 lands in column 1 of row 1, at x = 4 and y = 4. The width and height are written out
  // as 4 and must follow kSide if it changes.
  for (size_t i = 0; i < cells.size(); ++i)
    text += "<g " + cells[i].groupAttributes + "><rect x='" + std::to_string(i % kColumns * kSide) + "' y='" +
            std::to_string(i / kColumns * kSide) + "' width='4' height='4' fill='" + cells[i].fill + "'/></g>\n";
  text += "</svg>\n";
  const std::string svg = s_folder->Join("keywords.svg"), png = s_folder->Join("keywords.png");
  std::ofstream(svg) << text;
  ASSERT_TRUE(Testing::Run("rsvg-convert -o '" + png + "' '" + svg + "'"));
  CContext reference(LoadPNGFile(png.c_str(), nullptr));
  CContext ours(RasterizeSVGFile(svg.c_str(), nullptr, 1.0));
  ASSERT_NE(reference.context, nullptr);
  ASSERT_NE(ours.context, nullptr);
  EXPECT_TRUE(Testing::ImagesMatch(Testing::ImageOf(ours.context), Testing::ImageOf(reference.context)));
  // The whole picture has been compared above; this pass exists for its messages, which name the
  // paint. Cell 17 is sampled at (6, 6), two pixels in from its corner.
  for (size_t i = 0; i < cells.size(); ++i)
  {
    const int x = static_cast<int>(i % kColumns) * kSide + 2, y = static_cast<int>(i / kColumns) * kSide + 2;
    // Widened to int so that a failure prints numbers and not characters.
    EXPECT_EQ(std::vector<int>(ours.Pixel(x, y), ours.Pixel(x, y) + 4),
              std::vector<int>(reference.Pixel(x, y), reference.Pixel(x, y) + 4))
        << cells[i].groupAttributes << " fill=" << cells[i].fill;
  }
}

// librsvg drops a paint it cannot read (the inherited black shows); we paint
// grey, as nanosvg does. The other cases keep the syntax they have.
TEST(SVGImage, ColourValuesOutsideTheKeywords)
{
  struct Case
  {
    const char* text;
    // Empty means that nothing is painted, which differs from black, the value 0.
    std::optional<std::uint32_t> colour; // 0x00BBGGRR
  };
  // The second argument of ParseColour stands for currentColor, here #123456 with its bytes
  // swapped to 0x563412. An unknown word becomes grey, while a malformed number such as "#12" or
  // "rgb(1,2)" gives no colour. #FF6347 reads as 0x4763FF in this order.
  const Case cases[] = {
      {"notacolour", 0x808080}, {"lightgoldenrod", 0x808080},  {"CurrentColor", 0x563412},
      {"TOMATO", 0x4763FF},     {"Transparent", std::nullopt}, {"", std::nullopt},
      {"#12", std::nullopt},    {"rgb(1,2)", std::nullopt},    {"RGB(1, 2, 3)", 0x030201},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SVGValues::ParseColour(c.text, 0x563412), c.colour) << c.text;
  // The same fallback seen through the whole path: the unknown name must reach the pixels as
  // opaque grey, with 0x80 = 128 in each colour byte.
  const char* text = R"svg(<svg width="2" height="2"><rect width="2" height="2" fill="Bogus"/></svg>)svg";
  std::unique_ptr<CNanoSVGImage> image(CNanoSVGImage::CreateFromText(text, 0));
  ASSERT_NE(image, nullptr);
  CContext pixels(RasterizeSVG(*image, nullptr, 1.0));
  ASSERT_NE(pixels.context, nullptr);
  EXPECT_EQ(std::vector<int>(pixels.Pixel(1, 1), pixels.Pixel(1, 1) + 4), (std::vector<int>{128, 128, 128, 255}));
}

// The first square takes the colour passed to the parser, red. The group is empty and already
// closed when the second square is read, yet that square must be blue: a color attribute stays in
// force for the shapes that follow it.
TEST(SVGImage, CurrentColourAndTheColourAttribute)
{
  const char* text = R"svg(<svg width="4" height="2"><rect width="2" height="2" fill="currentcolor"/>
    <g color="#0000ff"/><rect x="2" width="2" height="2" fill="currentcolor"/></svg>)svg";
  std::unique_ptr<CNanoSVGImage> image(CNanoSVGImage::CreateFromText(text, 0x0000FF));
  ASSERT_NE(image, nullptr);
  CContext pixels(RasterizeSVG(*image, nullptr, 1.0));
  ASSERT_NE(pixels.context, nullptr);
  EXPECT_EQ(std::vector<int>(pixels.Pixel(0, 0), pixels.Pixel(0, 0) + 4), (std::vector<int>{0, 0, 255, 255}));
  EXPECT_EQ(std::vector<int>(pixels.Pixel(3, 1), pixels.Pixel(3, 1) + 4), (std::vector<int>{255, 0, 0, 255}));
}

// The raster size is the document size times the scale, rounded to whole pixels. Sizes that round
// to nothing, are negative or exceed the budget must give no bitmap.
TEST(SVGImage, RasterSizesRoundAndHostileSizesFail)
{
  struct Case
  {
    const char* size;
    double scale;
    int width, height; // 0: no bitmap
  };
  // 10.4 rounds down to 10 and 10.6 up to 11. At scale 33 the strip has just 33 x 33000 pixels and
  // fails on its side alone, while 4000 at scale 2 reaches the same 8000 x 8000 as the row before.
  // Ten times 1e308 is beyond the range of a double.
  const Case cases[] = {
      {R"svg(width="10.4" height="10.6")svg", 1.0, 10, 11},
      {R"svg(width="10" height="6")svg", 2.5, 25, 15},
      {R"svg(width="0.4" height="10")svg", 1.0, 0, 0},
      {R"svg(width="1e300" height="1e300")svg", 1.0, 0, 0},
      {R"svg(width="100000" height="100000")svg", 1.0, 0, 0},
      {R"svg(width="8000" height="8000")svg", 1.0, 0, 0}, // 64 Mi pixels: beyond the budget
      {R"svg(width="4000" height="4000")svg", 2.0, 0, 0},
      {R"svg(width="1" height="1000")svg", 33, 0, 0}, // a side beyond 32767
      {R"svg(width="10" height="10")svg", 1e308, 0, 0},
      {R"svg(width="-5" height="10")svg", 1.0, 0, 0},
  };
  for (const Case& c : cases)
  {
    const std::string text = std::string("<svg ") + c.size + "><rect width='1' height='1'/></svg>";
    std::unique_ptr<CNanoSVGImage> image(CNanoSVGImage::CreateFromText(text.c_str(), 0));
    // Parsing has to succeed even for the impossible sizes; it is the rasterizer that refuses
    // them.
    ASSERT_NE(image, nullptr) << c.size;
    bool transparent = false;
    CImageLoadReport report;
    CContext pixels(RasterizeSVG(*image, &transparent, c.scale, &report));
    if (c.width == 0)
    {
      EXPECT_EQ(pixels.context, nullptr) << c.size;
      // The flag started as false, so the rasterizer sets it even when it returns no bitmap. The
      // PNG loader does the opposite and clears it on failure.
      EXPECT_TRUE(transparent);
      // Sizes of a pixel or more are refused for the budget, and say so.
      const bool sized = image->GetWidth() * c.scale >= 0.5 && image->GetHeight() * c.scale >= 0.5;
      // Half a pixel is the least that rounds up to one. The width of 0.4 and the width of -5 stay
      // below it and count as plain failures; the other refused rows count as over budget.
      EXPECT_EQ(report.outcome, sized ? CImageLoadReport::kOverBudget : CImageLoadReport::kFailed) << c.size;
      continue;
    }
    EXPECT_EQ(report.outcome, CImageLoadReport::kLoaded);
    ASSERT_NE(pixels.context, nullptr) << c.size;
    EXPECT_EQ(pixels.context->GetWidth(), c.width) << c.size;
    EXPECT_EQ(pixels.context->GetHeight(), c.height) << c.size;
  }
}

// The focal point at x = 30 lies 20 units from the centre of a circle with radius 5. It has to be
// pulled back towards the circle's right edge, so the gradient starts there and runs to the left.
TEST(SVGImage, RadialFocalPointOutsideTheCircleIsMovedInside)
{
  const char* text = R"svg(<svg width="20" height="20"><defs><radialGradient id="g" gradientUnits="userSpaceOnUse"
    cx="10" cy="10" r="5" fx="30" fy="10"><stop offset="0" stop-color="red"/><stop offset="1" stop-color="blue"/>
    </radialGradient></defs><rect width="20" height="20" fill="url(#g)"/></svg>)svg";
  std::unique_ptr<CNanoSVGImage> image(CNanoSVGImage::CreateFromText(text, 0));
  ASSERT_NE(image, nullptr);
  CContext pixels(RasterizeSVG(*image, nullptr, 1.0));
  ASSERT_NE(pixels.context, nullptr);
  // Just inside the circle near the focal point: red; the far side: blue.
  EXPECT_GT(pixels.Pixel(14, 10)[2], 200);
  // Byte 0 is blue and byte 2 is red. The limits are loose because neither pixel lies exactly on
  // an end of the gradient.
  EXPECT_GT(pixels.Pixel(5, 10)[0], 150);
}

TEST(SVGImage, BrokenDocumentsParseToNothing)
{
  // In turn: no text, an unfinished tag, a different root element, plain text, and a rect left
  // open when the svg closes. The temporary pointer frees the image if one of them parses after
  // all.
  for (const char* text : {"", "<svg", "<html/>", "not xml", "<svg><rect width='1' height='1'></svg>"})
    EXPECT_EQ(std::unique_ptr<CNanoSVGImage>(CNanoSVGImage::CreateFromText(text, 0)), nullptr) << text;
  EXPECT_EQ(CNanoSVGImage::CreateFromText(nullptr, 0), nullptr);
  EXPECT_EQ(CNanoSVGImage::CreateFromFile("/nonexistent/file.svg"), nullptr);
  // Deep nesting and unbounded path data stop at the limits.
  std::string deep = "<svg width='4' height='4'>";
  // Two hundred nested groups around one rectangle. The markup is well formed, so its depth is the
  // only reason to drop the shape.
  for (int i = 0; i < 200; ++i)
    deep += "<g>";
  deep += "<rect width='4' height='4'/>";
  for (int i = 0; i < 200; ++i)
    deep += "</g>";
  deep += "</svg>";
  std::unique_ptr<CSVGDocument> document = ParseSVGText(deep.data(), deep.size(), 0);
  // Refusing the document and returning it without shapes are both accepted; what matters is that
  // the rectangle below the limit does not appear.
  EXPECT_TRUE(document == nullptr || document->shapes.empty());
}

// Checks the assembled text first without a source, then with one, and finally what is drawn from
// it.
TEST(CSVGSourceGraphics, BuildsTheDocumentFromItsParts)
{
  CSVGSourceGraphics graphics;
  graphics.SetSize({20, 10});
  // Without attributes of its own the document gets a viewBox equal to its size, so one unit is
  // one pixel.
  EXPECT_EQ(graphics.BuildDocumentText(true),
            "<svg width=\"20.000000\" height=\"10.000000\" viewBox=\"0 0 20.000000 10.000000\">\n</svg>\n");
  Containers::CNamedAttributes attributes;
  // A viewBox given by the source is kept, and just the width and height are added from the
  // drawer's size. The 4 x 2 units are then drawn on 20 x 10 pixels, five pixels to a unit.
  attributes.SetValue("viewBox", "0 0 4 2");
  graphics.SetSource("<rect width='4' height='2' fill='currentcolor'/>", attributes);
  EXPECT_EQ(graphics.BuildDocumentText(true), "<svg viewBox=\"0 0 4 2\" width=\"20.000000\" height=\"10.000000\">\n"
                                              "<rect width='4' height='2' fill='currentcolor'/></svg>\n");
  // The source paints with currentcolor, so this colour decides the result: 0x0000FF is red.
  graphics.SetColor(0x0000FF);
  CDIBBitmap target(Core::C2DSize(20, 10), 32);
  target.Clear();
  std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
  graphics.Draw(*surface);
  // The surface goes before the pixels are read, so that drawing on the bitmap has ended by then.
  surface.reset();
  // The rectangle fills the whole viewBox, so the middle pixel lies well inside it, away from
  // anti-aliased edges.
  EXPECT_EQ(GetPixelRGB(target, {10, 5}), Core::CColor(255, 0, 0));
}

// The content size comes from the document and not from its shapes: the rectangle is 15 units wide
// and starts at 5, but the width counted is 20.
TEST(CSVGSourceGraphics, SizesToContentWithScaleAndMargins)
{
  CSVGSourceGraphics graphics;
  Containers::CNamedAttributes attributes;
  attributes.SetValue("viewBox", "0 0 20 10");
  attributes.SetValue("width", "20");
  attributes.SetValue("height", "10");
  graphics.SetSource("<rect x='5' width='15' height='10' fill='white'/>", attributes);
  graphics.SetScale(2);
  graphics.SetHorizontalMargin(3);
  graphics.SetVerticalMargin(4);
  graphics.SizeToContent();
  EXPECT_EQ(graphics.GetEmbedded().GetSize(), Core::C2DSize(40, 20)) << "the image is drawn scaled";
  // The margins are added on both sides after scaling and are not scaled themselves: 20 * 2 + 2 *
  // 3 = 46 and 10 * 2 + 2 * 4 = 28.
  EXPECT_EQ(graphics.GetSize(), Core::C2DSize(46, 28));
  // Listens from here on, so the redraws caused by the setup above are not recorded.
  Testing::CRedrawRecorder redraws;
  graphics.GetRedrawEvent().AddListener(redraws);
  // Setting the scale it already has is no change and must not ask for a redraw.
  graphics.SetScale(2);
  EXPECT_TRUE(redraws.areas.empty());
  // The recorder is destroyed before the drawer, being declared later, so it is taken off the
  // event first.
  graphics.GetRedrawEvent().RemoveListener(&redraws);
}

// Hit tests are in the drawer's coordinates: the margins come first.
TEST(CSVGSourceGraphics, HitTestsSubtractTheMargins)
{
  CSVGSourceGraphics graphics;
  Containers::CNamedAttributes attributes;
  attributes.SetValue("viewBox", "0 0 10 10");
  graphics.SetSource("<rect width='10' height='10' fill='white'/>", attributes);
  graphics.SetHorizontalMargin(5);
  graphics.SetVerticalMargin(5);
  // Margins of 5 leave 20 x 20 pixels for the image, from 5 up to 25, two pixels to a unit.
  graphics.SetSize({30, 30});
  EXPECT_FALSE(graphics.IsOpaqueAt({2, 2}));
  EXPECT_TRUE(graphics.IsOpaqueAt({7, 7}));
  // Subtracting the margin gives 19, inside the 20 pixels. An image left at its own 10 units would
  // end at 15 and miss this point, so this also shows that it is stretched to the size.
  EXPECT_TRUE(graphics.IsOpaqueAt({24, 24}));
  EXPECT_FALSE(graphics.IsOpaqueAt({27, 27}));
  // A vector drawer declines a partial opacity and says so by returning false.
  EXPECT_FALSE(graphics.SetOpacity(0.5));
}

// A source that does not parse leaves a drawer that still answers its layout and hit-test calls,
// with empty content.
TEST(CSVGSourceGraphics, AnUnparsableSourceDrawsNothing)
{
  CSVGSourceGraphics graphics;
  Containers::CNamedAttributes attributes;
  graphics.SetSource("<rect", attributes);
  graphics.SetHorizontalMargin(2);
  graphics.SizeToContent();
  // The content counts as 0 x 0, so just the horizontal margins remain: 2 * 2 = 4 wide and nothing
  // high.
  EXPECT_EQ(graphics.GetSize(), Core::C2DSize(4, 0));
  EXPECT_TRUE(graphics.IsTransparent());
  EXPECT_FALSE(graphics.IsOpaqueAt({1, 0}));
}
} // namespace
} // namespace Korva::Graphics
