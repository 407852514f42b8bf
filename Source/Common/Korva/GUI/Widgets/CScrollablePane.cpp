/*
 * Scrolls a content widget by moving it to negative coordinates inside the pane, and keeps two
 * bars in step with it. The wheel, the bars' callbacks, a resize of the pane or the content and
 * the bar switches all end in ScrollTo. That method first lays out the bars, which sets the
 * viewport, then clamps the position against it, moves the content and reports the new range to
 * the bars. SetRange does not call back, so the round trip ends there.
 */
#include "Korva/GUI/Widgets/CScrollablePane.h"

#include "Korva/GUI/Roots/CWidgetRoot.h"
#include "Korva/GUI/Widgets/ControlPainter.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"

#include <algorithm>

namespace Korva::GUI::Widgets {
namespace CP = ControlPainter;
namespace {
// Wheel steps move this many lines.
constexpr int kLinesPerStep = 3;
} // namespace

// An owned content is deleted after this, and tells nobody.
CScrollablePane::~CScrollablePane()
{
  // The listeners are members of the pane, so they must leave the content's events before they are
  // destroyed.
  UnwatchContent();
}

// Widgets of the toolkit tell their deletion; a content of another kind
// must outlive the pane or leave it first.
void CScrollablePane::WatchContent()
{
  IWidget* content = m_content.Get();
  if (content == nullptr)
    return;
  content->GetSizeChangedEvent().AddListener(&m_contentResized);
  if (auto* root = dynamic_cast<CWidgetRoot*>(content); root != nullptr)
    root->GetDeletedEvent().AddListener(&m_contentDeleted);
}

void CScrollablePane::UnwatchContent()
{
  IWidget* content = m_content.Get();
  if (content == nullptr)
    return;
  content->GetSizeChangedEvent().RemoveListener(&m_contentResized);
  if (auto* root = dynamic_cast<CWidgetRoot*>(content); root != nullptr)
    root->GetDeletedEvent().RemoveListener(&m_contentDeleted);
}

// The content is being deleted (a borrowed one: an owned one is only deleted
// by this pane, which stops watching first); its events go with it.
void CScrollablePane::OnContentDeleted()
{
  // Set to borrowed and null, so that the pane neither deletes nor touches the dying content
  // again.
  m_content.Set(nullptr, Core::TOwnership<IWidget>::Borrowed);
  m_scroll = Core::C2DPoint();
  // Without content this only lays out the bars: the inner size counts as empty and they are
  // hidden.
  ScrollTo(0, 0);
}

bool CScrollablePane::CreateNative(IWidget& parent)
{
  if (!CreateNativeView(parent))
    return false;
  // The bars start hidden; LayOutBars shows the ones the content needs.
  for (CScrollBar* bar : {&m_verticalBar, &m_horizontalBar, &m_corner})
  {
    bar->Show(false);
    if (!bar->CreateIn(*this))
      return false;
  }
  // Content and switches may have been set before the view existed, so the layout is done again
  // now.
  ScrollTo(m_scroll.x, m_scroll.y);
  return true;
}

void CScrollablePane::SetVerticalScrollBar(bool shown)
{
  m_vertical = shown;
  ScrollTo(m_scroll.x, m_scroll.y);
}

void CScrollablePane::SetHorizontalScrollBar(bool shown)
{
  m_horizontal = shown;
  ScrollTo(m_scroll.x, m_scroll.y);
}

void CScrollablePane::SetVerticalLineScroll(int step)
{
  m_verticalStep = step;
  m_verticalBar.SetLineStep(step);
}

void CScrollablePane::SetHorizontalLineScroll(int step)
{
  m_horizontalStep = step;
  m_horizontalBar.SetLineStep(step);
}

void CScrollablePane::SetContent(IWidget* content, bool owned)
{
  // The old content is unwatched first, while the pointer still leads to it; the new one is
  // watched only after it is stored.
  UnwatchContent();
  m_content.Set(content, owned ? Core::TOwnership<IWidget>::Owned : Core::TOwnership<IWidget>::Borrowed);
  WatchContent();
  m_scroll = Core::C2DPoint();
  // The new content's view may lie over bars made earlier, so they are stacked above it again.
  RaiseBars();
  ScrollTo(0, 0);
}

void CScrollablePane::RaiseBars()
{
  IWidget* content = m_content.Get();
  if (content == nullptr || content->GetNativeView() == nullptr)
    return;
  for (CScrollBar* bar : {&m_verticalBar, &m_horizontalBar, &m_corner})
    if (bar->GetNativeView() != nullptr)
      bar->MoveAbove(*content);
}

void CScrollablePane::LayOutBars()
{
  const Core::C2DSize size = GetSize();
  IWidget* content = m_content.Get();
  const Core::C2DSize inner = content != nullptr ? content->GetSize() : Core::C2DSize();
  const int thickness = CScrollBar::kThickness;
  // A horizontal bar can make a vertical one needed, and the other way round.
  bool vertical = m_vertical && inner.height > size.height;
  // With both bars on, a 100 by 100 pane and content 95 wide and 150 high, the vertical bar leaves
  // 88 of width, so the horizontal one is needed too.
  const bool horizontal = m_horizontal && inner.width > size.width - (vertical ? thickness : 0);
  // The other way round: content 150 wide and 95 high first needs only the horizontal bar, which
  // leaves 88 of height and so calls for the vertical one. No third pass is needed, as both are
  // then shown.
  if (!vertical && horizontal)
    vertical = m_vertical && inner.height > size.height - thickness;
  // A pane thinner than a bar gets an empty viewport, not a negative one.
  m_viewport = Core::C2DSize(std::max(0, size.width - (vertical ? thickness : 0)),
                             std::max(0, size.height - (horizontal ? thickness : 0)));
  m_verticalBar.SetPosition(Core::C2DPoint(m_viewport.width, 0));
  m_verticalBar.SetSize(Core::C2DSize(thickness, m_viewport.height));
  m_horizontalBar.SetPosition(Core::C2DPoint(0, m_viewport.height));
  m_horizontalBar.SetSize(Core::C2DSize(m_viewport.width, thickness));
  m_verticalBar.Show(vertical);
  m_horizontalBar.Show(horizontal);
  m_corner.SetPosition(Core::C2DPoint(m_viewport.width, m_viewport.height));
  m_corner.SetSize(Core::C2DSize(thickness, thickness));
  m_corner.Show(vertical && horizontal);
}

void CScrollablePane::ScrollTo(int x, int y)
{
  // Must come first: the limits below use the viewport it works out.
  LayOutBars();
  IWidget* content = m_content.Get();
  if (content == nullptr)
    return;
  const Core::C2DSize inner = content->GetSize();
  // Content 300 wide in a viewport of 100 can scroll from 0 to 200; content that fits stays at 0.
  m_scroll.x = std::clamp(x, 0, std::max(0, inner.width - m_viewport.width));
  m_scroll.y = std::clamp(y, 0, std::max(0, inner.height - m_viewport.height));
  content->SetPosition(Core::C2DPoint(-m_scroll.x, -m_scroll.y));
  m_verticalBar.SetRange(inner.height, m_viewport.height, m_scroll.y);
  m_horizontalBar.SetRange(inner.width, m_viewport.width, m_scroll.x);
  Invalidate();
}

void CScrollablePane::OnMouseWheel(const IMouseWheelEvent& event)
{
  // A positive delta moves back towards the start, as on the bars. A delta of 1 gives -3 lines,
  // and with a step of 10 the content scrolls back by 30.
  const int lines = -event.GetDelta() * kLinesPerStep;
  if (event.IsModifierDown(Keys::kModifierShift))
    ScrollTo(m_scroll.x + lines * std::max(1, m_horizontalStep), m_scroll.y);
  else
    ScrollTo(m_scroll.x, m_scroll.y + lines * std::max(1, m_verticalStep));
}

void CScrollablePane::DrawNative(cairo_t* context, const Platform::NativeGUI::SRect&)
{
  Graphics::CairoDrawSurface surface(context);
  const Core::C2DSize size = GetSize();
  CP::FillRect(surface, Core::C2DRectangle(0, 0, size.width, size.height), CP::SystemColor(1));
}

} // namespace Korva::GUI::Widgets
