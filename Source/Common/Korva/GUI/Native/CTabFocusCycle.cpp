#include "Korva/GUI/Native/CTabFocusCycle.h"

#include "Korva/GUI/Native/CWidget.h"
#include "Korva/GUI/System/NativeUtilities.h"
#include "Platform/NativeGUI/INativeView.h"

#include <algorithm>
#include <cstddef>

namespace Korva::GUI {

namespace {
// A field hidden (a folder dialog's name) or disabled takes no focus.
bool TakesFocus(const CWidget& field)
{
  return field.IsVisibleOnScreen() && field.IsEnabled();
}

struct STabStop
{
  CWidget* widget;
  int left;
  int top;
  int height;
};

// Positions come from the views' frames (in their superviews), not from
// the server: a settings dialog holds over a thousand fields on its pages.
// A hidden view's fields are hidden with it, so its subtree is skipped.
void CollectTabStops(const Platform::NativeGUI::INativeView& view, int left, int top, std::vector<STabStop>& stops)
{
  for (int index = 0; index < view.GetSubviewCount(); ++index)
  {
    const Platform::NativeGUI::INativeView* subview = view.GetSubview(index);
    if (subview == nullptr || subview->IsHidden())
      continue;
    const Platform::NativeGUI::SRect frame = subview->GetFrame();
    if (auto* widget = dynamic_cast<CWidget*>(NativeUtilities::GetWidgetOfView(subview));
        widget != nullptr && widget->CanBecomeKeyView() && widget->IsEnabled())
      stops.push_back({widget, left + frame.x, top + frame.y, frame.height});
    CollectTabStops(*subview, left + frame.x, top + frame.y, stops);
  }
}

// Whether next, no higher than first, is on first's row: its top lies
// within the upper half of the lower of the two, so a button a pixel higher
// than the field beside it is on the field's row, and fields below a tall
// one (a tab view holding them) are not on its row.
bool OnTheSameRow(const STabStop& first, const STabStop& next)
{
  return next.top < first.top + std::max(1, std::min(first.height, next.height) / 2);
}

// Rows top to bottom, each left to right.
void SortInReadingOrder(std::vector<STabStop>& stops)
{
  std::stable_sort(stops.begin(), stops.end(), [](const STabStop& a, const STabStop& b) { return a.top < b.top; });
  for (size_t rowStart = 0; rowStart < stops.size();)
  {
    size_t rowEnd = rowStart + 1;
    while (rowEnd < stops.size() && OnTheSameRow(stops[rowStart], stops[rowEnd]))
      ++rowEnd;
    std::stable_sort(stops.begin() + static_cast<std::ptrdiff_t>(rowStart),
                     stops.begin() + static_cast<std::ptrdiff_t>(rowEnd),
                     [](const STabStop& a, const STabStop& b) { return a.left < b.left; });
    rowStart = rowEnd;
  }
}
} // namespace

std::vector<CWidget*> CTabFocusCycle::FindTabStops(const Platform::NativeGUI::INativeView* view)
{
  std::vector<STabStop> stops;
  if (view != nullptr)
    CollectTabStops(*view, 0, 0, stops);
  SortInReadingOrder(stops);
  std::vector<CWidget*> widgets;
  widgets.reserve(stops.size());
  for (const STabStop& stop : stops)
    widgets.push_back(stop.widget);
  return widgets;
}

bool CTabFocusCycle::HandlesKey(const IKeyEvent& event)
{
  return event.GetKeyCode() == Keys::kKeyTab &&
         std::any_of(m_fields.begin(), m_fields.end(), [](const CWidget* field) { return TakesFocus(*field); });
}

void CTabFocusCycle::OnKeyDown(const IKeyEvent& event)
{
  const int count = static_cast<int>(m_fields.size());
  const int step = event.IsModifierDown(Keys::kModifierShift) ? count - 1 : 1;
  const int focused = GetFocusedIndex();
  int next = focused < 0 ? (step == 1 ? 0 : count - 1) : (focused + step) % count;
  for (int tried = 0; tried < count && !TakesFocus(*m_fields[static_cast<size_t>(next)]); ++tried)
    next = (next + step) % count;
  CWidget& field = *m_fields[static_cast<size_t>(next)];
  if (!TakesFocus(field))
    return;
  field.SetFocus(true);
  field.OnFocusedByTab();
}

int CTabFocusCycle::GetFocusedIndex() const
{
  for (size_t i = 0; i < m_fields.size(); ++i)
    if (m_fields[i]->HasFocus())
      return static_cast<int>(i);
  return -1;
}

} // namespace Korva::GUI
