#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Native/CWidget.h"

namespace Korva::GUI {
// What a check box's owner does with a click (the parameter check box
// writes its state).
class IButtonEventsHandler
{
public:
  virtual void OnClicked() = 0;
  virtual ~IButtonEventsHandler() = default;
};
} // namespace Korva::GUI

namespace Korva::GUI::Widgets {

// A check box (or a toggle button, with the push-button style) drawn by
// the toolkit. A click toggles the state first, then the events handler
// hears of it (IsChecked reports the new state there) and then the
// clicked event. The state lives with the control and only once it has
// its view: before that IsChecked is false and SetChecked does nothing.
// GUI thread only.
class CCheckBoxBase : public CWidget
{
public:
  explicit CCheckBoxBase(bool pushButtonStyle);

  Core::IEventProvider& GetClickedEvent() { return m_clicked; }
  void SetText(const char* text);
  bool IsChecked() const;
  void SetChecked(bool checked);
  bool IsPushButtonStyle() const { return m_pushButtonStyle; }
  // The user's click, from code.
  void Click();
  virtual IButtonEventsHandler& GetEventsHandler() = 0;

  IMouseTarget& GetMouseTarget() override { return m_mouse; }
  IKeyboardTarget& GetKeyboardTarget() override { return m_keys; }

protected:
  bool CreateNative(IWidget& parent) override;
  void DrawNative(cairo_t* context, const Platform::NativeGUI::SRect& dirty) override;

private:
  void NotifyClicked();

  class CMouse : public CMouseTarget
  {
  public:
    explicit CMouse(CCheckBoxBase& box) : m_box(box) {}
    void OnLeftButtonDown(const IMouseEvent& event) override;
    void OnLeftButtonUp(const IMouseEvent& event) override;

  private:
    CCheckBoxBase& m_box;
    bool m_tracking = false;
  };
  class CKeys : public CKeyboardTarget
  {
  public:
    explicit CKeys(CCheckBoxBase& box) : m_box(box) {}
    // Space or Return toggles the box with the focus.
    bool HandlesKey(const IKeyEvent& event) override
    {
      return event.GetKeyCode() == Keys::kKeySpace || event.GetKeyCode() == Keys::kKeyEnter;
    }
    void OnKeyDown(const IKeyEvent&) override { m_box.Click(); }

  private:
    CCheckBoxBase& m_box;
  };

  Core::CEventProvider m_clicked;
  bool m_pushButtonStyle;
  Core::CCharString m_text;
  bool m_checked = false;
  bool m_pressed = false;
  CMouse m_mouse{*this};
  CKeys m_keys{*this};
};

} // namespace Korva::GUI::Widgets
