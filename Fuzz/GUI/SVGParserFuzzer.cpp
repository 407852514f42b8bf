// SVG mark-up from skins through our reader: every parsed document keeps the
// reader's limits (shapes, points, stops), holds only finite numbers, cubic
// sub-paths (a start point and groups of three), stop offsets rising within
// 0..1, parses the same way twice, and rasterises to the rounded size or to
// nothing when that size is unusable.

#include "FuzzCheck.h"

#include "Korva/Graphics/SVG/CNanoSVGImage.h"
#include "Korva/Graphics/SVG/SVGParser.h"
#include "Korva/Graphics/SVG/SVGRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {
using namespace Korva::Graphics;

void CheckGradient(const CSVGPaint& paint)
{
  if (paint.gradient == nullptr)
    return;
  KORVA_FUZZ_CHECK(paint.gradient->stops.size() <= static_cast<std::size_t>(SVGLimits::kMaxGradientStops));
  double last = 0;
  for (const CSVGGradientStop& stop : paint.gradient->stops)
  {
    KORVA_FUZZ_CHECK(stop.offset >= last && stop.offset <= 1);
    last = stop.offset;
  }
  for (double value : paint.gradient->transform)
    KORVA_FUZZ_CHECK(std::isfinite(value));
}

std::size_t CheckDocument(const CSVGDocument& document)
{
  KORVA_FUZZ_CHECK(std::isfinite(document.width) && document.width >= 0);
  KORVA_FUZZ_CHECK(std::isfinite(document.height) && document.height >= 0);
  KORVA_FUZZ_CHECK(document.shapes.size() <= static_cast<std::size_t>(SVGLimits::kMaxShapes));
  std::size_t points = 0;
  for (const CSVGShape& shape : document.shapes)
  {
    KORVA_FUZZ_CHECK(std::isfinite(shape.opacity) && shape.opacity >= 0 && shape.opacity <= 1);
    KORVA_FUZZ_CHECK(std::isfinite(shape.strokeWidth) && shape.strokeWidth >= 0);
    KORVA_FUZZ_CHECK(!shape.paths.empty());
    for (const CSVGPath& path : shape.paths)
    {
      KORVA_FUZZ_CHECK(path.points.size() % 2 == 0 && path.GetPointCount() >= 4 && path.GetPointCount() % 3 == 1);
      for (double value : path.points)
        KORVA_FUZZ_CHECK(std::isfinite(value));
      points += path.points.size() / 2;
    }
    CheckGradient(shape.fill);
    CheckGradient(shape.stroke);
  }
  KORVA_FUZZ_CHECK(points <= SVGLimits::kMaxPointsPerDocument);
  return points;
}

void CheckRaster(const std::string& text)
{
  std::unique_ptr<CNanoSVGImage> image(CNanoSVGImage::CreateFromText(text.c_str(), 0x336699));
  if (image == nullptr)
    return;
  // Small renders only: the property is the size rule, not the drawing.
  const double scale = 16 / std::max({image->GetWidth(), image->GetHeight(), 1.0});
  NativeContextRef context = RasterizeSVG(*image, nullptr, scale);
  const long width = std::lround(image->GetWidth() * scale), height = std::lround(image->GetHeight() * scale);
  if (width < 1 || height < 1)
    KORVA_FUZZ_CHECK(context == nullptr);
  else
  {
    KORVA_FUZZ_CHECK(context != nullptr && context->GetWidth() == width && context->GetHeight() == height);
  }
  if (context != nullptr)
    context->Release();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<CSVGDocument> first = ParseSVGText(text.data(), text.size(), 0x336699);
  std::unique_ptr<CSVGDocument> second = ParseSVGText(text.data(), text.size(), 0x336699);
  KORVA_FUZZ_CHECK((first == nullptr) == (second == nullptr));
  if (first == nullptr)
    return 0;
  const std::size_t points = CheckDocument(*first);
  KORVA_FUZZ_CHECK(first->shapes.size() == second->shapes.size() && CheckDocument(*second) == points);
  if (points < 20000)
    CheckRaster(text);
  return 0;
}
