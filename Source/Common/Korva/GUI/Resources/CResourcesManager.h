#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/GUI/Interfaces/IResourcesManager.h"
#include "Korva/Graphics/Resources/CGraphicResourcesManager.h"
#include "Korva/Graphics/Resources/CGraphicResourcesManagerProxy.h"

#include <unordered_map>

namespace Korva::Graphics {
class CFontManager;
}

namespace Korva::GUI {

// The process-wide resources manager (GetResourcesManager): the
// process-wide graphic resources manager and a cache of the cursors loaded
// by name. The graphic manager's recursive lock guards the cursor cache too,
// so a cursor lookup and a graphic purge never interleave; any thread may
// use it. Cursors handed out stay valid after a purge: they share the
// platform cursor by count.
class CResourcesManager : public virtual IResourcesManager
{
public:
  CResourcesManager();
  CResourcesManager(const CResourcesManager&) = delete;
  CResourcesManager& operator=(const CResourcesManager&) = delete;
  // Purges everything.
  ~CResourcesManager() override;

  Graphics::IGraphicResourcesManager& GetGraphicResourcesManager() override { return m_graphics; }
  ICursor* GetCursor(const char* name) override;
  // Also empties the cursor cache, whatever all is.
  void Purge(bool all) override;
  void TrimToMemoryLimit() override;

private:
  struct SNameHash
  {
    size_t operator()(const Core::CCharString& name) const;
  };
  void EmptyCursorCache() KORVA_REQUIRES(m_graphics);

  Graphics::CGraphicResourcesManager m_graphics;
  std::unordered_map<Core::CCharString, ICursor*, SNameHash> m_cursors KORVA_GUARDED_BY(m_graphics);
};

// A skin's view of a resources manager: its images are cached in a layer of
// their own and released with it; cursors come from the target.
class CResourcesManagerProxy : public virtual IResourcesManager
{
public:
  explicit CResourcesManagerProxy(IResourcesManager& target);
  CResourcesManagerProxy(const CResourcesManagerProxy&) = delete;
  CResourcesManagerProxy& operator=(const CResourcesManagerProxy&) = delete;
  // Purges the proxy's layer, then the target's cursors.
  ~CResourcesManagerProxy() override;

  Graphics::IGraphicResourcesManager& GetGraphicResourcesManager() override { return m_graphics; }
  Graphics::CGraphicResourcesManagerProxy& GetGraphicResourcesManagerProxy() { return m_graphics; }
  ICursor* GetCursor(const char* name) override { return m_target.GetCursor(name); }
  void Purge(bool all) override;
  void TrimToMemoryLimit() override;

private:
  IResourcesManager& m_target;
  Graphics::CGraphicResourcesManagerProxy m_graphics;
};

// The process-wide manager, made on the first call (safely when two threads
// call first at once) and destroyed when the process exits.
IResourcesManager& GetResourcesManager();
// The process-wide font manager (the settings dialogs use it).
Graphics::CFontManager& GetFontManager();

} // namespace Korva::GUI
