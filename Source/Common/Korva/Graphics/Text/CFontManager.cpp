/*
 * Shares native fonts between holders that ask for the same description. AcquireFont finds or
 * makes an entry and counts the holder; ReleaseFont counts it off and frees the font with the last
 * one, so each acquire needs one release with an equal description. One lock guards the map and
 * the changes of the counts. The default font is a shared font built on the same manager.
 */
#include "Korva/Graphics/Text/CFontManager.h"

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/Graphics/Text/CFont.h"
#include "Korva/Graphics/Text/CSharedFont.h"
#include "Korva/Graphics/Text/FontFunctions.h"
#include "Platform/Lifetime/KeptUntilUnload.h"

#include <atomic>
#include <cstdint>

namespace Korva::Graphics {
// A cached native font and the count of its holders.
struct CFontManager::CEntry
{
  explicit CEntry(NativeFontRef font) : native(font) {}
  ~CEntry()
  {
    if (owned)
      ReleaseNativeObject(native);
  }

  bool owned = true;
  Core::CEventProvider changed;
  NativeFontRef native;
  std::atomic<std::int32_t> holders{1};
};

std::size_t CFontManager::CKeyHash::operator()(const CFontDescription& key) const
{
  // Only the face name is hashed, so descriptions that differ in size or weight alone collide and
  // the key comparison must tell them apart.
  return static_cast<std::size_t>(HashFaceName(key.GetFaceName()));
}

CFontManager::~CFontManager() = default;

NativeFontRef CFontManager::AcquireFont(const IFontDescription& description)
{
  Core::CScopedLock guard(m_lock);
  const CFontDescription key(description);
  const auto found = m_entries.find(key);
  if (found != m_entries.end())
  {
    found->second->holders.fetch_add(1, std::memory_order_seq_cst);
    found->second->changed.Notify();
    return found->second->native;
  }
  CFont maker(key);
  // Detaching moves ownership to the entry; otherwise the temporary CFont would release the font
  // on return. The entry starts with one holder, the caller.
  CEntry* entry = new CEntry(maker.DetachNativeFont());
  m_entries.emplace(key, entry);
  return entry->native;
}

void CFontManager::ReleaseFont(const IFontDescription& description)
{
  Core::CScopedLock guard(m_lock);
  const auto found = m_entries.find(CFontDescription(description));
  if (found == m_entries.end())
    return;
  // Fetched before the erase, which makes the iterator invalid.
  CEntry* entry = found->second;
  if (entry->holders.load(std::memory_order_seq_cst) == 1)
    m_entries.erase(found);
  // fetch_sub returns the count before the subtraction: with two holders the first release sees 2
  // and keeps the entry, the second sees 1 and deletes it, already out of the map.
  if (entry->holders.fetch_sub(1, std::memory_order_seq_cst) == 1)
    delete entry;
}

int CFontManager::GetHolderCount(const IFontDescription& description) const
{
  Core::CScopedLock guard(m_lock);
  const auto found = m_entries.find(CFontDescription(description));
  return found == m_entries.end() ? 0 : found->second->holders.load(std::memory_order_seq_cst);
}

std::size_t CFontManager::GetEntryCount() const
{
  Core::CScopedLock guard(m_lock);
  return m_entries.size();
}

CFontManager& CFontManager::GetInstance()
{
  // Outlives the static objects: fonts they hold still point at it. Freed
  // after them.
  static CFontManager* const manager = Platform::KeepUntilUnload(new CFontManager());
  return *manager;
}

CSharedFont& CFontManager::GetDefaultFont()
{
  static CSharedFont* const font = [] {
    // Takes the system font over just to describe it, and releases it when the lambda returns.
    CFont system(GetSystemUIFont());
    auto* shared = new CSharedFont(GetInstance(), system.GetDescription());
    // Held from the first use on, so the default font is never evicted;
    // freed before the manager, which was kept before it.
    shared->GetNativeFont();
    return Platform::KeepUntilUnload(shared);
  }();
  return *font;
}

const IFontDescription& CFontManager::GetDefaultFontDescription() { return GetDefaultFont().GetDescription(); }
} // namespace Korva::Graphics
