#pragma once

#include <cstddef>
#include <string>

namespace Korva::GUI::Widgets {

// The text of a single-line edit field with its caret and selection, as
// byte offsets that always fall between whole UTF-8 characters. Typed and
// pasted text is taken as UTF-8 with bad sequences, line breaks and other
// control characters dropped, so the text stays one well-formed line.
class CTextEditState
{
public:
  const std::string& GetText() const { return m_text; }
  // Replaces everything (cleaned like typed text); the caret goes to the end.
  void SetText(const std::string& text);
  size_t GetCaret() const { return m_caret; }
  size_t GetAnchor() const { return m_anchor; }
  bool HasSelection() const { return m_caret != m_anchor; }
  size_t GetSelectionStart() const { return m_caret < m_anchor ? m_caret : m_anchor; }
  size_t GetSelectionEnd() const { return m_caret < m_anchor ? m_anchor : m_caret; }
  std::string GetSelectedText() const;

  // Puts the caret at the character boundary at or before the offset;
  // extending keeps the anchor (a selection from it).
  void MoveCaretTo(size_t offset, bool extend);
  // One character left (-1) or right (+1).
  void MoveCaretBy(int direction, bool extend);
  void SelectAll();
  // Replaces the selection (or inserts at the caret); true when the text
  // changed. Text with nothing to type (a control character alone) leaves
  // the selection as it is.
  bool Insert(const std::string& text);
  // Deletes the selection, else the character before (-1) or after (+1)
  // the caret; true when the text changed.
  bool Delete(int direction);

  // The well-formed single-line part of the bytes.
  static std::string Clean(const std::string& text);
  // The boundary before or after the offset.
  static size_t PreviousBoundary(const std::string& text, size_t offset);
  static size_t NextBoundary(const std::string& text, size_t offset);

private:
  std::string m_text;
  size_t m_caret = 0;
  size_t m_anchor = 0;
};

} // namespace Korva::GUI::Widgets
