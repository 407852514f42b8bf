/*
 * Produces the bitmaps the base class lacks in its cache. Its Get functions call these loaders
 * with m_lock held, and the loaders may call back into GetImage or GetSVGImage for their source,
 * so the lock must be one that a thread can take again while holding it. Sources fetched that way
 * get cache entries of their own, and the references held here in unique_ptr go back on return. A
 * null result means there is no such bitmap.
 */
#include "Korva/Graphics/Resources/CGraphicResourcesManager.h"

#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Graphics/Images/ImageFileFunctions.h"
#include "Korva/Graphics/SVG/SVGRasterizer.h"

#include <memory>

namespace Korva::Graphics {
ISharedBitmap* CGraphicResourcesManager::LoadImage(const CResourceKey& key, bool& hasTransparency)
{
  hasTransparency = false;
  CImageLoadReport report;
  NativeContextRef context = nullptr;
  if (IsSVGName(key.name.c_str()))
  {
    const CSVGImagePtr holder = GetSVGImage(key.name.c_str());
    if (!holder)
      return nullptr;
    context = RasterizeSVG(holder->Get(), &hasTransparency, key.scale, &report);
  }
  else if (key.scale != 1.0)
  {
    // Scaled copies start from the cached scale 1 image, so asking for 1.5 and then 2 decodes the
    // file once while that entry lasts. The transparency flag stays that of the unscaled pixels.
    std::unique_ptr<ISharedBitmap> natural(GetImage(key.name.c_str(), &hasTransparency, 1.0));
    if (natural == nullptr)
      return nullptr;
    ISharedBitmap* scaled = ScaleBitmap(*natural, key.scale, &report);
    ReportImageLoad(key.name.c_str(), key.scale, report);
    return scaled;
  }
  else
    context = LoadImageFile(key.name.c_str(), &hasTransparency, &report);
  ReportImageLoad(key.name.c_str(), key.scale, report);
  return context != nullptr ? new CSharedBitmap(context) : nullptr;
}

ISharedBitmap* CGraphicResourcesManager::LoadGrayBitmap(const CResourceKey& key)
{
  std::unique_ptr<ISharedBitmap> image(GetImage(key.name.c_str(), nullptr, key.scale));
  if (image == nullptr)
    return nullptr;
  auto* grey = new CDIBBitmap(image->GetSize(), 8);
  CopyBitmapInto(*image, *grey);
  return grey;
}

ISharedBitmap* CGraphicResourcesManager::LoadAlphaBitmap(const CResourceKey& key)
{
  bool transparent = false;
  std::unique_ptr<ISharedBitmap> image(GetImage(key.name.c_str(), &transparent, key.scale));
  // An image without a transparent pixel has no mask: the null is cached too.
  return image != nullptr && transparent ? MakeAlphaMask(*image) : nullptr;
}

ISharedBitmap* CGraphicResourcesManager::LoadComposedImage(const char* name, const char* maskName, bool& doNotCache,
                                                           bool& hasTransparency, double scale)
{
  doNotCache = false;
  std::unique_ptr<ISharedBitmap> colour(GetImage(name, &hasTransparency, scale));
  if (colour == nullptr)
    return nullptr;
  std::unique_ptr<ISharedBitmap> mask(GetImage(maskName, nullptr, scale));
  if (mask == nullptr)
  {
    // The colour image alone, asked for again next time: the mask may come.
    doNotCache = true;
    return colour.release();
  }
  // Set without looking at the mask, so even an all-white one reports transparency.
  hasTransparency = true;
  return ComposeWithMask(*colour, *mask);
}

IConstSVGImage* CGraphicResourcesManager::LoadSVGImage(const char* path) { return CNanoSVGImage::CreateFromFile(path); }
} // namespace Korva::Graphics
