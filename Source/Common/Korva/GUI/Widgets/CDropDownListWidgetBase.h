#pragma once

#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Native/CWidget.h"
#include "Platform/NativeGUI/INativeMenu.h"

#include <memory>
#include <string>

namespace Korva::Graphics {
class IFont;
}

// What a drop-down list's owner hears of a choice, always in the order
// begin, item, end (the model-bound list brackets its parameter change
// with a capture this way).
class IDropDownListEventsHandler
{
public:
  virtual void OnSelectionBegin() = 0;
  virtual void OnItemSelected(int index) = 0;
  virtual void OnSelectionEnd() = 0;
  virtual ~IDropDownListEventsHandler() = default;
};

namespace Korva::GUI::Widgets {

// A drop-down list drawn by the toolkit: the selected item's text with an
// arrow; a click (or Space, Up, Down while focused) opens the items in a
// pop-up list under it. A choice selects the item and then tells the
// events handler (begin, item, end); SelectItem from code tells nobody.
// The items live with the control once its view exists: before that
// AddItem answers -1 and the getters 0 or -1. GUI thread only.
class CDropDownListWidgetBase : public CWidget
{
public:
  CDropDownListWidgetBase();
  ~CDropDownListWidgetBase() override;

  // Accepted for other platforms: the pop-up shows every item.
  int SetMaxVisibleItems(int count, int longestTextLength);
  int AddItem(const char* text);
  int GetItemCount() const;
  void RemoveAllItems();
  void SelectItem(int index);
  int GetSelectedIndex() const;
  // The item's text; empty for an index out of range.
  std::string GetItemText(int index) const;
  // Chooses an item as the user does in the open list (the handler hears
  // begin, item, end), as Click does for a button.
  void Choose(int index);
  void SetFont(const Graphics::IFont& font);
  Graphics::IFont* GetFont();
  // Opens the list as a click does; returns when it closes.
  void OpenList();
  virtual IDropDownListEventsHandler& GetEventsHandler() = 0;

  IMouseTarget& GetMouseTarget() override { return m_mouse; }
  IKeyboardTarget& GetKeyboardTarget() override { return m_keys; }

protected:
  bool CreateNative(IWidget& parent) override;
  void DrawNative(cairo_t* context, const Platform::NativeGUI::SRect& dirty) override;
  void OnNativeViewDetached() override;

private:
  void OnItemChosen(int index);

  class CMouse : public CMouseTarget
  {
  public:
    explicit CMouse(CDropDownListWidgetBase& list) : m_list(list) {}
    void OnLeftButtonDown(const IMouseEvent& event) override;

  private:
    CDropDownListWidgetBase& m_list;
  };
  class CKeys : public CKeyboardTarget
  {
  public:
    explicit CKeys(CDropDownListWidgetBase& list) : m_list(list) {}
    bool HandlesKey(const IKeyEvent& event) override;
    void OnKeyDown(const IKeyEvent& event) override;

  private:
    CDropDownListWidgetBase& m_list;
  };

  Platform::NativeGUI::INativeMenu* m_items = nullptr;
  int m_selected = -1;
  std::unique_ptr<Graphics::IFont> m_font;
  CMouse m_mouse{*this};
  CKeys m_keys{*this};
};

// A drop-down list whose handler notifies one event per choice (listeners
// ask GetSelectedIndex).
class CDropDownList : public CDropDownListWidgetBase
{
public:
  Core::IEventProvider& GetSelectionChangedEvent() { return m_handler.m_selectionChanged; }
  IDropDownListEventsHandler& GetEventsHandler() override { return m_handler; }

private:
  class CDropDownListEventsHandler : public IDropDownListEventsHandler
  {
  public:
    void OnSelectionBegin() override {}
    void OnItemSelected(int) override { m_selectionChanged.Notify(); }
    void OnSelectionEnd() override {}
    Core::CEventProvider m_selectionChanged;
  };
  CDropDownListEventsHandler m_handler;
};

} // namespace Korva::GUI::Widgets
