#pragma once

#include "Korva/Core/IMessageLog.h"
#include "Korva/Core/Lifetime/IRefCountItem.h"
#include "Korva/Core/Lifetime/RefCountItem.h"
#include "Korva/Core/Lifetime/RefCountItemPtr.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/Graphics/SVG/CNanoSVGImage.h"
#include "Korva/Graphics/Resources/IGraphicResourcesManager.h"
#include "Korva/Graphics/Images/ImageBudget.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace Korva::Graphics {
// Counted across threads: the manager takes and drops references under its
// lock, while the shared resources it hands out drop theirs on whichever
// thread lets them go.
using CSVGImageHolder = Core::MTRefCountItem<IConstSVGImage&, Core::OwnedPtr<IConstSVGImage>>;
// One reference on a cached SVG document.
using CSVGImagePtr = Core::RefCountItemPtr<IConstSVGImage&>;

// A cache key: a name and the scale it was made at.
struct CResourceKey
{
  std::string name;
  double scale = 1.0;
  bool operator==(const CResourceKey& other) const { return scale == other.scale && name == other.name; }
};

struct CResourceKeyHash
{
  // FNV-1a of the name, combined with the scale's bit pattern.
  std::size_t operator()(const CResourceKey& key) const;
};

// The caches and all cache logic; subclasses load what is missing. Bitmaps
// are kept by (name, scale) with their memory counted, SVG documents by name.
class CGraphicResourcesManagerBase : public IGraphicResourcesManager
{
public:
  CGraphicResourcesManagerBase();
  CGraphicResourcesManagerBase(const CGraphicResourcesManagerBase&) = delete;
  CGraphicResourcesManagerBase& operator=(const CGraphicResourcesManagerBase&) = delete;
  ~CGraphicResourcesManagerBase() override;

  void Lock() override KORVA_ACQUIRE() { m_lock.Lock(); }
  void Unlock() override KORVA_RELEASE() { m_lock.Unlock(); }

  ISharedBitmap* GetGrayBitmap(const char* name, double scale) override;
  ISharedBitmap* GetAlphaBitmap(const char* name, double scale) override;
  ISharedBitmap* GetImage(const char* name, bool* hasTransparency, double scale) override;
  ISharedBitmap* GetComposedImage(const char* name, const char* maskName, bool* hasTransparency,
                                  double scale) override;
  ISharedImageResource* CreateGrayBitmapResource(const char* name, double scale) override;
  ISharedImageResource* CreateAlphaBitmapResource(const char* name, double scale) override;
  ISharedImageResource* CreateImageResource(const char* name, double scale) override;
  ISharedImageResource* CreateComposedImageResource(const char* name, const char* maskName, double scale) override;
  ISharedBitmap* GetScaledBitmap(const char* name, bool grayBitmaps, double scale) override;
  void Purge(bool all) override;
  void TrimToMemoryLimit() override;
  void SetMemoryLimit(std::int64_t bytes) override;

  // The SVG document of a name, or null.
  CSVGImagePtr GetSVGImage(const char* name);
  std::int64_t GetBytesInUse() const;

  static bool IsSVGName(const char* name);

  // Where images refused for their size are reported (not owned; null, the
  // default: nowhere). The log must outlive its installation. Any thread.
  void SetMessageLog(Core::IMessageLog* log) { m_messageLog.store(log); }

protected:
  // Writes an error naming the image and its size when the report says it
  // was refused for its size; other outcomes write nothing.
  void ReportImageLoad(const char* name, double scale, const CImageLoadReport& report) const;

  // Called with the lock held; results are new references or null.
  virtual ISharedBitmap* LoadGrayBitmap(const CResourceKey& key) = 0;
  virtual ISharedBitmap* LoadAlphaBitmap(const CResourceKey& key) = 0;
  virtual ISharedBitmap* LoadImage(const CResourceKey& key, bool& hasTransparency) = 0;
  virtual ISharedBitmap* LoadComposedImage(const char* name, const char* maskName, bool& doNotCache,
                                           bool& hasTransparency, double scale) = 0;
  virtual IConstSVGImage* LoadSVGImage(const char* path) = 0;
  virtual ISharedBitmap* FindScaledBitmap(const char* name, bool grayBitmaps, double scale);

  // The base part of purges: both bitmap maps and the SVG map.
  void PurgeOwnEntries(bool all);

  System::CCriticalSection m_lock;

private:
  // Read by whichever thread loads; set by SetMessageLog.
  std::atomic<Core::IMessageLog*> m_messageLog{nullptr};

  struct CImageEntry
  {
    ISharedBitmap* bitmap = nullptr;
    bool hasTransparency = false;
  };
  using CBitmapMap = std::unordered_map<CResourceKey, ISharedBitmap*, CResourceKeyHash>;
  using CImageMap = std::unordered_map<CResourceKey, CImageEntry, CResourceKeyHash>;

  ISharedBitmap* StoreBitmap(const CResourceKey& key, ISharedBitmap* bitmap) KORVA_REQUIRES(m_lock);
  ISharedBitmap* StoreImage(const CResourceKey& key, ISharedBitmap* bitmap, bool hasTransparency)
      KORVA_REQUIRES(m_lock);
  ISharedBitmap* FindScaledInBitmapMap(const CResourceKey& key) KORVA_REQUIRES(m_lock);
  ISharedBitmap* FindScaledInImageMap(const CResourceKey& key) KORVA_REQUIRES(m_lock);
  void PurgeBitmaps(bool all) KORVA_REQUIRES(m_lock);
  void PurgeLocked(bool all) KORVA_REQUIRES(m_lock);

  // All guarded by m_lock.
  CBitmapMap m_bitmaps KORVA_GUARDED_BY(m_lock);
  CImageMap m_images KORVA_GUARDED_BY(m_lock);
  // The map's own reference on each document.
  std::unordered_map<std::string, CSVGImagePtr> m_svgImages KORVA_GUARDED_BY(m_lock);
  std::int64_t m_bytesInUse KORVA_GUARDED_BY(m_lock) = 0;
  std::int64_t m_memoryLimit KORVA_GUARDED_BY(m_lock) = 0;
};
} // namespace Korva::Graphics
