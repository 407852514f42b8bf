/*
 * Caches bitmaps by name and scale and SVG images by name alone, and creates resources on top of
 * them. On a miss, a Get function calls a Load function of the derived class under m_lock; the
 * Store functions then keep one reference in the map and leave the loader's to the caller. Grey
 * copies and alpha masks live in m_bitmaps, plain and composed images in m_images. Storing adds to
 * m_bytesInUse and purging subtracts from it, while a trim drops only what nobody outside the
 * cache holds.
 */
#include "Korva/Graphics/Resources/CGraphicResourcesManagerBase.h"

#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Graphics/Resources/CSharedBitmapResource.h"
#include "Korva/Graphics/SVG/CSharedSVGResource.h"
#include "Korva/Graphics/Images/ImageFileFunctions.h"

#include <cstdio>
#include <cstring>

namespace Korva::Graphics {
namespace {
bool IsEmptyName(const char* name) { return name == nullptr || *name == '\0'; }

// Callers own what they get and release it with delete, so a cached pointer is never handed out
// itself, only a share of it.
ISharedBitmap* NewReference(ISharedBitmap* bitmap) { return bitmap != nullptr ? bitmap->Share() : nullptr; }

// "a.png" with mask "m.png" gives "a.png<+>m.png", which keeps the pair apart from the plain
// "a.png" entry in the same map.
std::string ComposedName(const char* name, const char* maskName) { return std::string(name) + "<+>" + maskName; }
} // namespace

std::size_t CResourceKeyHash::operator()(const CResourceKey& key) const
{
  std::uint64_t h = 14695981039346656037ull;
  // Reading bytes as unsigned keeps those above 127 from being sign-extended to 64 bits where char
  // is signed.
  for (unsigned char c : key.name)
  {
    h ^= c;
    h *= 1099511628211ull;
  }
  // 0.0 and -0.0 compare equal but differ in their bits; leaving s at 0 for both gives them the
  // same hash.
  std::uint64_t s = 0;
  if (key.scale != 0)
    std::memcpy(&s, &key.scale, sizeof s);
  h ^= s + 0x9e3779b9 + (h << 6) + (h >> 2);
  return static_cast<std::size_t>(h);
}

CGraphicResourcesManagerBase::CGraphicResourcesManagerBase()
{
  Core::CScopedLock lock(m_lock);
  m_bitmaps.max_load_factor(1.0f);
  m_images.max_load_factor(1.0f);
  m_svgImages.max_load_factor(1.0f);
}

// The derived loaders are already gone at this point, so nothing on this path may call a Load
// function; purging only releases.
CGraphicResourcesManagerBase::~CGraphicResourcesManagerBase() { PurgeOwnEntries(true); }

bool CGraphicResourcesManagerBase::IsSVGName(const char* name)
{
  // Only the last extension counts, and case matters: "a.svg" passes, while "a.SVG" and
  // "a.svg.png" take the ordinary bitmap path.
  const char* dot = name != nullptr ? std::strrchr(name, '.') : nullptr;
  return dot != nullptr && std::strcmp(dot, ".svg") == 0;
}

void CGraphicResourcesManagerBase::ReportImageLoad(const char* name, double scale,
                                                   const CImageLoadReport& report) const
{
  // Read once, so that the null test and the call below use the same pointer even if the log is
  // replaced meanwhile.
  Core::IMessageLog* log = m_messageLog.load();
  if (log == nullptr || report.outcome != CImageLoadReport::kOverBudget)
    return;
  char atScale[48] = "";
  if (scale != 1.0)
    std::snprintf(atScale, sizeof atScale, " at scale %.6g", scale);
  // A very long name is cut off by snprintf together with the sizes after it; the text stays
  // terminated.
  char text[1024];
  std::snprintf(text, sizeof text,
                "The image \"%s\" is not loaded: it would decode to %.10g x %.10g pixels%s, more than the %lld "
                "pixels (and %d per side) one image may have",
                name != nullptr ? name : "", report.width, report.height, atScale,
                static_cast<long long>(kMaxDecodedPixels), kMaxDecodedDimension);
  log->AddMessage(Core::IMessageLog::kError, text, 0);
}

std::int64_t CGraphicResourcesManagerBase::GetBytesInUse() const
{
  Core::CScopedLock lock(const_cast<System::CCriticalSection&>(m_lock));
  return m_bytesInUse;
}

// The key must not be in the map yet, since assigning over an entry would lose its pointer without
// a delete; callers look it up first. A null bitmap is stored as well, so a failed load is
// answered from the cache instead of being tried again.
ISharedBitmap* CGraphicResourcesManagerBase::StoreBitmap(const CResourceKey& key, ISharedBitmap* bitmap)
{
  m_bitmaps[key] = NewReference(bitmap);
  m_bytesInUse += GetBitmapMemorySize(bitmap);
  return bitmap;
}

ISharedBitmap* CGraphicResourcesManagerBase::StoreImage(const CResourceKey& key, ISharedBitmap* bitmap,
                                                        bool hasTransparency)
{
  m_images[key] = CImageEntry{NewReference(bitmap), hasTransparency};
  m_bytesInUse += GetBitmapMemorySize(bitmap);
  return bitmap;
}

ISharedBitmap* CGraphicResourcesManagerBase::GetImage(const char* name, bool* hasTransparency, double scale)
{
  if (hasTransparency != nullptr)
    *hasTransparency = false;
  if (IsEmptyName(name))
    return nullptr;
  // Held through the load, so a second thread asking for the same image waits and then finds the
  // entry. No iterator may be kept across LoadImage, because its nested GetImage can insert into
  // m_images and rehash it.
  Core::CScopedLock lock(m_lock);
  const CResourceKey key{name, scale};
  if (const auto found = m_images.find(key); found != m_images.end())
  {
    if (hasTransparency != nullptr)
      *hasTransparency = found->second.hasTransparency;
    return NewReference(found->second.bitmap);
  }
  bool transparent = false;
  ISharedBitmap* bitmap = LoadImage(key, transparent);
  if (hasTransparency != nullptr)
    *hasTransparency = transparent;
  return StoreImage(key, bitmap, transparent);
}

ISharedBitmap* CGraphicResourcesManagerBase::GetGrayBitmap(const char* name, double scale)
{
  if (IsEmptyName(name))
    return nullptr;
  Core::CScopedLock lock(m_lock);
  const CResourceKey key{name, scale};
  if (const auto found = m_bitmaps.find(key); found != m_bitmaps.end())
    return NewReference(found->second);
  return StoreBitmap(key, LoadGrayBitmap(key));
}

ISharedBitmap* CGraphicResourcesManagerBase::GetAlphaBitmap(const char* name, double scale)
{
  if (IsEmptyName(name))
    return nullptr;
  Core::CScopedLock lock(m_lock);
  // The suffix separates the mask from the grey copy of the same name in m_bitmaps. The loader
  // below gets the plain name, which is the one that can be opened.
  const CResourceKey key{std::string(name) + ":alpha", scale};
  if (const auto found = m_bitmaps.find(key); found != m_bitmaps.end())
    return NewReference(found->second);
  return StoreBitmap(key, LoadAlphaBitmap(CResourceKey{name, scale}));
}

ISharedBitmap* CGraphicResourcesManagerBase::GetComposedImage(const char* name, const char* maskName,
                                                              bool* hasTransparency, double scale)
{
  if (IsEmptyName(maskName))
    return GetImage(name, hasTransparency, scale);
  if (hasTransparency != nullptr)
    *hasTransparency = false;
  if (IsEmptyName(name))
    return nullptr;
  Core::CScopedLock lock(m_lock);
  const CResourceKey key{ComposedName(name, maskName), scale};
  if (const auto found = m_images.find(key); found != m_images.end())
  {
    if (hasTransparency != nullptr && found->second.bitmap != nullptr)
      *hasTransparency = found->second.hasTransparency;
    return NewReference(found->second.bitmap);
  }
  bool doNotCache = false, transparent = false;
  ISharedBitmap* bitmap = LoadComposedImage(name, maskName, doNotCache, transparent, scale);
  if (hasTransparency != nullptr)
    *hasTransparency = transparent;
  // An uncached result goes out with the loader's only reference, so the next call composes again
  // and its bytes are not counted.
  return doNotCache ? bitmap : StoreImage(key, bitmap, transparent);
}

CSVGImagePtr CGraphicResourcesManagerBase::GetSVGImage(const char* name)
{
  if (name == nullptr)
    return nullptr;
  Core::CScopedLock lock(m_lock);
  if (const auto found = m_svgImages.find(name); found != m_svgImages.end())
    return found->second;
  IConstSVGImage* image = LoadSVGImage(name);
  // Unlike a failed bitmap, a failed SVG leaves no entry and is read again on the next call. It
  // also means that the map holds no null holder, which PurgeLocked relies on.
  if (image == nullptr)
    return nullptr;
  // Made with no reference: the map's holder takes the first.
  return m_svgImages[name] = new CSVGImageHolder(image, 0);
}

// Expects m_lock to be held. It never goes to a file: without a scale 1 entry to scale from, the
// answer is null, as names such as "a.png:alpha" are cache keys and not paths.
ISharedBitmap* CGraphicResourcesManagerBase::FindScaledInBitmapMap(const CResourceKey& key)
{
  if (const auto found = m_bitmaps.find(key); found != m_bitmaps.end())
    return NewReference(found->second);
  if (key.scale == 1.0)
    return nullptr;
  const auto natural = m_bitmaps.find(CResourceKey{key.name, 1.0});
  if (natural == m_bitmaps.end() || natural->second == nullptr)
    return nullptr;
  CImageLoadReport report;
  ISharedBitmap* scaled = ScaleBitmap(*natural->second, key.scale, &report);
  ReportImageLoad(key.name.c_str(), key.scale, report);
  // Stored even when scaling was refused, so an oversized request is reported once and then
  // answered with null.
  return StoreBitmap(key, scaled);
}

ISharedBitmap* CGraphicResourcesManagerBase::FindScaledInImageMap(const CResourceKey& key)
{
  if (const auto found = m_images.find(key); found != m_images.end())
    return NewReference(found->second.bitmap);
  if (key.scale == 1.0)
    return nullptr;
  const auto natural = m_images.find(CResourceKey{key.name, 1.0});
  if (natural == m_images.end() || natural->second.bitmap == nullptr)
    return nullptr;
  // Scaling does not test the pixels again; the copy inherits the flag of the scale 1 image.
  const bool transparent = natural->second.hasTransparency;
  CImageLoadReport report;
  ISharedBitmap* scaled = ScaleBitmap(*natural->second.bitmap, key.scale, &report);
  ReportImageLoad(key.name.c_str(), key.scale, report);
  return StoreImage(key, scaled, transparent);
}

ISharedBitmap* CGraphicResourcesManagerBase::FindScaledBitmap(const char* name, bool grayBitmaps, double scale)
{
  if (IsEmptyName(name))
    return nullptr;
  // SVG names go through GetImage, which renders them at the wanted scale and loads them if
  // needed, where the maps would only enlarge cached pixels.
  if (!grayBitmaps && IsSVGName(name))
    return GetImage(name, nullptr, scale);
  Core::CScopedLock lock(m_lock);
  const CResourceKey key{name, scale};
  return grayBitmaps ? FindScaledInBitmapMap(key) : FindScaledInImageMap(key);
}

ISharedBitmap* CGraphicResourcesManagerBase::GetScaledBitmap(const char* name, bool grayBitmaps, double scale)
{
  return FindScaledBitmap(name, grayBitmaps, scale);
}

namespace {
// SVG names above scale 1 are rendered at their scale rather than enlarged.
void ChooseScales(const char* name, double scale, double& loadScale, double& displayScale)
{
  // The product of both results is always the requested scale: "a.svg" at 2 loads at 2 and
  // displays at 1, "a.svg" at 0.5 loads at 1 and displays at 0.5, and "a.png" at 2 loads at 1 and
  // displays at 2.
  const bool render = CGraphicResourcesManagerBase::IsSVGName(name) && scale > 1;
  loadScale = render ? scale : 1.0;
  displayScale = render ? 1.0 : scale;
}
} // namespace

ISharedImageResource* CGraphicResourcesManagerBase::CreateGrayBitmapResource(const char* name, double scale)
{
  double loadScale = 1, displayScale = 1;
  ChooseScales(name, scale, loadScale, displayScale);
  ISharedBitmap* bitmap = GetGrayBitmap(name, loadScale);
  if (bitmap == nullptr)
    return nullptr;
  return new CSharedBitmapResource(bitmap, true, loadScale, displayScale, false, this, name);
}

// The mask's entries are named name + ":alpha": rescaled copies come from
// them, not from the grey copy's entries of the plain name.
ISharedImageResource* CGraphicResourcesManagerBase::CreateAlphaBitmapResource(const char* name, double scale)
{
  double loadScale = 1, displayScale = 1;
  ChooseScales(name, scale, loadScale, displayScale);
  ISharedBitmap* bitmap = GetAlphaBitmap(name, loadScale);
  if (bitmap == nullptr)
    return nullptr;
  // A null name cannot get this far, since GetAlphaBitmap has already answered null for it.
  const std::string maskName = std::string(name) + ":alpha";
  return new CSharedBitmapResource(bitmap, true, loadScale, displayScale, false, this, maskName.c_str());
}

ISharedImageResource* CGraphicResourcesManagerBase::CreateImageResource(const char* name, double scale)
{
  if (IsSVGName(name))
  {
    // The resource keeps the SVG image itself with its scale, so no pixels are made here and
    // ChooseScales is not needed.
    const CSVGImagePtr holder = GetSVGImage(name);
    return holder ? new CSharedSVGResource(holder, scale, this, name) : nullptr;
  }
  bool transparent = false;
  ISharedBitmap* bitmap = GetImage(name, &transparent, 1.0);
  if (bitmap == nullptr)
    return nullptr;
  return new CSharedBitmapResource(bitmap, false, 1.0, scale, transparent, this, name);
}

ISharedImageResource* CGraphicResourcesManagerBase::CreateComposedImageResource(const char* name,
                                                                                const char* maskName, double scale)
{
  if (IsEmptyName(maskName))
    return CreateImageResource(name, scale);
  // A mask works on pixels, so an SVG colour image has to become a bitmap here, unlike in
  // CreateImageResource.
  double loadScale = 1, displayScale = 1;
  ChooseScales(name, scale, loadScale, displayScale);
  bool transparent = false;
  ISharedBitmap* bitmap = GetComposedImage(name, maskName, &transparent, loadScale);
  if (bitmap == nullptr)
    return nullptr;
  return new CSharedBitmapResource(bitmap, false, loadScale, displayScale, transparent, this,
                                   ComposedName(name, maskName).c_str());
}

namespace {
// Releases the entries of one bitmap map that the purge takes (all of them,
// or those whose bitmap only the cache holds) and answers their bytes.
template <typename Map, typename BitmapOf>
std::int64_t ReleaseEntries(Map& map, bool all, BitmapOf bitmapOf)
{
  std::int64_t released = 0;
  for (auto it = map.begin(); it != map.end();)
  {
    ISharedBitmap* bitmap = bitmapOf(it->second);
    // A count of 1 is the map's own reference. Null entries survive a partial purge, so failed
    // loads stay remembered until a full one.
    if (!all && (bitmap == nullptr || bitmap->GetRefCount() != 1))
    {
      ++it;
      continue;
    }
    // The size has to be read before the delete, which gives back the cache's reference.
    released += GetBitmapMemorySize(bitmap);
    delete bitmap;
    it = map.erase(it);
  }
  return released;
}
} // namespace

void CGraphicResourcesManagerBase::PurgeBitmaps(bool all)
{
  m_bytesInUse -= ReleaseEntries(m_bitmaps, all, [](ISharedBitmap* bitmap) { return bitmap; });
  m_bytesInUse -= ReleaseEntries(m_images, all, [](const CImageEntry& entry) { return entry.bitmap; });
  // Both maps are empty now, so the total restarts at exactly 0 even if some bitmap's size was
  // counted differently when it was stored.
  if (all)
    m_bytesInUse = 0;
}

void CGraphicResourcesManagerBase::PurgeOwnEntries(bool all)
{
  Core::CScopedLock lock(m_lock);
  PurgeLocked(all);
}

// The caller holds m_lock. SVG images are released by the same count of 1, but they never entered
// m_bytesInUse, so dropping them leaves the total alone.
void CGraphicResourcesManagerBase::PurgeLocked(bool all)
{
  PurgeBitmaps(all);
  for (auto it = m_svgImages.begin(); it != m_svgImages.end();)
  {
    if (!all && it->second->GetRefCount() != 1)
    {
      ++it;
      continue;
    }
    it = m_svgImages.erase(it);
  }
}

void CGraphicResourcesManagerBase::Purge(bool all) { PurgeOwnEntries(all); }

void CGraphicResourcesManagerBase::TrimToMemoryLimit()
{
  Core::CScopedLock lock(m_lock);
  // Usage equal to the limit is left alone. Above it, every unused bitmap goes, not just enough of
  // them, and bitmaps in use can keep the total over the limit: with a limit of 100, 150 in use
  // and 40 of that unused, 110 remain.
  if (m_memoryLimit < m_bytesInUse)
    PurgeLocked(false);
}

void CGraphicResourcesManagerBase::SetMemoryLimit(std::int64_t bytes)
{
  Core::CScopedLock lock(m_lock);
  // Nothing is released here; a lower limit takes effect at the next TrimToMemoryLimit.
  m_memoryLimit = bytes;
}
} // namespace Korva::Graphics
