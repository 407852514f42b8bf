#pragma once

#include "Korva/Core/Geometry/CColor.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Capture/TICaptureObject.h"
#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Native/CWidget.h"
#include "Korva/GUI/Widgets/CTextEditState.h"
#include "Platform/NativeGUI/NativeGUITypes.h"

#include <memory>

namespace Korva::Graphics {
class IFont;
}

namespace Korva::GUI::Widgets {

// A single-line text field drawn by the toolkit over a text value of the
// data model: UTF-8 typing, a selection made with the mouse or Shift and
// the arrows, Ctrl (or Cmd) with A, C, X and V for select all, copy, cut
// and paste through the system clipboard (which other programs share).
// An edit is one capture of the value, from its first change to the end of
// editing (Return, or the focus going); the value is written on every
// change (change-on-type) or once at the end. Return's release notifies
// the Enter event. The value's changes reach the field unless they come
// from it. GUI thread only, and so must the value's changes be.
class CTextEditBoxBase : public CWidget
{
public:
  explicit CTextEditBoxBase(DataModel::TICaptureValue<const char*>& value);
  ~CTextEditBoxBase() override;

  void Invalidate() override;

  DataModel::TICaptureValue<const char*>& GetTextValue() { return m_value; }
  Core::IEventProvider& GetEnterEvent() { return m_enter; }
  void SelectAll();
  void SetBordered(bool bordered);
  // 0 left, 1 centre, 2 right; -1 (none) draws as left.
  void SetAlignment(int alignment);
  void SetSelectOnFocus(bool) {}
  void SetChangeOnType(bool changeOnType) { m_changeOnType = changeOnType; }
  void SetTextColor(const Core::CColor& colour);
  void SetBackgroundColor(const Core::CColor& colour);
  // Kept; nothing here draws with it.
  void SetEditBackgroundColor(const Core::CColor& colour) { m_editBackground = colour; }
  void SetFont(const Graphics::IFont& font);
  Graphics::IFont* GetFont();

  // The field as it stands (for tests): text, caret and selection.
  const CTextEditState& GetEditState() const { return m_edit; }
  bool IsEditing() const { return m_editing; }

  IMouseTarget& GetMouseTarget() override { return m_mouse; }
  IKeyboardTarget& GetKeyboardTarget() override { return m_keys; }

protected:
  bool CreateNative(IWidget& parent) override;
  void DrawNative(cairo_t* context, const Platform::NativeGUI::SRect& dirty) override;
  void OnFocusChange(bool focused) override;
  void OnFocusedByTab() override { SelectAll(); }

private:
  void OnValueChanged() { Invalidate(); }
  // The value's text into the field, unless the field is writing it.
  void ShowValue();
  // The text changed by the user.
  void OnEdited();
  void EndEditing();
  // Hands a key the box took to its window (a toolkit window), as if no
  // view had taken it.
  void PassKeyToTheWindow(const IKeyEvent& event);
  bool HandleShortcut(const IKeyEvent& event);
  void Copy();
  void Paste();
  double TextX() const;
  size_t OffsetAt(double x) const;
  void KeepCaretVisible();

  class CMouse : public CMouseTarget
  {
  public:
    explicit CMouse(CTextEditBoxBase& box) : m_box(box) {}
    void OnLeftButtonDown(const IMouseEvent& event) override;
    void OnLeftDoubleClick(const IMouseEvent& event) override;
    void OnMouseMove(const IMouseEvent& event) override;
    void OnLeftButtonUp(const IMouseEvent& event) override;

  private:
    CTextEditBoxBase& m_box;
    bool m_selecting = false;
  };
  class CKeys : public CKeyboardTarget
  {
  public:
    explicit CKeys(CTextEditBoxBase& box) : m_box(box) {}
    bool HandlesKey(const IKeyEvent& event) override;
    void OnKeyDown(const IKeyEvent& event) override;
    void OnKeyUp(const IKeyEvent& event) override;

  private:
    static Platform::NativeGUI::ELineKey LineKeyOf(const IKeyEvent& event);

    CTextEditBoxBase& m_box;
  };

  DataModel::TICaptureValue<const char*>& m_value;
  Core::TCommand<CTextEditBoxBase> m_valueListener{this, &CTextEditBoxBase::OnValueChanged};
  bool m_updating = false;
  bool m_changeOnType = true;
  Core::CEventProvider m_enter;
  Core::CColor m_textColour;
  Core::CColor m_background;
  Core::CColor m_editBackground;
  std::unique_ptr<Graphics::IFont> m_font;
  bool m_bordered = true;
  int m_alignment = -1;
  bool m_modified = false;
  bool m_editing = false;
  CTextEditState m_edit;
  double m_scroll = 0;
  CMouse m_mouse{*this};
  CKeys m_keys{*this};
};

} // namespace Korva::GUI::Widgets
