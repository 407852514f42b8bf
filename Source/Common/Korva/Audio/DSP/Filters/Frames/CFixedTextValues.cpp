/*
 * Stores texts in buffers sized once at construction, and reports whether a store changed the
 * text.
 */
#include "Korva/Audio/DSP/Filters/Frames/CFixedTextValues.h"

#include <algorithm>
#include <cstring>

namespace Korva::Audio::DSP::Filters {

CFixedTextValues::CFixedTextValues(int count, int capacity)
    : m_texts(static_cast<size_t>(std::max(count, 0)), std::vector<char>(static_cast<size_t>(std::max(capacity, 0)) + 1))
{}

bool CFixedTextValues::SetValue(int index, const char* text)
{
  std::vector<char>& target = m_texts[index];
  const size_t capacity = target.size() - 1;
  // Looking one byte past the capacity is enough to detect a text that is too long.
  size_t length = text != nullptr ? strnlen(text, capacity + 1) : 0;
  if (length > capacity)
  {
    length = capacity;
    // Back to the start of the sequence the cut would split.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
      --length;
  }
  // Compares the text as cut, so storing the same overlong text again reports no change. The
  // terminator check tells "ab" from a stored "abc".
  if (std::strncmp(target.data(), text != nullptr ? text : "", length) == 0 && target[length] == '\0')
    return false;
  if (length > 0)
    std::memcpy(target.data(), text, length);
  target[length] = '\0';
  return true;
}

} // namespace Korva::Audio::DSP::Filters
