#pragma once

#include "Korva/Graphics/Resources/CGraphicResourcesManagerBase.h"
#include "Korva/Graphics/Resources/ResourcePathResolver.h"

#include <string>
#include <vector>

namespace Korva::Graphics {
// One skin's view of the process-wide manager: it keeps its own layer of the
// cache over the target's, so that unloading the skin releases what only the
// skin used. With resource folders set, names resolve inside them only.
// Locks are always taken proxy first, then target.
class CGraphicResourcesManagerProxy : public CGraphicResourcesManagerBase
{
public:
  explicit CGraphicResourcesManagerProxy(IGraphicResourcesManager* target) : m_target(target) {}
  ~CGraphicResourcesManagerProxy() override;

  // The skin's folder and the data folder (absolute); set before use.
  void SetResourceFolders(std::vector<std::string> folders) { m_resolver.SetFolders(std::move(folders)); }

  ISharedBitmap* GetGrayBitmap(const char* name, double scale) override;
  ISharedBitmap* GetAlphaBitmap(const char* name, double scale) override;
  ISharedBitmap* GetImage(const char* name, bool* hasTransparency, double scale) override;
  ISharedBitmap* GetComposedImage(const char* name, const char* maskName, bool* hasTransparency,
                                  double scale) override;
  ISharedImageResource* CreateGrayBitmapResource(const char* name, double scale) override;
  ISharedImageResource* CreateAlphaBitmapResource(const char* name, double scale) override;
  ISharedImageResource* CreateImageResource(const char* name, double scale) override;
  ISharedImageResource* CreateComposedImageResource(const char* name, const char* maskName, double scale) override;
  void Purge(bool all) override;
  void TrimToMemoryLimit() override;

protected:
  ISharedBitmap* LoadGrayBitmap(const CResourceKey& key) override;
  ISharedBitmap* LoadAlphaBitmap(const CResourceKey& key) override;
  ISharedBitmap* LoadImage(const CResourceKey& key, bool& hasTransparency) override;
  ISharedBitmap* LoadComposedImage(const char* name, const char* maskName, bool& doNotCache, bool& hasTransparency,
                                   double scale) override;
  IConstSVGImage* LoadSVGImage(const char* path) override;
  ISharedBitmap* FindScaledBitmap(const char* name, bool grayBitmaps, double scale) override;

private:
  // Resolved names are what the caches and the target see; names already
  // resolved (resources ask again with their own names) pass unchanged.
  std::string Resolve(const char* name) const;
  void PurgeWithTarget(bool all, bool onlyWhenOverLimit);

  IGraphicResourcesManager* m_target;
  CResourcePathResolver m_resolver;
};
} // namespace Korva::Graphics
