/*
 * Renders an SVG image into a new 32-bit native context, once its rounded size has passed the
 * image budget. RasterizeSVGFile loads the document and passes it to RasterizeSVG, which makes the
 * context, draws through a short-lived surface and then scans the pixels for transparency. The
 * flag and the report are set to their failure values first, so an early return needs no clean-up
 * of them.
 */
#include "Korva/Graphics/SVG/SVGRasterizer.h"

#include "Korva/Graphics/Bitmaps/BitmapContextFunctions.h"
#include "Korva/Graphics/SVG/CNanoSVGImage.h"
#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"
#include "Korva/Graphics/Images/ImageFileFunctions.h"

#include <cmath>
#include <memory>

namespace Korva::Graphics {
namespace {
// Each side scaled and rounded half away from zero.
double RasterSide(double size, double scale) { return std::round(size * scale); }

void Report(CImageLoadReport* report, CImageLoadReport::EOutcome outcome, double width, double height)
{
  if (report != nullptr)
    *report = CImageLoadReport{outcome, width, height};
}
} // namespace

NativeContextRef RasterizeSVG(const IConstSVGImage& image, bool* hasTransparency, double scale,
                              CImageLoadReport* report)
{
  if (hasTransparency != nullptr)
    *hasTransparency = true;
  const double sideX = RasterSide(image.GetWidth(), scale), sideY = RasterSide(image.GetHeight(), scale);
  Report(report, CImageLoadReport::kFailed, sideX, sideY);
  // Negated so that a NaN side is refused too. A side of 0.4 rounds to 0 and ends here; 0.5 rounds
  // to 1 and goes on.
  if (!(sideX >= 1 && sideY >= 1))
    return nullptr;
  if (!IsWithinImageBudget(sideX, sideY))
  {
    Report(report, CImageLoadReport::kOverBudget, sideX, sideY);
    return nullptr;
  }
  const int width = static_cast<int>(sideX), height = static_cast<int>(sideY);
  NativeContextRef context = CreateTopDownBitmapContext(Core::C2DSize(width, height), 32);
  if (context == nullptr)
    return nullptr;
  CBitmap bitmap(context);
  {
    // The inner scope destroys the surface before the pixels are scanned.
    std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
    if (surface == nullptr)
      return nullptr;
    // Uses the rounded sides rather than scale, so the drawing fills whole pixels: a width of 10.4
    // at scale 1 gives 10 pixels and the factor 10 / 10.4.
    surface->GetTransform().Scale(width / image.GetWidth(), height / image.GetHeight());
    image.Draw(*surface);
  }
  if (hasTransparency != nullptr)
    *hasTransparency = HasTransparentPixel(bitmap);
  context->Retain(); // the bitmap's reference goes with it
  Report(report, CImageLoadReport::kLoaded, sideX, sideY);
  return context;
}

NativeContextRef RasterizeSVGFile(const char* path, bool* hasTransparency, double scale, CImageLoadReport* report)
{
  if (hasTransparency != nullptr)
    *hasTransparency = true;
  Report(report, CImageLoadReport::kFailed, 0, 0);
  std::unique_ptr<CNanoSVGImage> image(CNanoSVGImage::CreateFromFile(path));
  return image != nullptr ? RasterizeSVG(*image, hasTransparency, scale, report) : nullptr;
}
} // namespace Korva::Graphics
