/*
 * Edits one line of UTF-8 text kept as a string with two byte offsets, a caret and an anchor, and
 * the selection is what lies between them. Text comes in through Clean, by way of SetText or
 * Insert, and the offsets move by whole characters, so neither points inside a multi-byte
 * sequence. Insert and Delete bring caret and anchor together after a change, which leaves nothing
 * selected.
 */
#include "Korva/GUI/Widgets/CTextEditState.h"

#include "Platform/CoreFoundation/UnicodeText.h"

#include <algorithm>
#include <cstdint>

namespace Korva::GUI::Widgets {
namespace {
bool IsContinuation(unsigned char byte)
{
  return (byte & 0xC0) == 0x80;
}

// The length of the well-formed character at the offset, 0 for none.
size_t CharacterLength(const std::string& text, size_t at)
{
  return Platform::GetUTF8SequenceLength(reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at);
}
} // namespace

// Walks the bytes by whole sequences. A byte that starts no well-formed one is skipped alone, so
// the scan resumes at the very next byte. A one-byte character stays unless it is below 0x20 or
// equal to 0x7F: "a\tb\n" becomes "ab".
std::string CTextEditState::Clean(const std::string& text)
{
  std::string clean;
  clean.reserve(text.size());
  for (size_t at = 0; at < text.size();)
  {
    const size_t length = CharacterLength(text, at);
    if (length == 0)
    {
      ++at;
      continue;
    }
    const auto lead = static_cast<unsigned char>(text[at]);
    if (length > 1 || (lead >= 0x20 && lead != 0x7F))
      clean.append(text, at, length);
    at += length;
  }
  return clean;
}

// Steps back one byte, then over continuation bytes to the lead byte. In the bytes 61 C3 A9,
// offset 3 goes to 2 and then to 1.
size_t CTextEditState::PreviousBoundary(const std::string& text, size_t offset)
{
  offset = std::min(offset, text.size());
  if (offset == 0)
    return 0;
  --offset;
  while (offset > 0 && IsContinuation(static_cast<unsigned char>(text[offset])))
    --offset;
  return offset;
}

size_t CTextEditState::NextBoundary(const std::string& text, size_t offset)
{
  if (offset >= text.size())
    return text.size();
  ++offset;
  while (offset < text.size() && IsContinuation(static_cast<unsigned char>(text[offset])))
    ++offset;
  return offset;
}

void CTextEditState::SetText(const std::string& text)
{
  m_text = Clean(text);
  m_caret = m_anchor = m_text.size();
}

std::string CTextEditState::GetSelectedText() const
{
  return m_text.substr(GetSelectionStart(), GetSelectionEnd() - GetSelectionStart());
}

void CTextEditState::MoveCaretTo(size_t offset, bool extend)
{
  offset = std::min(offset, m_text.size());
  while (offset > 0 && offset < m_text.size() && IsContinuation(static_cast<unsigned char>(m_text[offset])))
    --offset;
  m_caret = offset;
  if (!extend)
    m_anchor = m_caret;
}

void CTextEditState::MoveCaretBy(int direction, bool extend)
{
  // A plain arrow only drops the selection, landing on its edge in that direction: with 2 to 5
  // selected, left gives 2 and right gives 5.
  if (!extend && HasSelection())
  {
    MoveCaretTo(direction < 0 ? GetSelectionStart() : GetSelectionEnd(), false);
    return;
  }
  MoveCaretTo(direction < 0 ? PreviousBoundary(m_text, m_caret) : NextBoundary(m_text, m_caret), extend);
}

void CTextEditState::SelectAll()
{
  m_anchor = 0;
  m_caret = m_text.size();
}

bool CTextEditState::Insert(const std::string& text)
{
  const std::string clean = Clean(text);
  // Return, Tab and Escape also come as the characters they type: the name
  // proposed selected in a dialog must survive the Return that accepts it.
  if (clean.empty() && (!text.empty() || !HasSelection()))
    return false;
  const size_t start = GetSelectionStart();
  m_text.replace(start, GetSelectionEnd() - start, clean);
  m_caret = m_anchor = start + clean.size();
  return true;
}

bool CTextEditState::Delete(int direction)
{
  // An empty string is refused by Insert unless there is a selection, which it then cuts out,
  // leaving the caret at its start.
  if (HasSelection())
    return Insert(std::string());
  const size_t from = direction < 0 ? PreviousBoundary(m_text, m_caret) : m_caret;
  const size_t to = direction < 0 ? m_caret : NextBoundary(m_text, m_caret);
  if (from == to)
    return false;
  m_text.erase(from, to - from);
  m_caret = m_anchor = from;
  return true;
}

} // namespace Korva::GUI::Widgets
