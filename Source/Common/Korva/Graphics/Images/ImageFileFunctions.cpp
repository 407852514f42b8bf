/*
 * Loads image files and derives new bitmaps from existing ones: masked, scaled, reduced to alpha
 * or copied. Loading picks a decoder by file extension and reports through one optional structure.
 * The pixel routines read 32-bit memory directly where they can and otherwise paint the source
 * into a 32-bit copy first. Those that write bytes past cairo mark the surface dirty afterwards,
 * and functions returning a raw bitmap pointer leave it to the caller to delete.
 */
#include "Korva/Graphics/Images/ImageFileFunctions.h"

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Graphics/Bitmaps/BitmapContextFunctions.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Korva/Graphics/Surfaces/IDrawPattern.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"
#include "Korva/Graphics/Bitmaps/IRGBPixelAccess.h"
#include "Korva/Graphics/SVG/SVGRasterizer.h"
#include "Korva/System/Files/PathUtilities.h"

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace Korva::Graphics {
namespace {
int RoundHalfAway(double value) { return static_cast<int>(std::lround(value)); }

bool HasAddressablePixels32(const IBitmap& bitmap)
{
  return bitmap.GetBitsPerPixel() == 32 && bitmap.GetPixels() != nullptr;
}

// Paints the source at the given size into a new cleared 32-bit bitmap.
// Scaled sources are padded at their edges, so that a border pixel keeps its
// own value instead of fading into the transparent outside.
std::unique_ptr<CDIBBitmap> PaintInto32(const IBitmap& source, const Core::C2DSize& size)
{
  auto copy = std::make_unique<CDIBBitmap>(size, 32);
  copy->Clear();
  const Core::C2DSize sourceSize = source.GetSize();
  std::unique_ptr<IDrawSurface> surface(copy->CreateDrawSurface());
  if (surface != nullptr && sourceSize.width > 0 && sourceSize.height > 0)
  {
    surface->GetTransform().Scale(double(size.width) / sourceSize.width, double(size.height) / sourceSize.height);
    surface->GetSource().SetBitmap(source, 0, 0, kExtendPad, kFilterBilinear);
    surface->GetPath().Clear();
    surface->GetPath().Rectangle(0, 0, sourceSize.width, sourceSize.height);
    surface->FillPath();
  }
  return copy;
}

// Rows may be padded, so the context's own figure is used where there is one. The fallback of four
// bytes per pixel fits only 32-bit bitmaps.
int RowBytes(const IBitmap& bitmap)
{
  return bitmap.GetNativeContext() != nullptr ? bitmap.GetNativeContext()->GetBytesPerRow() : bitmap.GetSize().width * 4;
}

// Grey contexts here keep one byte per pixel that cairo treats as coverage,
// so painting colour into them would keep only its alpha: grey levels are
// stored directly, (b + 2 g + r) / 4 like the grey pixel accessor, or the
// alpha byte for masks.
void StoreGreyLevels(const IBitmap& source32, IBitmap& grey, bool fromAlpha)
{
  const Core::C2DSize size = grey.GetSize();
  const auto* in = static_cast<const unsigned char*>(source32.GetPixels());
  auto* out = static_cast<unsigned char*>(grey.GetPixels());
  // The loop reads and writes by the grey bitmap's size, so a source of another size is refused
  // and nothing is stored.
  if (in == nullptr || out == nullptr || source32.GetSize() != size)
    return;
  const int inStride = RowBytes(source32), outStride = RowBytes(grey);
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x)
    {
      // The row offset is computed as std::size_t, so it can't overflow an int in a large bitmap.
      const unsigned char* p = in + std::size_t(y) * inStride + x * 4;
      out[std::size_t(y) * outStride + x] =
          static_cast<unsigned char>(fromAlpha ? p[3] : (p[0] + 2 * p[1] + p[2]) / 4);
    }
  // cairo has to be told that the pixels were changed without its drawing calls.
  cairo_surface_mark_dirty(grey.GetNativeContext()->GetSurface());
}

// The platform decoder reads a whole file before we see its size: a PNG
// file's header is judged against the budget first.
NativeContextRef LoadWithPlatformDecoder(const char* path, bool* hasTransparency, CImageLoadReport* report)
{
  std::uint32_t width = 0, height = 0;
  // A file whose header can't be read as PNG goes on to the decoder unjudged.
  if (ReadPNGHeaderSize(path, width, height) && !IsWithinImageBudget(width, height))
  {
    if (report != nullptr)
      *report = CImageLoadReport{CImageLoadReport::kOverBudget, double(width), double(height)};
    return nullptr;
  }
  NativeContextRef context = LoadImageFileAsBitmapContext(path, hasTransparency);
  // When decoding fails the report is left alone and keeps the kFailed that LoadImageFile set.
  if (report != nullptr && context != nullptr)
    *report = CImageLoadReport{CImageLoadReport::kLoaded, double(context->GetWidth()), double(context->GetHeight())};
  return context;
}
} // namespace

NativeContextRef LoadImageFile(const char* path, bool* hasTransparency, CImageLoadReport* report)
{
  // Both outputs are set before anything can fail, so an early return already carries a proper
  // answer.
  if (hasTransparency != nullptr)
    *hasTransparency = false;
  if (report != nullptr)
    *report = CImageLoadReport{CImageLoadReport::kFailed};
  if (path == nullptr || *path == '\0')
    return nullptr;
  Core::CCharString extension;
  extension.AttachBuffer(System::GetExtension(Core::CCharString(path)), -1);
  // Lets ".PNG" and ".png" take the same way.
  extension.MakeLower();
  if (extension == ".png")
    return LoadPNGFile(path, hasTransparency, report);
  if (extension == ".svg")
    return RasterizeSVGFile(path, hasTransparency, 1.0, report);
  return LoadWithPlatformDecoder(path, hasTransparency, report);
}

// The mask's brightness becomes the alpha of the result, white being opaque and black transparent;
// the colour image's own alpha isn't read. Returns null for an empty colour image or when pixels
// can't be reached.
ISharedBitmap* ComposeWithMask(const IBitmap& colour, const IBitmap& mask)
{
  const Core::C2DSize size = colour.GetSize();
  if (size.width <= 0 || size.height <= 0)
    return nullptr;
  std::unique_ptr<CDIBBitmap> colourCopy, maskCopy;
  const IBitmap* colourPixels = &colour;
  const IBitmap* maskPixels = &mask;
  if (!HasAddressablePixels32(colour))
  {
    colourCopy = PaintInto32(colour, size);
    colourPixels = colourCopy.get();
  }
  // The mask is read pixel for pixel against the colour image: one of
  // another size is scaled to it, never read past its end.
  if (!HasAddressablePixels32(mask) || mask.GetSize() != size)
  {
    maskCopy = PaintInto32(mask, size);
    maskPixels = maskCopy.get();
  }
  auto result = std::make_unique<CDIBBitmap>(size, 32);
  auto* out = static_cast<unsigned char*>(result->GetPixels());
  const auto* in = static_cast<const unsigned char*>(colourPixels->GetPixels());
  const auto* m = static_cast<const unsigned char*>(maskPixels->GetPixels());
  if (out == nullptr || in == nullptr || m == nullptr)
    return nullptr;
  const int outStride = RowBytes(*result), inStride = RowBytes(*colourPixels), maskStride = RowBytes(*maskPixels);
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x)
    {
      const unsigned char* c = in + std::size_t(y) * inStride + x * 4;
      const unsigned char* k = m + std::size_t(y) * maskStride + x * 4;
      unsigned char* o = out + std::size_t(y) * outStride + x * 4;
      const unsigned alpha = (k[0] + 2 * k[1] + k[2]) / 4;
      // Colour is stored multiplied by alpha, as cairo's 32-bit format expects: a mask grey of 128
      // gives alpha 128, and a colour value of 200 becomes 200 * 128 / 255 = 100.
      o[0] = static_cast<unsigned char>(c[0] * alpha / 255);
      o[1] = static_cast<unsigned char>(c[1] * alpha / 255);
      o[2] = static_cast<unsigned char>(c[2] * alpha / 255);
      o[3] = static_cast<unsigned char>(alpha);
    }
  cairo_surface_mark_dirty(result->GetNativeContext()->GetSurface());
  return result.release();
}

ISharedBitmap* MakeAlphaMask(const IBitmap& bitmap)
{
  const Core::C2DSize size = bitmap.GetSize();
  if (size.width <= 0 || size.height <= 0)
    return nullptr;
  // Painting a copy gives every source the same 32-bit layout, whose fourth byte is the alpha
  // StoreGreyLevels picks.
  std::unique_ptr<CDIBBitmap> painted = PaintInto32(bitmap, size);
  auto mask = std::make_unique<CDIBBitmap>(size, 8);
  if (mask->GetPixels() == nullptr || painted->GetPixels() == nullptr)
    return nullptr;
  StoreGreyLevels(*painted, *mask, true);
  return mask.release();
}

// An 8-bit destination receives the source scaled to its size. Any other gets it unscaled at the
// top left corner, and what lies beyond the source's size is left as it was.
void CopyBitmapInto(const IBitmap& source, IBitmap& destination)
{
  if (destination.GetBitsPerPixel() == 8 && destination.GetNativeContext() != nullptr)
  {
    if (HasAddressablePixels32(source) && source.GetSize() == destination.GetSize())
      StoreGreyLevels(source, destination, false);
    else
      StoreGreyLevels(*PaintInto32(source, destination.GetSize()), destination, false);
    return;
  }
  std::unique_ptr<IDrawSurface> surface(destination.CreateDrawSurface());
  if (surface == nullptr)
    return;
  const Core::C2DSize size = source.GetSize();
  surface->GetSource().SetBitmap(source, 0, 0, kExtendNone, kFilterBilinear);
  surface->GetPath().Clear();
  surface->GetPath().Rectangle(0, 0, size.width, size.height);
  surface->ClipWithPath();
  surface->Paint();
}

ISharedBitmap* ScaleBitmap(const IBitmap& bitmap, double scale, CImageLoadReport* report)
{
  const Core::C2DSize size = bitmap.GetSize();
  const double width = size.width * scale, height = size.height * scale;
  // Starts as a failure with the size asked for; the later exits overwrite it.
  if (report != nullptr)
    *report = CImageLoadReport{CImageLoadReport::kFailed, width, height};
  // Half a pixel is the least that rounds to 1. Written as a negation, the test also turns away
  // sizes that are no number.
  if (!(width >= 0.5 && height >= 0.5))
    return nullptr;
  // Rounded and judged as doubles, so that an enormous size is refused before it is converted to
  // int or allocated.
  const double roundedWidth = std::round(width), roundedHeight = std::round(height);
  if (!IsWithinImageBudget(roundedWidth, roundedHeight))
  {
    if (report != nullptr)
      *report = CImageLoadReport{CImageLoadReport::kOverBudget, roundedWidth, roundedHeight};
    return nullptr;
  }
  const Core::C2DSize scaled(RoundHalfAway(width), RoundHalfAway(height));
  auto result = std::make_unique<CDIBBitmap>(scaled, bitmap.GetBitsPerPixel() == 8 ? 8 : 32);
  result->Clear();
  std::unique_ptr<IDrawSurface> surface(result->CreateDrawSurface());
  if (surface == nullptr)
    return nullptr;
  // Padded: the clip below ends the image, and edge pixels keep their value.
  surface->GetTransform().Scale(double(scaled.width) / size.width, double(scaled.height) / size.height);
  surface->GetSource().SetBitmap(bitmap, 0, 0, kExtendPad, kFilterBilinear);
  surface->GetPath().Clear();
  surface->GetPath().Rectangle(0, 0, size.width, size.height);
  surface->ClipWithPath();
  surface->Paint();
  if (report != nullptr)
    *report = CImageLoadReport{CImageLoadReport::kLoaded, double(scaled.width), double(scaled.height)};
  return result.release();
}

Core::CColor GetPixelRGB(const IBitmap& bitmap, const Core::C2DPoint& point)
{
  const Core::C2DSize size = bitmap.GetSize();
  // Outside the bitmap, as when no pixel access is available, the answer is black.
  if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height)
    return Core::CColor(0, 0, 0);
  std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
  return access != nullptr ? access->GetPixel(point) : Core::CColor(0, 0, 0);
}

bool IsBrightPixel(const IBitmap& bitmap, const Core::C2DPoint& point)
{
  const Core::CColor colour = GetPixelRGB(bitmap, point);
  const int brightness = (colour.red + 2 * colour.green + colour.blue) / 4;
  // The average must exceed 51 of 255, with green counting double. Pure red gives 255 / 4 = 63 and
  // is bright; a point outside reads as black and isn't.
  return brightness / 255.0 > 0.2;
}

bool HasTransparentPixel(const IBitmap& bitmap)
{
  const auto* pixels = static_cast<const unsigned char*>(bitmap.GetPixels());
  // Pixels that can't be examined count as transparent, so false is a proven answer.
  if (pixels == nullptr || bitmap.GetBitsPerPixel() != 32)
    return true;
  const Core::C2DSize size = bitmap.GetSize();
  const int stride = RowBytes(bitmap);
  for (int x = 0; x < size.width; ++x)
    for (int y = 0; y < size.height; ++y)
      if (pixels[std::size_t(y) * stride + x * 4 + 3] < 255)
        return true;
  return false;
}

std::int64_t GetBitmapMemorySize(const ISharedBitmap* bitmap)
{
  if (bitmap == nullptr)
    return 0;
  const Core::C2DSize size = bitmap->GetSize();
  // Counted in 64 bits and without row padding: 256 x 256 at 32 bits is 262144 bytes.
  return std::int64_t(size.width) * size.height * bitmap->GetBitsPerPixel() / 8;
}
} // namespace Korva::Graphics
