// An SVG resource paints a raster of its document where the surface puts it
// on whole device pixels, and its vectors elsewhere: both must give the
// picture the vectors give. The oracle is the document's own vector drawing
// under the same transform, on the same opaque background.
#include "Common/Korva/Graphics/ImageComparison.h"
#include "Korva/Graphics/Resources/CGraphicResourcesManager.h"
#include "Korva/Graphics/Resources/ISharedImageResource.h"
#include "Korva/Graphics/SVG/CNanoSVGImage.h"
#include "Korva/Graphics/Surfaces/CScopedDrawState.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Korva/Graphics/Surfaces/DevicePlacement.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Support/TestFolder.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace Korva::Graphics {
namespace {
// Three 20 x 20 frames of a knob-like strip: translucent strokes, a gradient
// and an opacity, so that painting a raster and drawing shape after shape
// composite differently if anything is off.
const char* const kStripSVG = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="60">
  <defs><linearGradient id="g"><stop offset="0" stop-color="#40c0c8"/><stop offset="1" stop-color="#202830" stop-opacity="0.4"/></linearGradient></defs>
  <circle cx="10" cy="10" r="7.3" fill="url(#g)" stroke="#101418" stroke-width="1.3"/>
  <path d="M4.5,15.5 A7.8,7.8 0 1 1 15.5,15.5" fill="none" stroke="#eceff4" stroke-opacity="0.6" stroke-width="2.2" stroke-linecap="round"/>
  <circle cx="10" cy="30" r="6" fill="#c04020" opacity="0.7"/>
  <line x1="10" y1="30" x2="15.3" y2="24.1" stroke="white" stroke-width="1.7" stroke-linecap="round"/>
  <rect x="3.25" y="43.25" width="13.5" height="13.5" rx="3" fill="#2050a0" fill-opacity="0.8" stroke="#f0f0f0" stroke-opacity="0.5"/>
</svg>)svg";
constexpr int kFrame = 20;

// Both sides differ only in rounding: painting the raster composites the
// shapes' layer at once, the vectors composite shape after shape, and each
// translucent shape over another may round one level apart (two overlap
// here). Anything misplaced or scaled differs by far more on the edges.
const Testing::CImageTolerance kCompositingRounding = Testing::CImageTolerance::AtMost(2);

struct CPlacementCase
{
  const char* name;
  double deviceScale; // the target surface's own
  double userScaleX, userScaleY;
  double x, y; // where the resource is drawn, in user units
  double rotation;
  bool pixelAligned;
};

const CPlacementCase kPlacements[] = {
    {"scale-1-whole-place", 1, 1, 1, 3, 5, 0, true},
    {"device-scale-2", 2, 1, 1, 3, 5, 0, true},
    {"user-scale-2", 1, 2, 2, 3, 5, 0, true},
    {"stretched-across", 1, 1.5, 1, 4, 5, 0, true},
    {"scale-1.5-odd-place", 1.5, 1, 1, 3, 5, 0, false},
    {"half-pixel-place", 1, 1, 1, 3.5, 5, 0, false},
    {"rotated", 1, 1, 1, 30, 5, 90, false},
};

class CTarget
{
public:
  CTarget(double deviceScale, int width, int height)
      : m_image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width * deviceScale), int(height * deviceScale)))
  {
    cairo_surface_set_device_scale(m_image, deviceScale, deviceScale);
    cairo_t* context = cairo_create(m_image);
    cairo_set_source_rgb(context, 0.11, 0.12, 0.15);
    cairo_paint(context);
    m_surface = std::make_unique<CairoDrawSurface>(context);
    cairo_destroy(context);
  }
  ~CTarget()
  {
    m_surface.reset();
    cairo_surface_destroy(m_image);
  }
  CTarget(const CTarget&) = delete;
  CTarget& operator=(const CTarget&) = delete;

  IDrawSurface& Surface() { return *m_surface; }
  Testing::CImageView Image() { return Testing::ImageOf(m_image); }

private:
  cairo_surface_t* m_image;
  std::unique_ptr<CairoDrawSurface> m_surface;
};

class SharedSVGResource : public ::testing::Test
{
protected:
  SharedSVGResource() { std::ofstream(m_path) << kStripSVG; }

  // What the case's drawing gives on a fresh target.
  Testing::CImageView Draw(CTarget& target, const CPlacementCase& c, const std::function<void(IDrawSurface&)>& draw)
  {
    IDrawSurface& surface = target.Surface();
    const CScopedDrawState saved(surface);
    surface.GetTransform().Scale(c.userScaleX, c.userScaleY);
    surface.GetTransform().Translate(c.x, c.y);
    if (c.rotation != 0)
      surface.GetTransform().Rotate(c.rotation);
    draw(surface);
    return target.Image();
  }

  Korva::Testing::CTestFolder m_folder;
  const std::string m_path = m_folder.Join("strip.svg");
  CGraphicResourcesManager m_manager;
};

TEST_F(SharedSVGResource, PlacementsOnWholeDevicePixelsAreTold)
{
  for (const CPlacementCase& c : kPlacements)
  {
    CTarget target(c.deviceScale, 80, 80);
    std::optional<CDevicePlacement> found;
    Draw(target, c, [&](IDrawSurface& surface) { found = GetDevicePlacement(surface); });
    EXPECT_EQ(found.has_value() && found->IsPixelAlignedFor(kFrame, 3 * kFrame), c.pixelAligned) << c.name;
    if (c.rotation == 0)
    {
      ASSERT_TRUE(found.has_value()) << c.name;
      EXPECT_DOUBLE_EQ(found->scaleX, c.deviceScale * c.userScaleX) << c.name;
      EXPECT_DOUBLE_EQ(found->originY, c.deviceScale * c.userScaleY * c.y) << c.name;
    }
  }
}

// A target that keeps vectors (a recording surface, as PDF and SVG ones do)
// has no device pixels: the resource must draw its vectors there.
TEST_F(SharedSVGResource, VectorTargetsHaveNoPixelPlacement)
{
  cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  cairo_t* context = cairo_create(recording);
  {
    CairoDrawSurface surface(context);
    surface.GetTransform().Translate(3, 5);
    EXPECT_FALSE(GetDevicePlacement(surface).has_value());
  }
  cairo_destroy(context);
  cairo_surface_destroy(recording);
}

TEST_F(SharedSVGResource, DrawsTheVectorsPictureAtEveryPlacement)
{
  std::unique_ptr<ISharedImageResource> resource(m_manager.CreateImageResource(m_path.c_str(), 1.0));
  std::unique_ptr<CNanoSVGImage> vectors(CNanoSVGImage::CreateFromFile(m_path.c_str()));
  ASSERT_NE(resource, nullptr);
  ASSERT_NE(vectors, nullptr);
  for (const CPlacementCase& c : kPlacements)
  {
    // Twice: the raster is made by the first drawing and reused by the next.
    for (int pass = 0; pass < 2; ++pass)
    {
      CTarget ours(c.deviceScale, 80, 80), oracle(c.deviceScale, 80, 80);
      const Testing::CImageView drawn = Draw(ours, c, [&](IDrawSurface& s) { resource->Draw(s); });
      const Testing::CImageView expected = Draw(oracle, c, [&](IDrawSurface& s) { vectors->Draw(s); });
      EXPECT_TRUE(Testing::ImagesMatch(drawn, expected,
                                       c.pixelAligned ? kCompositingRounding : Testing::CImageTolerance::Exact(),
                                       std::string(c.name) + "-pass" + std::to_string(pass)));
    }
  }
}

// A film strip's frame: the part clipped out of the whole strip, at display
// scales 1 and 2, at a whole place and half a pixel off.
TEST_F(SharedSVGResource, DrawsEachFilmStripFrameAsTheVectorsDo)
{
  std::unique_ptr<ISharedImageResource> resource(m_manager.CreateImageResource(m_path.c_str(), 1.0));
  std::unique_ptr<CNanoSVGImage> vectors(CNanoSVGImage::CreateFromFile(m_path.c_str()));
  ASSERT_NE(resource, nullptr);
  ASSERT_NE(vectors, nullptr);
  for (const CPlacementCase& c : {kPlacements[0], kPlacements[1], kPlacements[5]})
    for (int frame = 0; frame < 3; ++frame)
    {
      const Geometry::Rectangle<double> part{0.0, static_cast<double>(frame * kFrame), double{kFrame}, double{kFrame}};
      CTarget ours(c.deviceScale, 40, 40), oracle(c.deviceScale, 40, 40);
      const Testing::CImageView drawn = Draw(ours, c, [&](IDrawSurface& s) { resource->DrawPart(s, part, 2, 3); });
      const Testing::CImageView expected = Draw(oracle, c, [&](IDrawSurface& s) {
        s.GetTransform().Translate(2, 3 - frame * kFrame);
        s.GetPath().Clear();
        s.GetPath().Rectangle(0, frame * kFrame, kFrame, kFrame);
        s.ClipWithPath();
        vectors->Draw(s);
      });
      EXPECT_TRUE(Testing::ImagesMatch(drawn, expected,
                                       c.pixelAligned ? kCompositingRounding : Testing::CImageTolerance::Exact(),
                                       std::string(c.name) + "-frame" + std::to_string(frame)));
    }
}
} // namespace
} // namespace Korva::Graphics
