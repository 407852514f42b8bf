#include "Korva/GUI/Widgets/CPopupList.h"

#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Native/CWidget.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/Widgets/ControlPainter.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Korva/Graphics/Text/IFont.h"
#include "Platform/NativeGUI/INativeGUI.h"

#include <algorithm>
#include <cairo.h>

namespace Korva::GUI::Widgets {
namespace NG = Platform::NativeGUI;
namespace CP = ControlPainter;
namespace {
NG::INativeWindow* g_openWindow = nullptr;

class CPopupWindow : public CWindow
{
protected:
  bool CreateNative(NG::INativeWindow* parent) override
  {
    return CreateNativeWindow(parent, NG::kWindowPopUp | NG::kWindowBorderless);
  }
};

// The list itself: the window's content widget.
class CListView : public CWidget
{
public:
  CListView(NG::INativeMenu& menu, int highlighted, const Graphics::IFont* font)
      : m_menu(menu), m_font(font), m_highlighted(highlighted), m_mouse(*this), m_keys(*this)
  {
  }

  Core::C2DSize MeasureSize(int minWidth) const
  {
    double width = minWidth;
    int height = 2;
    for (int i = 0; i < m_menu.GetItemCount(); ++i)
    {
      height += ItemHeight(i);
      width = std::max(width, CP::MeasureTextWidth(m_menu.GetItemTitle(i).c_str(), m_font) + 40);
    }
    return Core::C2DSize(static_cast<int>(width + 0.5), height);
  }
  void SetWindow(CPopupWindow* window) { m_window = window; }
  // The list is taller than its window: it scrolls.
  int GetContentHeight() const
  {
    int height = 2;
    for (int i = 0; i < m_menu.GetItemCount(); ++i)
      height += ItemHeight(i);
    return height;
  }
  void ScrollBy(int pixels)
  {
    const int limit = std::max(0, GetContentHeight() - GetSize().height);
    const int scroll = std::clamp(m_scroll + pixels, 0, limit);
    if (scroll == m_scroll)
      return;
    m_scroll = scroll;
    Invalidate();
  }
  int GetScroll() const { return m_scroll; }
  void KeepVisibleFromOutside(int index) { KeepVisible(index); }
  int GetChosen() const { return m_chosen; }

  IMouseTarget& GetMouseTarget() override { return m_mouse; }
  IKeyboardTarget& GetKeyboardTarget() override { return m_keys; }

protected:
  bool CreateNative(IWidget& parent) override { return CreateNativeView(parent); }
  void DrawNative(cairo_t* context, const NG::SRect&) override
  {
    Graphics::CairoDrawSurface surface(context);
    const Core::C2DSize size = GetSize();
    CP::FillRect(surface, Core::C2DRectangle(0, 0, size.width, size.height), CP::SystemColor(1));
    CP::StrokeRect(surface, Core::C2DRectangle(0, 0, size.width, size.height), CP::SystemColor(0));
    int y = 1 - m_scroll;
    for (int i = 0; i < m_menu.GetItemCount(); ++i)
    {
      const int h = ItemHeight(i);
      if (y + h < 0 || y > size.height)
      {
        y += h;
        continue;
      }
      const Core::C2DRectangle row(1, y, size.width - 2, h);
      if (m_menu.IsSeparator(i))
        CP::FillRect(surface, Core::C2DRectangle(6, y + h / 2, size.width - 12, 1), CP::SystemColor(3));
      else
      {
        const bool lit = i == m_highlighted && m_menu.IsItemEnabled(i);
        if (lit)
          CP::FillRect(surface, row, Core::CColor(53, 132, 228));
        const Core::CColor text =
            lit ? Core::CColor(255, 255, 255) : m_menu.IsItemEnabled(i) ? CP::SystemColor(0) : Core::CColor(150, 150, 150);
        if (m_menu.IsItemChecked(i))
          CP::DrawText(surface, "\xE2\x9C\x93", Core::C2DRectangle(6, y, 16, h), CP::EAlign::kLeft, text, m_font);
        CP::DrawText(surface, m_menu.GetItemTitle(i).c_str(), Core::C2DRectangle(24, y, size.width - 30, h),
                     CP::EAlign::kLeft, text, m_font);
      }
      y += h;
    }
  }

private:
  int ItemHeight(int index) const
  {
    return m_menu.IsSeparator(index) ? CPopupList::kSeparatorHeight : CPopupList::kItemHeight;
  }
  bool IsChoosable(int index) const
  {
    return index >= 0 && index < m_menu.GetItemCount() && !m_menu.IsSeparator(index) && m_menu.IsItemEnabled(index);
  }
  int ItemAt(const Core::C2DPoint& point) const
  {
    const Core::C2DSize size = GetSize();
    if (point.x < 0 || point.x >= size.width || point.y < 1 || point.y >= size.height)
      return -1;
    int y = 1 - m_scroll;
    for (int i = 0; i < m_menu.GetItemCount(); ++i)
    {
      y += ItemHeight(i);
      if (point.y < y)
        return i;
    }
    return -1;
  }
  void Highlight(int index)
  {
    if (index == m_highlighted)
      return;
    m_highlighted = index;
    Invalidate();
  }
  // Keys may move the highlight out of the window: the list follows.
  void KeepVisible(int index)
  {
    int top = 1;
    for (int i = 0; i < index; ++i)
      top += ItemHeight(i);
    const int bottom = top + ItemHeight(index);
    if (top - m_scroll < 0)
      ScrollBy(top - m_scroll - 1);
    else if (bottom - m_scroll > GetSize().height)
      ScrollBy(bottom - m_scroll - GetSize().height + 1);
  }
  void Finish(int chosen)
  {
    m_chosen = chosen;
    if (m_window != nullptr)
      m_window->EndModal();
  }
  void Step(int direction)
  {
    const int count = m_menu.GetItemCount();
    for (int i = 1; i <= count; ++i)
    {
      const int index = ((m_highlighted < 0 ? (direction > 0 ? -1 : count) : m_highlighted) + direction * i + count * 2) % count;
      if (IsChoosable(index))
      {
        Highlight(index);
        KeepVisible(index);
        return;
      }
    }
  }

  class CMouse : public CMouseTarget
  {
  public:
    explicit CMouse(CListView& list) : m_list(list) {}
    void OnMouseMove(const IMouseEvent& event) override { m_list.Highlight(m_list.ItemAt(event.GetPosition())); }
    void OnMouseEnter(const IMouseEvent& event) override { OnMouseMove(event); }
    void OnLeftButtonDown(const IMouseEvent& event) override { Press(event); }
    void OnRightButtonDown(const IMouseEvent& event) override { Press(event); }
    void OnLeftDoubleClick(const IMouseEvent& event) override { Press(event); }
    void OnLeftButtonUp(const IMouseEvent& event) override { Release(event); }
    void OnRightButtonUp(const IMouseEvent& event) override { Release(event); }
    void OnMouseWheel(const IMouseWheelEvent& event) override
    {
      m_list.ScrollBy(-event.GetDelta() * 3 * CPopupList::kItemHeight);
    }

  private:
    // A press outside the list dismisses it; one inside waits for the release.
    void Press(const IMouseEvent& event)
    {
      const Core::C2DPoint at = event.GetPosition();
      const Core::C2DSize size = m_list.GetSize();
      if (at.x < 0 || at.y < 0 || at.x >= size.width || at.y >= size.height)
        m_list.Finish(-1);
      else
        m_pressedInside = true;
    }
    // The release of the press that opened the list (outside it) chooses
    // nothing; one over an item chooses it.
    void Release(const IMouseEvent& event)
    {
      const int index = m_list.ItemAt(event.GetPosition());
      if (m_list.IsChoosable(index))
        m_list.Finish(index);
      else if (m_pressedInside && index < 0)
        m_list.Finish(-1);
    }
    CListView& m_list;
    bool m_pressedInside = false;
  };
  class CKeys : public CKeyboardTarget
  {
  public:
    explicit CKeys(CListView& list) : m_list(list) {}
    bool HandlesKey(const IKeyEvent&) override { return true; }
    void OnKeyDown(const IKeyEvent& event) override
    {
      switch (event.GetKeyCode())
      {
      case Keys::kKeyEsc:
        m_list.Finish(-1);
        break;
      case Keys::kKeyEnter:
      case Keys::kKeySpace:
        m_list.Finish(m_list.IsChoosable(m_list.m_highlighted) ? m_list.m_highlighted : -1);
        break;
      case Keys::kKeyArrowDown:
        m_list.Step(1);
        break;
      case Keys::kKeyArrowUp:
        m_list.Step(-1);
        break;
      default:
        break;
      }
    }

  private:
    CListView& m_list;
  };

  NG::INativeMenu& m_menu;
  const Graphics::IFont* m_font;
  int m_highlighted;
  int m_chosen = -1;
  CPopupWindow* m_window = nullptr;
  int m_scroll = 0;
  CMouse m_mouse;
  CKeys m_keys;
};

Core::C2DPoint KeptOnScreen(Core::C2DPoint position, const Core::C2DSize& size)
{
  const NG::SRect screen = NG::GetNativeGUI().GetPrimaryScreenFrame();
  if (screen.IsEmpty())
    return position;
  position.x = std::clamp(position.x, screen.x, std::max(screen.x, screen.x + screen.width - size.width));
  position.y = std::clamp(position.y, screen.y, std::max(screen.y, screen.y + screen.height - size.height));
  return position;
}
} // namespace

NG::INativeWindow* CPopupList::GetOpenWindow()
{
  return g_openWindow;
}

int CPopupList::Track(NG::INativeMenu& menu, const Core::C2DPoint& screenPosition, int highlighted, int minWidth,
                      const Graphics::IFont* font)
{
  if (menu.GetItemCount() == 0 || g_openWindow != nullptr)
    return -1;
  CPopupWindow window;
  CListView list(menu, highlighted, font);
  Core::C2DSize size = list.MeasureSize(std::max(minWidth, kMinWidth));
  // No taller than the screen: a longer list scrolls.
  const NG::SRect screen = NG::GetNativeGUI().GetPrimaryScreenFrame();
  if (!screen.IsEmpty())
    size.height = std::min(size.height, screen.height);
  window.SetPosition(KeptOnScreen(screenPosition, size));
  window.SetSize(size);
  list.SetSize(size);
  if (!window.Create(static_cast<NG::INativeWindow*>(nullptr)) || !list.Create(window))
    return -1;
  list.SetWindow(&window);
  if (highlighted >= 0 && highlighted < menu.GetItemCount())
    list.KeepVisibleFromOutside(highlighted);
  NG::INativeWindow* native = window.GetNativeWindow();
  native->SetLevel(1000);
  native->Show(true);
  native->MakeKey();
  native->SetFocusedView(list.GetNativeView());
  native->GrabInput(true);
  g_openWindow = native;
  window.RunModal();
  g_openWindow = nullptr;
  if (window.GetNativeWindow() != nullptr)
  {
    window.GetNativeWindow()->GrabInput(false);
    window.Close();
  }
  return list.GetChosen();
}

} // namespace Korva::GUI::Widgets
