/*
 * Hands out cursors by name from a cache and passes purges on to the graphic resources. The cache
 * owns one clone per name and each caller gets an object of its own, so emptying the cache deletes
 * only the cache's clones. The proxy at the end purges or trims its own layer first and then
 * purges the target with all set to false.
 */
#include "Korva/GUI/Resources/CResourcesManager.h"

#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/GUI/Resources/CCursor.h"
#include "Korva/GUI/System/GUISystemFunctions.h"
#include "Korva/Graphics/Text/CFontManager.h"

#include <functional>
#include <string_view>

namespace Korva::GUI {

size_t CResourcesManager::SNameHash::operator()(const Core::CCharString& name) const
{
  // Hashes the characters rather than the pointer, so equal names from different buffers reach the
  // same entry.
  return std::hash<std::string_view>()(std::string_view(name.GetString(), name.GetLength()));
}

CResourcesManager::CResourcesManager()
{
  const Core::CScopedLock guard(m_graphics);
  m_cursors.max_load_factor(1.0f);
}

CResourcesManager::~CResourcesManager()
{
  Purge(true);
}

ICursor* CResourcesManager::GetCursor(const char* name)
{
  const Core::CScopedLock guard(m_graphics);
  if (name == nullptr || name[0] == '\0')
    return nullptr;
  const Core::CCharString key(name);
  if (const auto found = m_cursors.find(key); found != m_cursors.end())
    return found->second->Clone();
  // The lock is still held here, so two threads asking for one name cannot both load and insert
  // it. A failed load is not cached; the next call tries again.
  Platform::NativeGUI::INativeCursor* nativeCursor = LoadNativeCursor(name);
  if (nativeCursor == nullptr)
    return nullptr;
  auto* cursor = new CCursor(nativeCursor);
  m_cursors.emplace(key, cursor->Clone());
  return cursor;
}

void CResourcesManager::EmptyCursorCache()
{
  for (auto& entry : m_cursors)
    delete entry.second;
  m_cursors.clear();
}

void CResourcesManager::Purge(bool all)
{
  const Core::CScopedLock guard(m_graphics);
  m_graphics.Purge(all);
  EmptyCursorCache();
}

void CResourcesManager::TrimToMemoryLimit()
{
  const Core::CScopedLock guard(m_graphics);
  m_graphics.TrimToMemoryLimit();
  EmptyCursorCache();
}

// The target must outlive the proxy, whose destructor still calls it.
CResourcesManagerProxy::CResourcesManagerProxy(IResourcesManager& target)
    : m_target(target), m_graphics(&target.GetGraphicResourcesManager())
{
}

CResourcesManagerProxy::~CResourcesManagerProxy()
{
  m_graphics.Purge(true);
  m_target.Purge(false);
}

void CResourcesManagerProxy::Purge(bool all)
{
  m_graphics.Purge(all);
  m_target.Purge(false);
}

void CResourcesManagerProxy::TrimToMemoryLimit()
{
  m_graphics.TrimToMemoryLimit();
  m_target.Purge(false);
}

IResourcesManager& GetResourcesManager()
{
  // A function-local static: made once, also when two threads come first at
  // once, and destroyed at exit.
  static CResourcesManager manager;
  return manager;
}

Graphics::CFontManager& GetFontManager()
{
  return Graphics::CFontManager::GetInstance();
}

} // namespace Korva::GUI
