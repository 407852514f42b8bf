/*
 * Stores the properties of a font and tells listeners when they change. Setters compare before
 * they write, and Assign replaces the whole description with a single event. The free functions
 * compare descriptions by a common character size, whatever mode their sizes are in.
 */
#include "Korva/Graphics/Text/CFontDescription.h"

#include <cmath>
#include <cstring>

namespace Korva::Graphics {
int GetCharacterSize(const IFontDescription& description)
{
  const int size = description.GetSize();
  if (description.GetSizeMode() != IFontDescription::kSizeModeCell)
    return size;
  // Rounds up, so cell sizes 15 (11.25) and 16 (12) both give character size 12.
  return static_cast<int>(std::ceil(size * 0.75));
}

// Size 16 in cell mode equals size 12 in character mode. Quality, underline and the extra flag
// take no part.
bool AreFontsEqual(const IFontDescription& first, const IFontDescription& second)
{
  return std::strcmp(first.GetFaceName(), second.GetFaceName()) == 0 &&
         GetCharacterSize(first) == GetCharacterSize(second) && first.GetWeight() == second.GetWeight() &&
         first.IsItalic() == second.IsItalic();
}

CFontDescription::CFontDescription(const CFontDescription& other)
    : IFontDescription(), m_faceName(other.m_faceName), m_size(other.m_size), m_quality(other.m_quality),
      m_weight(other.m_weight), m_italic(other.m_italic), m_underline(other.m_underline),
      m_extraFlag(other.m_extraFlag), m_sizeMode(other.m_sizeMode)
{}

template <typename T>
void CFontDescription::Store(T& field, T value)
{
  if (field == value)
    return;
  field = value;
  m_changed.Notify();
}

void CFontDescription::SetFaceName(const char* name)
{
  // A null name compares as the empty one.
  if (m_faceName == (name != nullptr ? name : ""))
    return;
  m_faceName = name;
  m_changed.Notify();
}

void CFontDescription::SetSize(int size, int mode)
{
  // Size and mode change together under one event, so no listener sees the new size with the old
  // mode.
  if (m_size == size && m_sizeMode == mode)
    return;
  m_size = size;
  m_sizeMode = mode;
  m_changed.Notify();
}

void CFontDescription::SetQuality(int quality) { Store(m_quality, quality); }

void CFontDescription::SetWeight(int weight) { Store(m_weight, weight); }

void CFontDescription::SetItalic(bool italic) { Store(m_italic, italic); }

void CFontDescription::SetUnderline(bool underline) { Store(m_underline, underline); }

void CFontDescription::SetExtraFlag(bool flag) { Store(m_extraFlag, flag); }

void CFontDescription::Assign(const IFontDescription& other)
{
  if (&other == this || AreFontsEqual(*this, other))
    return;
  // Fields are written directly instead of through the setters, so listeners are called once, when
  // the whole description is in place.
  m_faceName = other.GetFaceName();
  m_size = other.GetSize();
  m_sizeMode = other.GetSizeMode();
  m_italic = other.IsItalic();
  m_quality = other.GetQuality();
  m_extraFlag = other.GetExtraFlag();
  m_underline = other.IsUnderline();
  m_weight = other.GetWeight();
  m_changed.Notify();
}
} // namespace Korva::Graphics
