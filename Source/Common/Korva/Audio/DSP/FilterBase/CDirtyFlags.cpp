/*
 * Resizes, copies and bulk-sets the flags, while each flag adjusts the shared count itself through
 * a pointer bound here.
 */
#include "Korva/Audio/DSP/FilterBase/CDirtyFlags.h"

namespace Korva::Audio::DSP {

CDirtyFlags::CDirtyFlags(const CDirtyFlags& source)
    : Containers::IConstCount(), Containers::IConstVector<Core::IDirty>(), Containers::IVector<Core::IDirty>()
{
  *this = source;
}

CDirtyFlags& CDirtyFlags::operator=(const CDirtyFlags& source)
{
  if (this == &source)
    return *this;
  SetSize(source.GetCount(), false);
  // Flag assignment moves this object's own count; the source's count is never copied.
  for (int index = 0; index < source.GetCount(); ++index)
    m_flags[index] = source.m_flags[index];
  return *this;
}

void CDirtyFlags::SetSize(int count, bool allowShrink)
{
  const int previous = m_flags.GetCount();
  // A flag left in the capacity must not count, nor come back set.
  for (int index = count; index < previous; ++index)
    m_flags[index].ClearDirty();
  const CFlag* buffer = m_flags.GetBuffer();
  m_flags.SetSize(count, allowShrink);
  // Flags in a new buffer, or past the old count, may hold no pointer to the count yet; unbound,
  // they would change without being counted.
  if (m_flags.GetBuffer() != buffer || count > previous)
    BindFlags();
}

void CDirtyFlags::BindFlags()
{
  for (CFlag& flag : m_flags)
    flag.m_count = &m_dirtyCount;
}

void CDirtyFlags::ClearAll()
{
  if (m_dirtyCount == 0)
    return;
  for (CFlag& flag : m_flags)
    flag.ClearDirty();
}

void CDirtyFlags::SetAll()
{
  for (CFlag& flag : m_flags)
    flag.SetDirty();
}

} // namespace Korva::Audio::DSP
