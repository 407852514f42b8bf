#pragma once

#include "Korva/Core/TOwnership.h"
#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Native/CWidget.h"

namespace Korva::GUI::Widgets {

// A pane that shows part of a larger content widget (a child view of the
// pane) with the content's top-left corner at the top: the wheel scrolls
// it by the line steps (Shift: sideways), thin bars show where the view
// lies when the content is larger. The content must have its view (made
// inside the pane) before SetContent. GUI thread only.
class CScrollablePane : public CWidget, public CMouseTarget
{
public:
  CScrollablePane() = default;
  ~CScrollablePane() override;

  void SetVerticalScrollBar(bool shown) { m_vertical = shown; }
  void SetHorizontalScrollBar(bool shown) { m_horizontal = shown; }
  void SetVerticalLineScroll(int step) { m_verticalStep = step; }
  void SetHorizontalLineScroll(int step) { m_horizontalStep = step; }
  void SetContent(IWidget* content, bool owned);
  IWidget* GetContent() const { return m_content.Get(); }
  // Moves the content so that its point (x, y) shows at the top-left corner,
  // kept inside the content.
  void ScrollTo(int x, int y);
  Core::C2DPoint GetScrollPosition() const { return m_scroll; }

  IMouseTarget& GetMouseTarget() override { return *this; }
  void OnMouseWheel(const IMouseWheelEvent& event) override;

protected:
  bool CreateNative(IWidget& parent) override { return CreateNativeView(parent); }
  void DrawNative(cairo_t* context, const Platform::NativeGUI::SRect& dirty) override;
  void OnNativeResize() override { ScrollTo(m_scroll.x, m_scroll.y); }

private:
  Core::TOwnership<IWidget> m_content;
  int m_verticalStep = 1;
  int m_horizontalStep = 1;
  bool m_vertical = false;
  bool m_horizontal = false;
  Core::C2DPoint m_scroll;
};

} // namespace Korva::GUI::Widgets
