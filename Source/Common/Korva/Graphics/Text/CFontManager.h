#pragma once

#include "Korva/Graphics/Text/CFontDescription.h"
#include "Korva/Graphics/Text/IFont.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include <cstddef>
#include <unordered_map>

namespace Korva::Graphics {
class CSharedFont;

// The process's cache of native fonts: every user of an equal description
// (AreFontsEqual) gets the same native font, kept while one of them holds
// it. Keys hash the face name with FNV-1a 64. Safe from several threads.
class CFontManager
{
public:
  CFontManager() = default;
  CFontManager(const CFontManager&) = delete;
  CFontManager& operator=(const CFontManager&) = delete;
  // Frees the map; entries still held and their native fonts are left alone.
  virtual ~CFontManager();

  // The native font for the description, with one more holder. It belongs to
  // the manager; may be null when no font could be made.
  virtual NativeFontRef AcquireFont(const IFontDescription& description);
  // One holder less; the last one frees the entry and its native font.
  virtual void ReleaseFont(const IFontDescription& description);

  // The number of holders of the description's entry, 0 when there is none.
  int GetHolderCount(const IFontDescription& description) const;
  std::size_t GetEntryCount() const;

  // Process-wide objects, made on first use and kept until the process ends.
  static CFontManager& GetInstance();
  // The shared font of the user-interface font, whose entry is never freed.
  static CSharedFont& GetDefaultFont();
  static const IFontDescription& GetDefaultFontDescription();

private:
  struct CEntry;
  struct CKeyHash
  {
    std::size_t operator()(const CFontDescription& key) const;
  };
  struct CKeyEqual
  {
    bool operator()(const CFontDescription& first, const CFontDescription& second) const
    {
      return AreFontsEqual(first, second);
    }
  };

  mutable System::CCriticalSection m_lock;
  // Guarded by m_lock.
  std::unordered_map<CFontDescription, CEntry*, CKeyHash, CKeyEqual> m_entries;
};
} // namespace Korva::Graphics
