/*
 * Lends out a native font under a lazily renewed hold on a font manager entry. The description's
 * change event marks the font stale; the next GetNativeFont acquires an entry for the new
 * description, then lets the old one go. The held entry is mutable state, so const calls may
 * change it too.
 */
#include "Korva/Graphics/Text/CSharedFont.h"

#include "Korva/Graphics/Text/CFontManager.h"

namespace Korva::Graphics {
CSharedFont::CSharedFont(CFontManager& manager) : m_manager(&manager)
{
  m_description.GetChangeEvent().AddListener(m_changed);
}

CSharedFont::CSharedFont(CFontManager& manager, const IFontDescription& description)
    : m_description(description), m_manager(&manager)
{
  m_description.GetChangeEvent().AddListener(m_changed);
}

// Copies the description but not the hold: the copy starts stale and acquires an entry of its own
// on first use, which keeps the holder count right.
CSharedFont::CSharedFont(const CSharedFont& other)
    : IFont(), m_description(other.m_description), m_manager(other.m_manager)
{
  m_description.GetChangeEvent().AddListener(m_changed);
}

CSharedFont::~CSharedFont()
{
  ReleaseEntry();
  m_description.GetChangeEvent().RemoveListener(&m_changed);
}

void CSharedFont::ReleaseEntry() const
{
  if (!m_heldKey)
    return;
  // Released under the saved key, since m_description may have changed by now and would name
  // another entry.
  m_manager->ReleaseFont(*m_heldKey);
  m_heldKey.reset();
  m_native = nullptr;
}

double CSharedFont::GetNativeSize(NativeContextRef) const
{
  NativeFontRef font = GetNativeFont();
  return font != nullptr ? font->GetSize() : 0;
}

IFont* CSharedFont::Clone() const { return new CSharedFont(*this); }

NativeFontRef CSharedFont::GetNativeFont() { return static_cast<const CSharedFont*>(this)->GetNativeFont(); }

NativeFontRef CSharedFont::GetNativeFont() const
{
  if (m_stale)
  {
    // Acquire first: an equal description keeps its entry (and native font)
    // alive across the swap instead of remaking it.
    NativeFontRef acquired = m_manager->AcquireFont(m_description);
    ReleaseEntry();
    m_heldKey = std::make_unique<CFontDescription>(m_description);
    m_native = acquired;
    m_stale = false;
  }
  return m_native;
}

void CSharedFont::CopyFrom(const IFont& other) { m_description.Assign(other.GetDescription()); }

void CSharedFont::SetDescription(const IFontDescription& description) { m_description.Assign(description); }

void CSharedFont::CopyFrom(const CSharedFont& other) { m_description.Assign(other.GetDescription()); }
} // namespace Korva::Graphics
