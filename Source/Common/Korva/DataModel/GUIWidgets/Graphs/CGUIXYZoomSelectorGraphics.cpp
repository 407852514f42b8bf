/*
 * Keeps and paints the outline of a zoom selection. The position is held here and the size in the
 * outline, so a selection is the two read together. Redraw requests of the outline are relayed to
 * this graphics' listeners.
 */
#include "Korva/DataModel/GUIWidgets/Graphs/CGUIXYZoomSelectorGraphics.h"

#include "Korva/Graphics/Surfaces/CScopedDrawState.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"

#include <algorithm>

namespace Korva::DataModel::GUIWidgets {
CGUIXYZoomSelectorGraphics::CGUIXYZoomSelectorGraphics() { m_outline.GetRedrawEvent().AddListener(&m_relay); }

CGUIXYZoomSelectorGraphics::~CGUIXYZoomSelectorGraphics() { m_outline.GetRedrawEvent().RemoveListener(&m_relay); }

void CGUIXYZoomSelectorGraphics::SetSelection(const Core::C2DRectangle& selection)
{
  const Core::C2DSize size(std::max(selection.GetWidth(), 0), std::max(selection.GetHeight(), 0));
  // Taken before the members change, because the area left behind has to be repainted too.
  const Core::C2DRectangle old = GetSelection();
  if (selection.GetPosition() == m_position && size == old.size)
    return;
  m_position = selection.GetPosition();
  m_outline.SetSize(size);
  Redraw(old);
  Redraw(GetSelection());
}

void CGUIXYZoomSelectorGraphics::Draw(Graphics::IDrawSurface& surface)
{
  const Core::C2DSize size = m_outline.GetSize();
  // A selection flat in just one direction is still drawn.
  if (size.width == 0 && size.height == 0)
    return;
  const Graphics::CScopedDrawState saved(surface);
  surface.GetTransform().Translate(m_position.x, m_position.y);
  m_outline.Draw(surface);
}
} // namespace Korva::DataModel::GUIWidgets
