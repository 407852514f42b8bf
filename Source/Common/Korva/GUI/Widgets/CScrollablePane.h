#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Native/CWidget.h"
#include "Korva/GUI/Widgets/CScrollBar.h"

namespace Korva::GUI::Widgets {

// A pane that shows part of a larger content widget (a child view of the
// pane) with the content's top-left corner at the top: the wheel scrolls
// it by the line steps (Shift: sideways). A bar that is switched on shows,
// along the right or bottom edge above the content, when the content is
// longer than the view that way; it takes its thickness from the view. The
// content must have its view (made inside the pane) before SetContent. The
// pane follows the content's size (bars shown or hidden, the position kept
// inside the content) and forgets a borrowed content deleted before it.
// GUI thread only.
class CScrollablePane : public CWidget, public CMouseTarget
{
public:
  CScrollablePane() = default;
  ~CScrollablePane() override;

  void SetVerticalScrollBar(bool shown);
  void SetHorizontalScrollBar(bool shown);
  void SetVerticalLineScroll(int step);
  void SetHorizontalLineScroll(int step);
  void SetContent(IWidget* content, bool owned);
  IWidget* GetContent() const { return m_content.Get(); }
  // Moves the content so that its point (x, y) shows at the top-left corner,
  // kept inside the content.
  void ScrollTo(int x, int y);
  Core::C2DPoint GetScrollPosition() const { return m_scroll; }
  // The part of the pane the content shows in (the pane less its bars).
  Core::C2DSize GetViewportSize() const { return m_viewport; }
  CScrollBar& GetVerticalBar() { return m_verticalBar; }
  CScrollBar& GetHorizontalBar() { return m_horizontalBar; }

  IMouseTarget& GetMouseTarget() override { return *this; }
  void OnMouseWheel(const IMouseWheelEvent& event) override;

protected:
  bool CreateNative(IWidget& parent) override;
  void DrawNative(cairo_t* context, const Platform::NativeGUI::SRect& dirty) override;
  void OnNativeResize() override { ScrollTo(m_scroll.x, m_scroll.y); }

private:
  // Which bars the content's size calls for, the viewport left, and the
  // bars placed, shown and stacked above the content.
  void LayOutBars();
  void RaiseBars();
  void WatchContent();
  void UnwatchContent();
  void OnContentResized() { ScrollTo(m_scroll.x, m_scroll.y); }
  void OnContentDeleted();

  Core::TOwnership<IWidget> m_content;
  int m_verticalStep = 1;
  int m_horizontalStep = 1;
  bool m_vertical = false;
  bool m_horizontal = false;
  Core::C2DPoint m_scroll;
  Core::C2DSize m_viewport;
  CScrollBar m_verticalBar{CScrollBar::EOrientation::kVertical, [this](int y) { ScrollTo(m_scroll.x, y); }};
  CScrollBar m_horizontalBar{CScrollBar::EOrientation::kHorizontal, [this](int x) { ScrollTo(x, m_scroll.y); }};
  // Covers the content in the corner between two bars; it has nothing to scroll.
  CScrollBar m_corner{CScrollBar::EOrientation::kVertical, nullptr};
  Core::TCommand<CScrollablePane> m_contentResized{this, &CScrollablePane::OnContentResized};
  Core::TCommand<CScrollablePane> m_contentDeleted{this, &CScrollablePane::OnContentDeleted};
};

} // namespace Korva::GUI::Widgets
