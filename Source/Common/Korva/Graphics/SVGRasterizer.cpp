/*
 * Renders an SVG image into a new 32-bit native context whose sides are limited to a fixed
 * maximum. RasterizeSVGFile loads the document and passes it to RasterizeSVG, which checks both
 * sides before it makes a context, draws, and then scans the pixels. The flag is set to true
 * first, so it holds on every early return.
 */
#include "Korva/Graphics/SVGRasterizer.h"

#include "Korva/Graphics/BitmapContextFunctions.h"
#include "Korva/Graphics/CNanoSVGImage.h"
#include "Korva/Graphics/CSharedBitmap.h"
#include "Korva/Graphics/IDrawSurface.h"
#include "Korva/Graphics/ImageFileFunctions.h"

#include <cmath>
#include <memory>

namespace Korva::Graphics {
namespace {
// Rounds half away from zero; false when the result is no usable side.
bool RasterSide(double size, double scale, int& side)
{
  const double scaled = size * scale;
  // Checked before rounding, so lround gets only finite values that fit an int: 16384.4 passes and
  // rounds to 16384, while 16384.5 would become 16385.
  if (!std::isfinite(scaled) || scaled < 0.5 || scaled >= kMaxSVGRasterDimension + 0.5)
    return false;
  side = static_cast<int>(std::lround(scaled));
  return side >= 1;
}
} // namespace

NativeContextRef RasterizeSVG(const IConstSVGImage& image, bool* hasTransparency, double scale)
{
  if (hasTransparency != nullptr)
    *hasTransparency = true;
  int width = 0, height = 0;
  if (!RasterSide(image.GetWidth(), scale, width) || !RasterSide(image.GetHeight(), scale, height))
    return nullptr;
  NativeContextRef context = CreateTopDownBitmapContext(Core::C2DSize(width, height), 32);
  if (context == nullptr)
    return nullptr;
  CBitmap bitmap(context);
  {
    std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
    if (surface == nullptr)
      return nullptr;
    // Each axis has its own factor, since rounding may change the two sides by different
    // proportions.
    surface->GetTransform().Scale(width / image.GetWidth(), height / image.GetHeight());
    image.Draw(*surface);
  }
  if (hasTransparency != nullptr)
    *hasTransparency = HasTransparentPixel(bitmap);
  context->Retain(); // the bitmap's reference goes with it
  return context;
}

NativeContextRef RasterizeSVGFile(const char* path, bool* hasTransparency, double scale)
{
  if (hasTransparency != nullptr)
    *hasTransparency = true;
  std::unique_ptr<CNanoSVGImage> image(CNanoSVGImage::CreateFromFile(path));
  return image != nullptr ? RasterizeSVG(*image, hasTransparency, scale) : nullptr;
}
} // namespace Korva::Graphics
