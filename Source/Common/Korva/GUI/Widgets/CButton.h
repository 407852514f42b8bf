#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Interfaces/IButton.h"
#include "Korva/GUI/Native/CWidget.h"

#include <memory>

namespace Korva::Graphics {
class IFont;
}

namespace Korva::GUI::Widgets {

// A push button drawn by the toolkit: its title in its font (the default
// one unless given), rounded unless its font is more than a point off the
// default size, a thicker frame as its window's default (Return key)
// button. A click (press and release on it, Space while focused, Return
// as the default button, or Click from code) runs OnClicked and then the
// clicked event. Its state (text, font, default flag) is kept before the
// view exists and applied when it is made. GUI thread only.
class CButton : public CWidget, public virtual IButton
{
public:
  CButton();
  ~CButton() override;

  Core::IEventProvider& GetClickedEvent() { return m_clicked; }
  void SetText(const char* text);
  const char* GetText() const { return m_text.GetString(); }
  void SetFont(const Graphics::IFont& font);
  Graphics::IFont* GetFont();
  // Whether the face is rounded (false: square, for a font of another size).
  bool IsRounded() const { return m_rounded; }
  bool IsDefault() const { return m_isDefault; }

  void SetDefault(bool isDefault) override;
  void Click() override;
  virtual void OnClicked() {}

  IMouseTarget& GetMouseTarget() override { return m_mouse; }
  IKeyboardTarget& GetKeyboardTarget() override { return m_keys; }

protected:
  bool CreateNative(IWidget& parent) override;
  void DrawNative(cairo_t* context, const Platform::NativeGUI::SRect& dirty) override;

private:
  void NotifyClicked();
  void UpdateBezel();
  void SetPressed(bool pressed);

  class CMouse : public CMouseTarget
  {
  public:
    explicit CMouse(CButton& button) : m_button(button) {}
    void OnLeftButtonDown(const IMouseEvent& event) override;
    void OnLeftButtonUp(const IMouseEvent& event) override;
    void OnMouseMove(const IMouseEvent& event) override;

  private:
    CButton& m_button;
    bool m_tracking = false;
  };
  class CKeys : public CKeyboardTarget
  {
  public:
    explicit CKeys(CButton& button) : m_button(button) {}
    bool HandlesKey(const IKeyEvent& event) override;
    void OnKeyDown(const IKeyEvent& event) override;

  private:
    CButton& m_button;
  };

  Core::CEventProvider m_clicked;
  Core::CCharString m_text;
  bool m_isDefault = false;
  bool m_rounded = true;
  bool m_pressed = false;
  std::unique_ptr<Graphics::IFont> m_font;
  CMouse m_mouse{*this};
  CKeys m_keys{*this};
};

} // namespace Korva::GUI::Widgets
