/*
 * Edits one line of text and keeps it in step with a captured value. Keys, mouse and clipboard
 * change the edit state m_edit; OnEdited then opens a capture, scrolls to the caret and, with
 * change-on-type, writes the value at once. EndEditing, run on Enter and on loss of focus, writes
 * what is pending, closes the capture and shows what the value made of it. m_updating marks the
 * field's own writes, so that a change told back does not overwrite the text being typed. Measured
 * text widths tie together drawing, scrolling and the mouse's hit test.
 */
#include "Korva/GUI/Widgets/CTextEditBoxBase.h"

#include "Korva/GUI/INativeEvent.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/Resources/CCursor.h"
#include "Korva/GUI/System/GUISystemFunctions.h"
#include "Korva/GUI/System/NativeUtilities.h"
#include "Korva/GUI/Widgets/ControlPainter.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Korva/Graphics/Text/CFontManager.h"
#include "Korva/Graphics/Text/CSharedFont.h"
#include "Korva/System/Clipboard/CClipboard.h"
#include "Korva/System/Clipboard/ClipboardFormats.h"
#include "Platform/NativeGUI/INativeGUI.h"

#include <algorithm>
#include <cairo.h>
#include <cstring>

namespace Korva::GUI::Widgets {
namespace CP = ControlPainter;
namespace NG = Platform::NativeGUI;
namespace {
constexpr double kPadding = 4.0;

// A null text counts as an empty one, since std::string must not be built from null.
std::string TextOf(const char* text)
{
  return text != nullptr ? text : "";
}
} // namespace

CTextEditBoxBase::CTextEditBoxBase(DataModel::TICaptureValue<const char*>& value)
    : m_value(value), m_textColour(CP::SystemColor(0)), m_background(CP::SystemColor(1)),
      m_editBackground(CP::SystemColor(1))
{
  m_value.GetValueChangedEvent().AddListener(&m_valueListener);
  const CCursor beam(GUI::GetSystemCursor(CCursor::kIBeam));
  SetCursor(&beam);
  SetSize(Core::C2DSize(75, 23));
  SetTabStop(true);
  SetAllowsFocusSteal(false);
  m_edit.SetText(TextOf(m_value.GetValue()));
}

CTextEditBoxBase::~CTextEditBoxBase()
{
  // The value is held by reference and can outlive the box, so the listener must be taken off
  // before it is destroyed.
  m_value.GetValueChangedEvent().RemoveListener(&m_valueListener);
}

// The value's text reaches the field unless the field is writing it.
void CTextEditBoxBase::Invalidate()
{
  // Code in this class that only needs a repaint calls CWidget::Invalidate directly. This override
  // would also run ShowValue, which puts the value's old text over typed text that has not been
  // written yet.
  CWidget::Invalidate();
  if (m_updating)
    return;
  ShowValue();
}

void CTextEditBoxBase::ShowValue()
{
  m_updating = true;
  const std::string text = TextOf(m_value.GetValue());
  // Equal text is not set again, which leaves the edit state as it is.
  if (text != m_edit.GetText())
  {
    m_edit.SetText(text);
    KeepCaretVisible();
  }
  m_updating = false;
}

bool CTextEditBoxBase::CreateNative(IWidget& parent)
{
  const bool created = CreateNativeView(parent);
  // A new view starts from the value: text not yet written is dropped, and so are its scroll
  // offset and its modified mark.
  m_edit.SetText(TextOf(m_value.GetValue()));
  m_scroll = 0;
  m_modified = false;
  return created;
}

void CTextEditBoxBase::SelectAll()
{
  m_edit.SelectAll();
  CWidget::Invalidate();
}

void CTextEditBoxBase::SetBordered(bool bordered)
{
  m_bordered = bordered;
  CWidget::Invalidate();
}

void CTextEditBoxBase::SetAlignment(int alignment)
{
  m_alignment = alignment;
  CWidget::Invalidate();
}

void CTextEditBoxBase::SetTextColor(const Core::CColor& colour)
{
  if (colour == m_textColour)
    return;
  m_textColour = colour;
  CWidget::Invalidate();
}

void CTextEditBoxBase::SetBackgroundColor(const Core::CColor& colour)
{
  if (colour == m_background)
    return;
  m_background = colour;
  CWidget::Invalidate();
}

void CTextEditBoxBase::SetFont(const Graphics::IFont& font)
{
  // The box keeps its own clone, so the caller's font need not outlive this call.
  m_font.reset(font.Clone());
  CWidget::Invalidate();
}

Graphics::IFont* CTextEditBoxBase::GetFont()
{
  return m_font.get();
}

// The first change opens the value's capture; with change-on-type every
// change writes the value.
void CTextEditBoxBase::OnEdited()
{
  // One capture spans the whole edit, however many keys it takes; EndEditing closes it.
  if (!m_editing)
  {
    m_editing = true;
    m_value.BeginCapture();
  }
  m_modified = true;
  KeepCaretVisible();
  CWidget::Invalidate();
  if (!m_changeOnType)
    return;
  // Holds off ShowValue while the value tells its change, so that a value that reformats its text
  // does not replace what is being typed.
  m_updating = true;
  m_value.SetValue(m_edit.GetText().c_str());
  m_updating = false;
}

void CTextEditBoxBase::EndEditing()
{
  // Two marks are kept apart: m_modified says that the text is to be written, m_editing that a
  // capture is to be closed. Without an edit neither is set, and a mere change of focus does not
  // touch the value.
  if (m_modified)
  {
    // Cleared before the write, so that a listener that ends the editing again does not write
    // twice.
    m_modified = false;
    // The write must happen inside a capture, but one that is still running is not opened a second
    // time.
    if (!m_value.IsCapturing())
      m_value.BeginCapture();
    m_updating = true;
    m_value.SetValue(m_edit.GetText().c_str());
    m_updating = false;
  }
  if (m_editing)
  {
    // Cleared before EndCapture for the same reason: a nested call finds nothing left to close.
    m_editing = false;
    m_value.EndCapture();
    // The value may keep the text otherwise than typed (a number held to
    // its range, or in its own format): once the edit is over the field
    // shows what the value holds, not what was refused.
    ShowValue();
    CWidget::Invalidate();
  }
}

void CTextEditBoxBase::OnFocusChange(bool focused)
{
  if (!focused)
    EndEditing();
  CWidget::OnFocusChange(focused);
  CWidget::Invalidate();
}

void CTextEditBoxBase::Copy()
{
  // Without a selection the clipboard keeps what it holds.
  if (!m_edit.HasSelection())
    return;
  System::CClipboard& clipboard = System::CClipboard::GetInstance();
  clipboard.Clear();
  System::SetClipboardText(clipboard, m_edit.GetSelectedText().c_str());
  // The toolkit's clipboard must be filled before it is handed to the platform; Paste goes the
  // other way and imports before it reads.
  NG::GetNativeGUI().ExportClipboard();
}

// Text only, on one line (line breaks and control characters go).
void CTextEditBoxBase::Paste()
{
  NG::GetNativeGUI().ImportClipboard();
  char* text = nullptr;
  if (!System::GetClipboardText(System::CClipboard::GetInstance(), text))
    return;
  // The text comes as a new array that the caller has to free, also when nothing is inserted.
  const std::unique_ptr<char[]> owned(text);
  if (m_edit.Insert(text))
    OnEdited();
}

// Ctrl (or Cmd) alone, without Shift or Alt.
bool CTextEditBoxBase::HandleShortcut(const IKeyEvent& event)
{
  // True when exactly one of the two is down; Ctrl and Cmd together are no shortcut.
  const bool command = event.IsModifierDown(Keys::kModifierCtrl) != event.IsModifierDown(Keys::kModifierCmd);
  if (!command || event.IsModifierDown(Keys::kModifierShift) || event.IsModifierDown(Keys::kModifierAlt))
    return false;
  const char* characters = event.GetCharacters();
  // Setting bit 0x20 turns an upper case letter into its lower case one, 'A' (0x41) into 'a'
  // (0x61), so Caps Lock does not matter. Text of more than one byte gives 0 and matches no case.
  const char key = characters != nullptr && std::strlen(characters) == 1 ? static_cast<char>(characters[0] | 0x20) : 0;
  switch (key)
  {
  case 'a':
    SelectAll();
    return true;
  case 'c':
    Copy();
    return true;
  case 'x':
    // Still handled, so that the key does not go on to be looked at as typed text.
    if (!m_edit.HasSelection())
      return true;
    Copy();
    if (m_edit.Delete(0))
      OnEdited();
    return true;
  case 'v':
    Paste();
    return true;
  default:
    return false;
  }
}

double CTextEditBoxBase::TextX() const
{
  // The x at which the text starts, before clipping. In a box 75 wide 67 are available: a text of
  // 27 starts at 24 when centred (alignment 1) and at 44 with a higher alignment. Text that is too
  // long is laid out from the left whatever the alignment, since only then does scrolling apply.
  const double available = GetSize().width - 2 * kPadding;
  const double width = CP::MeasureTextWidth(m_edit.GetText().c_str(), m_font.get());
  if (width > available || m_alignment <= 0)
    return kPadding - m_scroll;
  return kPadding + (m_alignment == 1 ? (available - width) / 2 : available - width);
}

size_t CTextEditBoxBase::OffsetAt(double x) const
{
  const std::string& text = m_edit.GetText();
  const double origin = TextX();
  double previous = origin;
  for (size_t at = 0; at < text.size();)
  {
    // Steps from boundary to boundary, so the offset returned never falls inside a character of
    // several bytes.
    const size_t next = CTextEditState::NextBoundary(text, at);
    // The whole prefix is measured, not one character at a time, so the edges agree with where
    // DrawNative puts the caret and the selection.
    const double edge = origin + CP::MeasureTextWidth(text.substr(0, next).c_str(), m_font.get());
    // The nearer edge wins. With character edges at 4, 12 and 20, x 7 gives the place before the
    // first character and x 9 the one after it.
    if (x < (previous + edge) / 2)
      return at;
    previous = edge;
    at = next;
  }
  return text.size();
}

// Long texts scroll so that the caret stays inside the field.
void CTextEditBoxBase::KeepCaretVisible()
{
  const double available = GetSize().width - 2 * kPadding;
  const std::string& text = m_edit.GetText();
  const double caret = CP::MeasureTextWidth(text.substr(0, m_edit.GetCaret()).c_str(), m_font.get());
  const double width = CP::MeasureTextWidth(text.c_str(), m_font.get());
  // Scrolls just far enough: with 67 available and the caret at 100, an offset of 0 becomes 33.
  if (caret - m_scroll > available)
    m_scroll = caret - available;
  else if (caret < m_scroll)
    m_scroll = caret;
  // Takes back scroll that a shortened text no longer needs: at a width of 80 the offset 33 drops
  // to 13, and a text that fits gets 0.
  m_scroll = std::clamp(m_scroll, 0.0, std::max(0.0, width - available));
}

void CTextEditBoxBase::DrawNative(cairo_t* context, const NG::SRect&)
{
  Graphics::CairoDrawSurface surface(context);
  const Core::C2DSize size = GetSize();
  const Core::C2DRectangle area(0, 0, size.width, size.height);
  CP::FillRect(surface, area, m_background);
  if (m_bordered)
    CP::StrokeRect(surface, area, HasFocus() ? Core::CColor(53, 132, 228) : Core::CColor(150, 150, 150),
                   HasFocus() ? 2.0 : 1.0);
  // Clips text, selection and caret to the inside of the border. The restore at the end must match
  // this save, or the clip would stay on the caller's context.
  cairo_save(context);
  cairo_rectangle(context, 2, 1, size.width - 4, size.height - 2);
  cairo_clip(context);
  const std::string& text = m_edit.GetText();
  const double x = TextX();
  auto widthTo = [&](size_t offset) { return CP::MeasureTextWidth(text.substr(0, offset).c_str(), m_font.get()); };
  // Only the field with the keys shows its selection, as a desktop's fields
  // do: a window's fields walked by Tab each keep theirs selected.
  if (HasFocus() && m_edit.HasSelection())
  {
    // The selection is painted before the text so that the text stays readable on top of it.
    const double from = x + widthTo(m_edit.GetSelectionStart());
    const double to = x + widthTo(m_edit.GetSelectionEnd());
    cairo_set_source_rgb(context, 0.70, 0.82, 0.98);
    cairo_rectangle(context, from, 3, to - from, size.height - 6);
    cairo_fill(context);
  }
  CP::DrawText(surface, text.c_str(), Core::C2DRectangle(static_cast<int>(x), 0, size.width * 4, size.height),
               CP::EAlign::kLeft, IsEnabled() ? m_textColour : Core::CColor(150, 150, 150), m_font.get());
  if (HasFocus())
  {
    const double caret = x + widthTo(m_edit.GetCaret());
    cairo_set_source_rgb(context, m_textColour.GetRed() / 255.0, m_textColour.GetGreen() / 255.0,
                         m_textColour.GetBlue() / 255.0);
    cairo_rectangle(context, caret, 4, 1, size.height - 8);
    cairo_fill(context);
  }
  cairo_restore(context);
}

void CTextEditBoxBase::CMouse::OnLeftButtonDown(const IMouseEvent& event)
{
  if (!m_box.IsEnabled())
    return;
  // The focus is taken before the caret is placed, so whatever the focus change does to the box
  // comes before the click's own caret position.
  if (!m_box.HasFocus())
    m_box.SetFocus(true);
  m_selecting = true;
  m_box.m_edit.MoveCaretTo(m_box.OffsetAt(event.GetPosition().x), event.IsModifierDown(Keys::kModifierShift));
  m_box.CWidget::Invalidate();
}

void CTextEditBoxBase::CMouse::OnLeftDoubleClick(const IMouseEvent&)
{
  m_box.SelectAll();
}

void CTextEditBoxBase::CMouse::OnMouseMove(const IMouseEvent& event)
{
  // A drag counts only if it began with a press in this box. The button is checked as well, for a
  // release that never arrived here.
  if (!m_selecting || !event.IsButtonDown(0))
    return;
  m_box.m_edit.MoveCaretTo(m_box.OffsetAt(event.GetPosition().x), true);
  // Dragging beyond an edge moves the caret out of view, so the text scrolls along with it.
  m_box.KeepCaretVisible();
  m_box.CWidget::Invalidate();
}

void CTextEditBoxBase::CMouse::OnLeftButtonUp(const IMouseEvent&)
{
  m_selecting = false;
}

// Home or End, which the platform names beside the key event.
NG::ELineKey CTextEditBoxBase::CKeys::LineKeyOf(const IKeyEvent& event)
{
  const INativeEvent* native = event.GetNativeEvent();
  // An event without native key data simply counts as neither Home nor End.
  const NG::SKeyEvent* key = native != nullptr ? native->GetKeyData() : nullptr;
  return key != nullptr ? key->lineKey : NG::ELineKey::kNone;
}

// Tab and Escape go on to the window; everything else is the field's.
bool CTextEditBoxBase::CKeys::HandlesKey(const IKeyEvent& event)
{
  const Keys::EVirtualKey key = event.GetKeyCode();
  return key != Keys::kKeyTab && key != Keys::kKeyEsc && m_box.IsEnabled();
}

void CTextEditBoxBase::CKeys::OnKeyDown(const IKeyEvent& event)
{
  CTextEditState& edit = m_box.m_edit;
  const bool shift = event.IsModifierDown(Keys::kModifierShift);
  // Stays true for keys that only move the caret, which are scrolled and repainted after the
  // switch. Edits clear it because OnEdited does both itself.
  bool moved = true;
  switch (event.GetKeyCode())
  {
  case Keys::kKeyArrowLeft:
    edit.MoveCaretBy(-1, shift);
    break;
  case Keys::kKeyArrowRight:
    edit.MoveCaretBy(1, shift);
    break;
  // With a single line there is nothing above or below, so these go to the start and the next two
  // to the end.
  case Keys::kKeyArrowUp:
  case Keys::kKeyPageUp:
    edit.MoveCaretTo(0, shift);
    break;
  case Keys::kKeyArrowDown:
  case Keys::kKeyPageDown:
    edit.MoveCaretTo(edit.GetText().size(), shift);
    break;
  case Keys::kKeyBackspace:
  case Keys::kKeyDelete:
    moved = false;
    // Backspace passes -1 and Delete 1; when nothing was removed, no capture is opened.
    if (edit.Delete(event.GetKeyCode() == Keys::kKeyBackspace ? -1 : 1))
      m_box.OnEdited();
    break;
  case Keys::kKeyEnter:
    // Must be false on this path: the code after the switch would touch the box, which may be gone
    // by then.
    moved = false;
    // Comes before the key is passed on, so that a default button already finds the new text in
    // the value.
    m_box.EndEditing();
    // A field whose Enter nobody listens to leaves the key to its window,
    // whose default button takes it, as the desktop's dialogs do. The
    // window may close there: nothing of the box is used afterwards.
    if (!m_box.m_enter.HasListeners())
      m_box.PassKeyToTheWindow(event);
    break;
  default:
  {
    // Looked at before shortcuts and typed text, since Home and End have no case of their own in
    // this switch.
    if (const NG::ELineKey line = LineKeyOf(event); line != NG::ELineKey::kNone)
    {
      edit.MoveCaretTo(line == NG::ELineKey::kHome ? 0 : edit.GetText().size(), shift);
      break;
    }
    moved = false;
    if (m_box.HandleShortcut(event))
      break;
    const char* characters = event.GetCharacters();
    // Wider than the test in HandleShortcut: either key, or both, keeps a character out of the
    // text, so an unknown shortcut such as Ctrl+B types nothing.
    const bool command = event.IsModifierDown(Keys::kModifierCtrl) || event.IsModifierDown(Keys::kModifierCmd);
    if (event.GetKeyCode() == Keys::kKeyCharacter && characters != nullptr && !command && edit.Insert(characters))
      m_box.OnEdited();
    break;
  }
  }
  if (moved)
  {
    m_box.KeepCaretVisible();
    m_box.CWidget::Invalidate();
  }
}

void CTextEditBoxBase::PassKeyToTheWindow(const IKeyEvent& event)
{
  const INativeEvent* native = event.GetNativeEvent();
  const NG::SKeyEvent* key = native != nullptr ? native->GetKeyData() : nullptr;
  // The window takes the platform's own key data, so an event without it cannot be passed on.
  if (key == nullptr)
    return;
  // A parent window that is no CWindowBase gives null here, and the key is dropped.
  if (auto* window = dynamic_cast<CWindowBase*>(NativeUtilities::GetWindowObject(GetParentWindow())))
    window->OnNativeKeyEvent(*key);
}

// Enter is told on its release, once per press.
void CTextEditBoxBase::CKeys::OnKeyUp(const IKeyEvent& event)
{
  // The press has already run EndEditing, so listeners find the typed text written to the value.
  if (event.GetKeyCode() == Keys::kKeyEnter)
    m_box.m_enter.Notify();
}

} // namespace Korva::GUI::Widgets
