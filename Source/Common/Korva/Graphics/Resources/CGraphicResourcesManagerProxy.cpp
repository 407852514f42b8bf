/*
 * Puts a private cache layer in front of a shared target manager. Public lookups turn the name
 * into its resolved form and pass it to the base class, which searches this layer's maps and calls
 * the Load overrides on a miss. Those ask the target, whose bitmaps are mostly wrapped in a proxy
 * object before they are kept here; SVG documents are read from file instead. Purging empties this
 * layer before the target, with both locks held.
 */
#include "Korva/Graphics/Resources/CGraphicResourcesManagerProxy.h"

#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/Graphics/Bitmaps/CSharedBitmapProxy.h"

namespace Korva::Graphics {
namespace {
// Null passes through, so a failed load stays null instead of becoming a proxy around nothing.
ISharedBitmap* Wrap(ISharedBitmap* bitmap) { return bitmap != nullptr ? new CSharedBitmapProxy(bitmap) : nullptr; }
} // namespace

// Reaches the target through m_target, so the target must outlive this object.
CGraphicResourcesManagerProxy::~CGraphicResourcesManagerProxy() { PurgeWithTarget(true, false); }

std::string CGraphicResourcesManagerProxy::Resolve(const char* name) const { return m_resolver.Resolve(name); }

ISharedBitmap* CGraphicResourcesManagerProxy::GetGrayBitmap(const char* name, double scale)
{
  // The temporary string lives until the call returns, which keeps the c_str() pointer valid
  // throughout. The base qualifier matters: an unqualified call would recurse into this override.
  return CGraphicResourcesManagerBase::GetGrayBitmap(Resolve(name).c_str(), scale);
}

ISharedBitmap* CGraphicResourcesManagerProxy::GetAlphaBitmap(const char* name, double scale)
{
  return CGraphicResourcesManagerBase::GetAlphaBitmap(Resolve(name).c_str(), scale);
}

ISharedBitmap* CGraphicResourcesManagerProxy::GetImage(const char* name, bool* hasTransparency, double scale)
{
  return CGraphicResourcesManagerBase::GetImage(Resolve(name).c_str(), hasTransparency, scale);
}

ISharedBitmap* CGraphicResourcesManagerProxy::GetComposedImage(const char* name, const char* maskName,
                                                               bool* hasTransparency, double scale)
{
  const bool noMask = maskName == nullptr || *maskName == '\0';
  const std::string mask = noMask ? std::string() : Resolve(maskName);
  // Only a mask that was asked for and resolved to an empty name lands here; a null or empty
  // maskName goes on to the base with an empty mask. GetImage gets the unresolved name because it
  // resolves it itself.
  if (!noMask && mask.empty())
    return GetImage(name, hasTransparency, scale); // a refused mask is a missing one
  return CGraphicResourcesManagerBase::GetComposedImage(Resolve(name).c_str(), mask.c_str(), hasTransparency, scale);
}

ISharedImageResource* CGraphicResourcesManagerProxy::CreateGrayBitmapResource(const char* name, double scale)
{
  return CGraphicResourcesManagerBase::CreateGrayBitmapResource(Resolve(name).c_str(), scale);
}

ISharedImageResource* CGraphicResourcesManagerProxy::CreateAlphaBitmapResource(const char* name, double scale)
{
  return CGraphicResourcesManagerBase::CreateAlphaBitmapResource(Resolve(name).c_str(), scale);
}

ISharedImageResource* CGraphicResourcesManagerProxy::CreateImageResource(const char* name, double scale)
{
  return CGraphicResourcesManagerBase::CreateImageResource(Resolve(name).c_str(), scale);
}

ISharedImageResource* CGraphicResourcesManagerProxy::CreateComposedImageResource(const char* name,
                                                                                 const char* maskName, double scale)
{
  const bool noMask = maskName == nullptr || *maskName == '\0';
  const std::string mask = noMask ? std::string() : Resolve(maskName);
  return CGraphicResourcesManagerBase::CreateComposedImageResource(Resolve(name).c_str(), mask.c_str(), scale);
}

ISharedBitmap* CGraphicResourcesManagerProxy::LoadGrayBitmap(const CResourceKey& key)
{
  return Wrap(m_target->GetGrayBitmap(key.name.c_str(), key.scale));
}

ISharedBitmap* CGraphicResourcesManagerProxy::LoadAlphaBitmap(const CResourceKey& key)
{
  return m_target->GetAlphaBitmap(key.name.c_str(), key.scale);
}

ISharedBitmap* CGraphicResourcesManagerProxy::LoadImage(const CResourceKey& key, bool& hasTransparency)
{
  return Wrap(m_target->GetImage(key.name.c_str(), &hasTransparency, key.scale));
}

ISharedBitmap* CGraphicResourcesManagerProxy::LoadComposedImage(const char* name, const char* maskName, bool&,
                                                                bool& hasTransparency, double scale)
{
  // The unnamed doNotCache flag keeps whatever value the caller gave it.
  return Wrap(m_target->GetComposedImage(name, maskName, &hasTransparency, scale));
}

IConstSVGImage* CGraphicResourcesManagerProxy::LoadSVGImage(const char* path)
{
  return CNanoSVGImage::CreateFromFile(path);
}

// Resources ask with the resolved name they were made with.
ISharedBitmap* CGraphicResourcesManagerProxy::FindScaledBitmap(const char* name, bool grayBitmaps, double scale)
{
  return Wrap(m_target->GetScaledBitmap(name, grayBitmaps, scale));
}

// Proxy lock first, then the target's: the order of every lookup that
// loads through the target, so purges and lookups on several threads never
// wait for each other in a cycle.
void CGraphicResourcesManagerProxy::PurgeWithTarget(bool all, bool onlyWhenOverLimit)
{
  Core::CScopedLock own(m_lock);
  // Held across both steps, so no other thread can use the target between them; the target's Purge
  // locks again, which its recursive lock allows.
  Core::CScopedLock target(*m_target);
  if (onlyWhenOverLimit)
    CGraphicResourcesManagerBase::TrimToMemoryLimit();
  else
    CGraphicResourcesManagerBase::Purge(all);
  // Comes last because this layer's references would otherwise still keep target entries in use.
  // It passes false even when all is true, since other users may share the target's entries.
  m_target->Purge(false);
}

void CGraphicResourcesManagerProxy::Purge(bool all) { PurgeWithTarget(all, false); }

// The first argument has no effect when the second is true.
void CGraphicResourcesManagerProxy::TrimToMemoryLimit() { PurgeWithTarget(false, true); }
} // namespace Korva::Graphics
