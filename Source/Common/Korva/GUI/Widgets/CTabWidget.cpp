/*
 * Shows one page at a time under a row of tabs that it paints itself. Clicks, arrow keys, AddTab
 * and SelectTab all lead to ShowPage, which stores the index, shows that page, hides the others
 * and repaints. PlacePages gives the pages the same area inside the fixed margins, and runs when a
 * tab is added or the widget is resized. The pages are held by plain pointer and are not deleted
 * here, so they must stay alive while they are in the list.
 */
#include "Korva/GUI/Widgets/CTabWidget.h"

#include "Korva/GUI/Widgets/ControlPainter.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"

#include <algorithm>

namespace Korva::GUI::Widgets {
namespace CP = ControlPainter;
namespace {
// The page area's margins. At the default size of 200 by 200 a page gets 177 by 145.
constexpr int kLeft = 10;
constexpr int kTop = 33;
constexpr int kRight = 13;
constexpr int kBottom = 22;
constexpr int kTabPadding = 12;
} // namespace

CTabWidget::CTabWidget()
{
  SetSize(Core::C2DSize(200, 200));
  SetTabStop(true);
}

bool CTabWidget::CreateNative(IWidget& parent)
{
  const bool created = CreateNativeView(parent);
  // A tab chosen before the view existed is shown again now; an index without a tab is skipped.
  if (created && m_selected >= 0 && m_selected < GetTabCount())
    ShowPage(m_selected);
  return created;
}

void CTabWidget::GetContentMargins(int& left, int& top, int& right, int& bottom) const
{
  left = kLeft;
  top = kTop;
  right = kRight;
  bottom = kBottom;
}

// A page without a view is made inside the tab widget; the first tab is
// shown as it comes.
void CTabWidget::AddTab(IWidget& page, const char* label)
{
  if (page.GetNativeView() == nullptr)
    if (auto* creatable = dynamic_cast<IChildCreate*>(&page))
      creatable->CreateIn(*this);
  m_tabs.push_back({&page, label != nullptr ? label : ""});
  page.SetPosition(Core::C2DPoint(0, 0));
  PlacePages();
  // ShowPage(0) also replaces an index that SelectTab kept while there were no tabs.
  if (m_tabs.size() == 1)
    ShowPage(0);
  else
    page.Show(false);
  Invalidate();
}

void CTabWidget::SelectTab(int index)
{
  // Stored even when no such tab exists, so GetSelectedTab gives back what was asked for; the
  // shown page then stays as it is.
  m_selected = index;
  if (index >= 0 && index < GetTabCount())
    ShowPage(index);
}

int CTabWidget::GetSelectedTab() const
{
  return m_selected;
}

void CTabWidget::RemoveAllTabs()
{
  // Hidden before the list is cleared, since the pointers are lost after that. m_selected keeps
  // its value.
  for (const STab& tab : m_tabs)
    tab.page->Show(false);
  m_tabs.clear();
  Invalidate();
}

void CTabWidget::ShowPage(int index)
{
  m_selected = index;
  for (int i = 0; i < GetTabCount(); ++i)
    m_tabs[static_cast<size_t>(i)].page->Show(i == index);
  Invalidate();
}

void CTabWidget::PlacePages()
{
  const Core::C2DSize size = GetSize();
  for (const STab& tab : m_tabs)
  {
    tab.page->SetPosition(Core::C2DPoint(kLeft, kTop));
    // A widget smaller than its margins gives pages of zero size, not negative ones.
    tab.page->SetSize(Core::C2DSize(std::max(0, size.width - kLeft - kRight), std::max(0, size.height - kTop - kBottom)));
  }
}

void CTabWidget::OnNativeResize()
{
  PlacePages();
  CWidget::OnNativeResize();
}

int CTabWidget::TabAt(const Core::C2DPoint& point) const
{
  // With the top margin of 33 and tabs 24 high, y from 7 to 32 counts as the tab row, which starts
  // two units above the painted tabs.
  if (point.y < kTop - kTabHeight - 2 || point.y >= kTop)
    return -1;
  double x = kLeft;
  for (int i = 0; i < GetTabCount(); ++i)
  {
    // DrawNative walks the row with the same start, text measure and padding; a change to one must
    // be made in the other, or clicks miss the painted tabs.
    const double width = CP::MeasureTextWidth(m_tabs[static_cast<size_t>(i)].label.c_str()) + 2 * kTabPadding;
    // The right edge is left out, so a point on a border belongs to the next tab only.
    if (point.x >= x && point.x < x + width)
      return i;
    x += width;
  }
  return -1;
}

void CTabWidget::DrawNative(cairo_t* context, const Platform::NativeGUI::SRect&)
{
  Graphics::CairoDrawSurface surface(context);
  const Core::C2DSize size = GetSize();
  CP::FillRect(surface, Core::C2DRectangle(0, 0, size.width, size.height), CP::SystemColor(2));
  CP::StrokeRect(surface, Core::C2DRectangle(kLeft - 1, kTop - 1, size.width - kLeft - kRight + 2,
                                             size.height - kTop - kBottom + 2),
                 Core::CColor(150, 150, 150));
  double x = kLeft;
  for (int i = 0; i < GetTabCount(); ++i)
  {
    const STab& tab = m_tabs[static_cast<size_t>(i)];
    const int width = static_cast<int>(CP::MeasureTextWidth(tab.label.c_str()) + 2 * kTabPadding);
    const Core::C2DRectangle area(static_cast<int>(x), kTop - kTabHeight, width, kTabHeight);
    CP::SState state;
    state.pressed = i == m_selected;
    // Only the selected tab can show the focus, as the arrows start from it.
    state.focused = state.pressed && HasFocus();
    CP::DrawBezel(surface, area, state, false, false);
    CP::DrawText(surface, tab.label.c_str(), area, CP::EAlign::kCenter, CP::SystemColor(0));
    x += width;
  }
}

void CTabWidget::CMouse::OnLeftButtonDown(const IMouseEvent& event)
{
  const int tab = m_tabs.TabAt(event.GetPosition());
  // A click beside the tabs gives -1 and changes nothing.
  if (tab >= 0)
    m_tabs.ShowPage(tab);
}

bool CTabWidget::CKeys::HandlesKey(const IKeyEvent& event)
{
  const Keys::EVirtualKey key = event.GetKeyCode();
  // Refusing the arrows without tabs also protects OnKeyDown, whose clamp needs an upper limit of
  // at least 0.
  return (key == Keys::kKeyArrowLeft || key == Keys::kKeyArrowRight) && m_tabs.GetTabCount() > 0;
}

// The arrows stop at the first and the last tab.
void CTabWidget::CKeys::OnKeyDown(const IKeyEvent& event)
{
  const int step = event.GetKeyCode() == Keys::kKeyArrowLeft ? -1 : 1;
  // With three tabs and the last selected, the right arrow gives 3, held to 2, so nothing is shown
  // anew.
  const int next = std::clamp(m_tabs.m_selected + step, 0, m_tabs.GetTabCount() - 1);
  if (next != m_tabs.m_selected)
    m_tabs.ShowPage(next);
}

} // namespace Korva::GUI::Widgets
