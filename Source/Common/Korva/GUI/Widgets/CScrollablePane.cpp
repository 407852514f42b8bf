#include "Korva/GUI/Widgets/CScrollablePane.h"

#include "Korva/GUI/Widgets/ControlPainter.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"

#include <algorithm>

namespace Korva::GUI::Widgets {
namespace CP = ControlPainter;
namespace {
// Wheel steps move this many lines.
constexpr int kLinesPerStep = 3;
} // namespace

CScrollablePane::~CScrollablePane() = default;

void CScrollablePane::SetContent(IWidget* content, bool owned)
{
  if (content != m_content.Get())
    m_content.Set(content, owned ? Core::TOwnership<IWidget>::Owned : Core::TOwnership<IWidget>::Borrowed);
  m_scroll = Core::C2DPoint();
  ScrollTo(0, 0);
}

void CScrollablePane::ScrollTo(int x, int y)
{
  IWidget* content = m_content.Get();
  if (content == nullptr)
    return;
  const Core::C2DSize size = GetSize();
  const Core::C2DSize inner = content->GetSize();
  m_scroll.x = std::clamp(x, 0, std::max(0, inner.width - size.width));
  m_scroll.y = std::clamp(y, 0, std::max(0, inner.height - size.height));
  content->SetPosition(Core::C2DPoint(-m_scroll.x, -m_scroll.y));
  Invalidate();
}

void CScrollablePane::OnMouseWheel(const IMouseWheelEvent& event)
{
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
  IWidget* content = m_content.Get();
  if (content == nullptr)
    return;
  const Core::C2DSize inner = content->GetSize();
  if (m_vertical && inner.height > size.height && size.height > 0)
  {
    const int length = std::max(12, size.height * size.height / inner.height);
    const int at = (size.height - length) * m_scroll.y / std::max(1, inner.height - size.height);
    CP::FillRect(surface, Core::C2DRectangle(size.width - 5, at, 4, length), Core::CColor(160, 160, 160));
  }
  if (m_horizontal && inner.width > size.width && size.width > 0)
  {
    const int length = std::max(12, size.width * size.width / inner.width);
    const int at = (size.width - length) * m_scroll.x / std::max(1, inner.width - size.width);
    CP::FillRect(surface, Core::C2DRectangle(at, size.height - 5, length, 4), Core::CColor(160, 160, 160));
  }
}

} // namespace Korva::GUI::Widgets
