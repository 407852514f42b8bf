#include "Korva/GUI/Widgets/CPopupList.h"

#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/INativeEvent.h"
#include "Korva/GUI/Native/CWidget.h"
#include "Korva/GUI/Menus/KeyEquivalentLabel.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/Widgets/ControlPainter.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Korva/Graphics/Text/IFont.h"
#include "Platform/NativeGUI/INativeGUI.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <cairo.h>

namespace Korva::GUI::Widgets {
namespace NG = Platform::NativeGUI;
namespace CP = ControlPainter;
namespace {
// Between an item's title and its keys.
constexpr double kShortcutGap = 24.0;

class CPopupWindow : public CWindow
{
protected:
  bool CreateNative(NG::INativeWindow* parent) override
  {
    return CreateNativeWindow(parent, NG::kWindowPopUp | NG::kWindowBorderless);
  }
};

class CListView;

bool IsInTriangle(const Core::C2DPoint& p, const Core::C2DPoint& a, const Core::C2DPoint& b, const Core::C2DPoint& c)
{
  const auto side = [](const Core::C2DPoint& from, const Core::C2DPoint& to, const Core::C2DPoint& point) {
    return static_cast<long long>(to.x - from.x) * (point.y - from.y) -
           static_cast<long long>(to.y - from.y) * (point.x - from.x);
  };
  const long long ab = side(a, b, p);
  const long long bc = side(b, c, p);
  const long long ca = side(c, a, p);
  return (ab >= 0 && bc >= 0 && ca >= 0) || (ab <= 0 && bc <= 0 && ca <= 0);
}

// The lists one Track has open, outermost first, and what was chosen.
class CTracker
{
public:
  struct SLevel
  {
    std::unique_ptr<CPopupWindow> window;
    std::unique_ptr<CListView> list;
  };

  CTracker(CPopupWindow& rootWindow, const Graphics::IFont* font, bool sideways, bool keepsOpeningHighlight)
      : m_rootWindow(rootWindow), m_font(font), m_sideways(sideways), m_keepsOpeningHighlight(keepsOpeningHighlight)
  {}
  ~CTracker();

  void SetRoot(CListView& root) { m_root = &root; }
  int GetDepth() const { return 1 + static_cast<int>(m_subLevels.size()); }
  CListView& Innermost();
  NG::INativeWindow* GetWindow(int depth) const;
  // Opens the sub-menu of an item of the list at a depth beside the item.
  void OpenSubList(int depth, int item, bool highlightFirst);
  void CloseDeeperThan(int depth);
  // The pointer is over the list at that depth: the lists outside it drop
  // the switches they were holding back for a pointer on its way in.
  void OnPointerIn(int depth);
  void Finish(NG::INativeMenu* menu, int index);
  // Left or Right that no list takes: the lists end, choosing nothing, when
  // the caller has a menu beside this one to open instead.
  void StepSideways(int direction);
  int GetSideStep() const { return m_sideStep; }
  // The item lit at the opening (a menu bar's first from the keys, a
  // drop-down's choice) stays lit while the pointer rests off the list.
  bool KeepsOpeningHighlight() const { return m_keepsOpeningHighlight; }
  // Whether a screen point falls on one of the open lists.
  bool IsOnAList(const Core::C2DPoint& screenPoint) const;
  NG::INativeMenu* GetChosenMenu() const { return m_chosenMenu; }
  int GetChosen() const { return m_chosen; }

private:
  CPopupWindow& m_rootWindow;
  const Graphics::IFont* m_font;
  CListView* m_root = nullptr;
  std::vector<SLevel> m_subLevels;
  NG::INativeMenu* m_chosenMenu = nullptr;
  int m_chosen = -1;
  bool m_sideways;
  bool m_keepsOpeningHighlight;
  int m_sideStep = 0;
};

CTracker* g_tracker = nullptr;

// The list itself: the window's content widget.
class CListView : public CWidget
{
public:
  CListView(CTracker& tracker, int depth, NG::INativeMenu& menu, int highlighted, const Graphics::IFont* font)
      : m_tracker(tracker), m_depth(depth), m_menu(menu), m_font(font), m_highlighted(highlighted),
        m_keepOpeningHighlight(highlighted >= 0 && tracker.KeepsOpeningHighlight()), m_mouse(*this), m_keys(*this)
  {}
  ~CListView() override { CancelPending(); }

  Core::C2DSize MeasureSize(int minWidth) const
  {
    double width = minWidth;
    int height = 2;
    for (int i = 0; i < m_menu.GetItemCount(); ++i)
    {
      height += ItemHeight(i);
      {
        const std::string shortcut = KeyEquivalentLabel(m_menu.GetItemKeyEquivalent(i));
        const double shortcutWidth =
            shortcut.empty() ? 0.0 : CP::MeasureTextWidth(shortcut.c_str(), m_font) + kShortcutGap;
        width = std::max(width, CP::MeasureTextWidth(m_menu.GetItemTitle(i).c_str(), m_font) + 40 + shortcutWidth);
      }
    }
    return Core::C2DSize(static_cast<int>(width + 0.5), height);
  }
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
  void CancelPendingFromOutside() { CancelPending(); }
  NG::INativeMenu& GetMenu() const { return m_menu; }
  int GetHighlighted() const { return m_highlighted; }
  // Where the sub-list of an item opens: beside the item's row.
  Core::C2DPoint SubListPosition(int index) const
  {
    const Core::C2DPoint screen = GetScreenPosition();
    return Core::C2DPoint(screen.x + GetSize().width - 2, screen.y + ItemTop(index) - m_scroll - 1);
  }
  void HighlightFirst()
  {
    m_highlighted = -1;
    Step(1);
  }
  void HighlightLast()
  {
    m_highlighted = -1;
    Step(-1);
  }
  void OnKeyDown(int keyCode, const char* characters, NG::ELineKey lineKey)
  {
    m_keepOpeningHighlight = false;
    if (lineKey != NG::ELineKey::kNone)
    {
      lineKey == NG::ELineKey::kHome ? HighlightFirst() : HighlightLast();
      return;
    }
    switch (keyCode)
    {
    case Keys::kKeyEsc:
      if (m_depth == 0)
        m_tracker.Finish(nullptr, -1);
      else
        m_tracker.CloseDeeperThan(m_depth - 1);
      break;
    case Keys::kKeyArrowLeft:
      if (m_depth > 0)
        m_tracker.CloseDeeperThan(m_depth - 1);
      else
        m_tracker.StepSideways(-1);
      break;
    case Keys::kKeyArrowRight:
      if (HasSubMenu(m_highlighted))
        OpenSub(m_highlighted, true);
      else
        m_tracker.StepSideways(1);
      break;
    case Keys::kKeyEnter:
    case Keys::kKeySpace:
      if (HasSubMenu(m_highlighted))
        OpenSub(m_highlighted, true);
      else
        m_tracker.Finish(&m_menu, IsChoosable(m_highlighted) ? m_highlighted : -1);
      break;
    case Keys::kKeyArrowDown: Step(1); break;
    case Keys::kKeyArrowUp: Step(-1); break;
    default:
      if (characters != nullptr && characters[0] != '\0' && characters[1] == '\0')
        HighlightByLetter(characters[0]);
      break;
    }
  }

  // Type-ahead: a letter highlights the next item (after the highlighted
  // one, wrapping) whose title starts with it, whatever its case.
  void HighlightByLetter(char letter)
  {
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    const int count = m_menu.GetItemCount();
    for (int i = 1; i <= count; ++i)
    {
      const int index = ((m_highlighted < 0 ? -1 : m_highlighted) + i + count) % count;
      const std::string title = m_menu.GetItemTitle(index);
      if (IsSelectable(index) && !title.empty() && lower(title[0]) == lower(letter))
      {
        CancelPending();
        Highlight(index);
        KeepVisible(index);
        return;
      }
    }
  }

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
        const Core::CColor text = lit                       ? Core::CColor(255, 255, 255)
                                  : m_menu.IsItemEnabled(i) ? CP::SystemColor(0)
                                                            : Core::CColor(150, 150, 150);
        if (m_menu.IsItemChecked(i))
          CP::DrawText(surface, "\xE2\x9C\x93", Core::C2DRectangle(6, y, 16, h), CP::EAlign::kLeft, text, m_font);
        CP::DrawText(surface, m_menu.GetItemTitle(i).c_str(), Core::C2DRectangle(24, y, size.width - 30, h),
                     CP::EAlign::kLeft, text, m_font);
        // The item's keys, right-aligned where a sub-menu's arrow would be.
        if (const std::string shortcut = KeyEquivalentLabel(m_menu.GetItemKeyEquivalent(i)); !shortcut.empty())
          CP::DrawText(surface, shortcut.c_str(), Core::C2DRectangle(24, y, size.width - 36, h), CP::EAlign::kRight,
                       lit                       ? text
                       : m_menu.IsItemEnabled(i) ? Core::CColor(110, 110, 110)
                                                 : text,
                       m_font);
        if (m_menu.GetSubMenu(i) != nullptr)
          CP::DrawText(surface, "\xE2\x96\xB8", Core::C2DRectangle(size.width - 20, y, 14, h), CP::EAlign::kRight, text,
                       m_font);
      }
      y += h;
    }
  }

private:
  int ItemHeight(int index) const
  {
    return m_menu.IsSeparator(index) ? CPopupList::kSeparatorHeight : CPopupList::kItemHeight;
  }
  // Highlighted by keys: enabled items, those with sub-menus too.
  bool IsSelectable(int index) const
  {
    return index >= 0 && index < m_menu.GetItemCount() && !m_menu.IsSeparator(index) && m_menu.IsItemEnabled(index);
  }
  bool HasSubMenu(int index) const { return IsSelectable(index) && m_menu.GetSubMenu(index) != nullptr; }
  // Chosen: an item that opens no sub-menu.
  bool IsChoosable(int index) const { return IsSelectable(index) && m_menu.GetSubMenu(index) == nullptr; }
  int ItemTop(int index) const
  {
    int top = 1;
    for (int i = 0; i < index; ++i)
      top += ItemHeight(i);
    return top;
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
    const int top = ItemTop(index);
    const int bottom = top + ItemHeight(index);
    if (top - m_scroll < 0)
      ScrollBy(top - m_scroll - 1);
    else if (bottom - m_scroll > GetSize().height)
      ScrollBy(bottom - m_scroll - GetSize().height + 1);
  }
  bool IsSubOpen() const { return m_openSub >= 0 && m_tracker.GetDepth() > m_depth + 1; }
  void OpenSub(int index, bool highlightFirst)
  {
    CancelPending();
    m_tracker.OpenSubList(m_depth, index, highlightFirst);
    m_openSub = m_tracker.GetDepth() > m_depth + 1 ? index : -1;
    m_aimFrom = m_pointer;
  }
  void CancelPending()
  {
    if (m_pendingTimer != 0)
      NG::CRunLoop::GetMain().RemoveTimer(m_pendingTimer);
    m_pendingTimer = 0;
  }
  void Schedule(double delayMs, std::function<void()> action)
  {
    CancelPending();
    m_pendingTimer = NG::CRunLoop::GetMain().AddTimer(
        [this, action = std::move(action)] {
          m_pendingTimer = 0;
          action();
        },
        NG::CRunLoop::NowMs() + delayMs, 0, NG::kRunLoopCommonModes);
  }
  // The item takes the highlight and closes the open sub-list; its own
  // opens after the pointer rested on it, or at once.
  void SwitchTo(int index, bool openAtOnce)
  {
    CancelPending();
    Highlight(index);
    if (index < 0)
      return;
    m_tracker.CloseDeeperThan(m_depth);
    m_openSub = -1;
    if (!HasSubMenu(index))
      return;
    if (openAtOnce)
      OpenSub(index, false);
    else
      Schedule(CPopupList::kSubMenuOpenDelayMs, [this, index] {
        if (m_highlighted == index)
          OpenSub(index, false);
      });
  }
  // Whether a pointer at the screen point, coming from where it last was on
  // the item of the open sub-list, heads for the sub-list's near edge.
  bool IsHeadingForSub(const Core::C2DPoint& point) const
  {
    const NG::INativeWindow* sub = m_tracker.GetWindow(m_depth + 1);
    if (sub == nullptr)
      return false;
    const NG::SRect frame = sub->GetFrame();
    const bool onTheRight = frame.x >= GetScreenPosition().x + GetSize().width / 2;
    const int edge = onTheRight ? frame.x : frame.x + frame.width;
    return IsInTriangle(point, m_aimFrom, Core::C2DPoint(edge, frame.y), Core::C2DPoint(edge, frame.y + frame.height));
  }
  // The pointer moved over the list (index -1: off its items), at a point
  // of the screen.
  void PointAt(int index, const Core::C2DPoint& screenPoint)
  {
    m_tracker.OnPointerIn(m_depth);
    m_pointer = screenPoint;
    // Off the list the pointer leaves the item lit at the opening (a menu
    // bar's first from the keys, a drop-down's choice) until a key or the
    // pointer over an item moves on: the grab reports where the pointer
    // already rested when the list opened, and Return after F10 chose
    // nothing, Down in a drop-down went to its first item.
    if (index < 0 && m_keepOpeningHighlight)
      return;
    m_keepOpeningHighlight = false;
    if (IsSubOpen() && index == m_openSub)
    {
      CancelPending();
      Highlight(index);
      m_aimFrom = screenPoint;
      return;
    }
    if (IsSubOpen() && IsHeadingForSub(screenPoint))
    {
      // Each step must keep heading there; a pointer that stops lets the
      // item under it take over.
      m_aimFrom = screenPoint;
      Schedule(CPopupList::kSubMenuAimTimeoutMs, [this, index] { SwitchTo(index, true); });
      return;
    }
    SwitchTo(index, false);
  }
  void Step(int direction)
  {
    CancelPending();
    const int count = m_menu.GetItemCount();
    for (int i = 1; i <= count; ++i)
    {
      const int index =
          ((m_highlighted < 0 ? (direction > 0 ? -1 : count) : m_highlighted) + direction * i + count * 2) % count;
      if (IsSelectable(index))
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
    void OnMouseMove(const IMouseEvent& event) override
    {
      const Core::C2DPoint at = event.GetPosition();
      const Core::C2DPoint screen = m_list.GetScreenPosition();
      m_list.PointAt(m_list.ItemAt(at), Core::C2DPoint(screen.x + at.x, screen.y + at.y));
    }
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
    // A press outside every open list dismisses them; one inside waits for
    // the release.
    void Press(const IMouseEvent& event)
    {
      const Core::C2DPoint at = event.GetPosition();
      const Core::C2DSize size = m_list.GetSize();
      const Core::C2DPoint screen = m_list.GetScreenPosition();
      if (at.x >= 0 && at.y >= 0 && at.x < size.width && at.y < size.height)
        m_pressedInside = true;
      else if (!m_list.m_tracker.IsOnAList(Core::C2DPoint(screen.x + at.x, screen.y + at.y)))
        m_list.m_tracker.Finish(nullptr, -1);
    }
    // The release of the press that opened the list (outside it) chooses
    // nothing; one over an item chooses it; one over an item with a
    // sub-menu leaves it open.
    void Release(const IMouseEvent& event)
    {
      const int index = m_list.ItemAt(event.GetPosition());
      if (m_list.IsChoosable(index))
        m_list.m_tracker.Finish(&m_list.m_menu, index);
      else if (m_pressedInside && index < 0 && m_list.m_tracker.GetDepth() == 1)
        m_list.m_tracker.Finish(nullptr, -1);
    }
    CListView& m_list;
    bool m_pressedInside = false;
  };
  class CKeys : public CKeyboardTarget
  {
  public:
    explicit CKeys(CListView& list) : m_list(list) {}
    bool HandlesKey(const IKeyEvent&) override { return true; }
    // Keys reach the list with the focus; the innermost open list acts.
    void OnKeyDown(const IKeyEvent& event) override
    {
      const INativeEvent* native = event.GetNativeEvent();
      const NG::SKeyEvent* key = native != nullptr ? native->GetKeyData() : nullptr;
      m_list.m_tracker.Innermost().OnKeyDown(event.GetKeyCode(), event.GetCharacters(),
                                             key != nullptr ? key->lineKey : NG::ELineKey::kNone);
    }

  private:
    CListView& m_list;
  };

  CTracker& m_tracker;
  // 0 for the menu's own list, 1 for its sub-list, ...
  int m_depth;
  NG::INativeMenu& m_menu;
  const Graphics::IFont* m_font;
  int m_highlighted;
  // The item lit at the opening stays lit while the pointer is off the
  // list, where the tracker keeps it.
  bool m_keepOpeningHighlight;
  // The item whose sub-list is open, -1 for none.
  int m_openSub = -1;
  // Where the pointer last was over the list, and on the item of the open
  // sub-list (screen coordinates).
  Core::C2DPoint m_pointer;
  Core::C2DPoint m_aimFrom;
  // The sub-list's opening, or a switch held back for a pointer on its way
  // to the open sub-list.
  NG::RunLoopTimerId m_pendingTimer = 0;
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

CTracker::~CTracker()
{
  CloseDeeperThan(0);
}

CListView& CTracker::Innermost()
{
  return m_subLevels.empty() ? *m_root : *m_subLevels.back().list;
}

NG::INativeWindow* CTracker::GetWindow(int depth) const
{
  if (depth == 0)
    return m_rootWindow.GetNativeWindow();
  if (depth < 0 || depth > static_cast<int>(m_subLevels.size()))
    return nullptr;
  return m_subLevels[static_cast<size_t>(depth - 1)].window->GetNativeWindow();
}

void CTracker::OpenSubList(int depth, int item, bool highlightFirst)
{
  CloseDeeperThan(depth);
  CListView& parent = depth == 0 ? *m_root : *m_subLevels[static_cast<size_t>(depth - 1)].list;
  NG::INativeMenu* menu = parent.GetMenu().GetSubMenu(item);
  if (menu == nullptr || menu->GetItemCount() == 0)
    return;
  SLevel level{std::make_unique<CPopupWindow>(), nullptr};
  level.list = std::make_unique<CListView>(*this, depth + 1, *menu, -1, m_font);
  const Core::C2DSize size = level.list->MeasureSize(CPopupList::kMinWidth);
  Core::C2DPoint position = parent.SubListPosition(item);
  // No room on the right: the sub-list opens on the left of its parent.
  const NG::SRect screen = NG::GetNativeGUI().GetPrimaryScreenFrame();
  if (!screen.IsEmpty() && position.x + size.width > screen.x + screen.width)
    position.x = parent.GetScreenPosition().x - size.width + 2;
  level.window->SetPosition(KeptOnScreen(position, size));
  level.window->SetSize(size);
  level.list->SetSize(size);
  // Owned by the menu's window, so that its modal loop lets the sub-list's input through.
  if (!level.window->Create(m_rootWindow.GetNativeWindow()) || !level.list->Create(*level.window))
    return;
  if (highlightFirst)
    level.list->HighlightFirst();
  NG::INativeWindow* native = level.window->GetNativeWindow();
  native->SetLevel(1001 + depth);
  native->Show(true);
  m_subLevels.push_back(std::move(level));
}

void CTracker::CloseDeeperThan(int depth)
{
  while (static_cast<int>(m_subLevels.size()) > std::max(0, depth))
  {
    SLevel& level = m_subLevels.back();
    level.window->Close();
    m_subLevels.pop_back();
  }
}

void CTracker::OnPointerIn(int depth)
{
  if (depth > 0)
    m_root->CancelPendingFromOutside();
  for (int level = 1; level < depth && level <= static_cast<int>(m_subLevels.size()); ++level)
    m_subLevels[static_cast<size_t>(level - 1)].list->CancelPendingFromOutside();
}

void CTracker::Finish(NG::INativeMenu* menu, int index)
{
  m_chosenMenu = index >= 0 ? menu : nullptr;
  m_chosen = index;
  m_rootWindow.EndModal();
}

void CTracker::StepSideways(int direction)
{
  if (!m_sideways)
    return;
  m_sideStep = direction;
  Finish(nullptr, -1);
}

bool CTracker::IsOnAList(const Core::C2DPoint& screenPoint) const
{
  for (int depth = 0; depth < GetDepth(); ++depth)
  {
    const NG::INativeWindow* window = GetWindow(depth);
    if (window == nullptr)
      continue;
    const NG::SRect frame = window->GetFrame();
    if (screenPoint.x >= frame.x && screenPoint.y >= frame.y && screenPoint.x < frame.x + frame.width &&
        screenPoint.y < frame.y + frame.height)
      return true;
  }
  return false;
}
} // namespace

NG::INativeWindow* CPopupList::GetOpenWindow(int depth)
{
  return g_tracker != nullptr ? g_tracker->GetWindow(depth) : nullptr;
}

int CPopupList::GetOpenDepth()
{
  return g_tracker != nullptr ? g_tracker->GetDepth() : 0;
}

int CPopupList::Track(NG::INativeMenu& menu, const Core::C2DPoint& screenPosition, int highlighted, int minWidth,
                      const Graphics::IFont* font, NG::INativeMenu** chosenMenu, int* sideStep, bool keepHighlight)
{
  if (chosenMenu != nullptr)
    *chosenMenu = nullptr;
  if (sideStep != nullptr)
    *sideStep = 0;
  if (menu.GetItemCount() == 0 || g_tracker != nullptr)
    return -1;
  CPopupWindow window;
  CTracker tracker(window, font, sideStep != nullptr, sideStep != nullptr || keepHighlight);
  CListView list(tracker, 0, menu, highlighted, font);
  tracker.SetRoot(list);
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
  if (highlighted >= 0 && highlighted < menu.GetItemCount())
    list.KeepVisibleFromOutside(highlighted);
  NG::INativeWindow* native = window.GetNativeWindow();
  native->SetLevel(1000);
  native->Show(true);
  native->MakeKey();
  native->SetFocusedView(list.GetNativeView());
  native->GrabInput(true);
  g_tracker = &tracker;
  window.RunModal();
  g_tracker = nullptr;
  tracker.CloseDeeperThan(0);
  if (window.GetNativeWindow() != nullptr)
  {
    window.GetNativeWindow()->GrabInput(false);
    window.Close();
  }
  if (chosenMenu != nullptr)
    *chosenMenu = tracker.GetChosenMenu();
  if (sideStep != nullptr)
    *sideStep = tracker.GetSideStep();
  return tracker.GetChosen();
}

} // namespace Korva::GUI::Widgets
