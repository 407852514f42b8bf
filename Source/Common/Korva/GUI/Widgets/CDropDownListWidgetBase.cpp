/*
 * Shows a closed drop-down with its selected title and opens a popup list to change the choice.
 * The items live in a native menu that is made just before the view and destroyed when the view is
 * detached, so the list can be filled only in between. A choice from the popup or from code ends
 * in the same step, which stores the index, repaints and tells the events handler; selecting an
 * item directly skips the handler.
 */
#include "Korva/GUI/Widgets/CDropDownListWidgetBase.h"

#include "Korva/GUI/Widgets/CPopupList.h"
#include "Korva/GUI/Widgets/ControlPainter.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Korva/Graphics/Text/CFontManager.h"
#include "Korva/Graphics/Text/CSharedFont.h"
#include "Korva/Graphics/Text/TextLayout.h"
#include "Platform/NativeGUI/INativeGUI.h"

namespace Korva::GUI::Widgets {
namespace CP = ControlPainter;
namespace NG = Platform::NativeGUI;

CDropDownListWidgetBase::CDropDownListWidgetBase()
{
  SetSize(Core::C2DSize(80, 25));
  SetTabStop(true);
}

CDropDownListWidgetBase::~CDropDownListWidgetBase()
{
  if (m_items != nullptr)
    m_items->Destroy();
}

int CDropDownListWidgetBase::SetMaxVisibleItems(int count, int)
{
  return count;
}

int CDropDownListWidgetBase::AddItem(const char* text)
{
  if (m_items == nullptr)
    return -1;
  // The menu's count before the call is the new item's index. Comparing the counts afterwards
  // shows whether the menu took the item; if not, the result is -1.
  const int before = m_items->GetItemCount();
  m_items->AddItem(text != nullptr ? text : "", "");
  return m_items->GetItemCount() > before ? before : -1;
}

int CDropDownListWidgetBase::GetItemCount() const
{
  return m_items != nullptr ? m_items->GetItemCount() : 0;
}

void CDropDownListWidgetBase::RemoveAllItems()
{
  if (m_items == nullptr)
    return;
  // Items go from the last to the first, so no remaining index shifts.
  while (m_items->GetItemCount() > 0)
    m_items->RemoveItem(m_items->GetItemCount() - 1);
  m_selected = -1;
  Invalidate();
}

void CDropDownListWidgetBase::SelectItem(int index)
{
  if (m_items == nullptr)
    return;
  // An index out of range clears the selection instead of keeping the old one. The events handler
  // is not told.
  m_selected = index >= 0 && index < m_items->GetItemCount() ? index : -1;
  Invalidate();
}

std::string CDropDownListWidgetBase::GetItemText(int index) const
{
  if (m_items == nullptr || index < 0 || index >= m_items->GetItemCount())
    return {};
  return m_items->GetItemTitle(index);
}

// Acts as if the user had picked the item, handler calls included; an index out of range is
// ignored.
void CDropDownListWidgetBase::Choose(int index)
{
  if (m_items != nullptr && index >= 0 && index < m_items->GetItemCount())
    OnItemChosen(index);
}

int CDropDownListWidgetBase::GetSelectedIndex() const
{
  return m_items != nullptr ? m_selected : -1;
}

void CDropDownListWidgetBase::SetFont(const Graphics::IFont& font)
{
  m_font.reset(font.Clone());
  Invalidate();
}

Graphics::IFont* CDropDownListWidgetBase::GetFont()
{
  if (!m_font)
    m_font.reset(Graphics::CFontManager::GetDefaultFont().Clone());
  return m_font.get();
}

bool CDropDownListWidgetBase::CreateNative(IWidget& parent)
{
  // The menu has to exist before the view, because painting and opening the list read it. One that
  // is already there is kept with its items.
  if (m_items == nullptr)
    m_items = NG::GetNativeGUI().CreateMenu();
  return CreateNativeView(parent);
}

void CDropDownListWidgetBase::OnNativeViewDetached()
{
  if (m_items != nullptr)
    m_items->Destroy();
  // Clearing the pointer keeps the destructor from destroying the menu a second time. Items and
  // selection are lost with the view and must be added again for a new one.
  m_items = nullptr;
  m_selected = -1;
  CWidget::OnNativeViewDetached();
}

void CDropDownListWidgetBase::OpenList()
{
  NG::INativeView* view = GetNativeView();
  // The mouse and key targets call this without checks of their own, so a disabled or viewless
  // control is stopped here.
  if (m_items == nullptr || view == nullptr || !IsEnabled())
    return;
  // The list opens at the control's lower left corner, converted to screen coordinates.
  const NG::SPoint below = view->ConvertToScreen({0, GetSize().height});
  // The control may be destroyed while the list is open, so the flag is copied before tracking and
  // read before any member is used again. A negative result means that nothing was chosen.
  const std::shared_ptr<bool> alive = GetAliveFlag();
  const int chosen = CPopupList::Track(*m_items, Core::C2DPoint(below.x, below.y), m_selected, GetSize().width,
                                       m_font.get(), nullptr, nullptr, /*keepHighlight=*/true);
  if (*alive && chosen >= 0)
    OnItemChosen(chosen);
}

void CDropDownListWidgetBase::OnItemChosen(int index)
{
  // The index is stored before the handler runs, so GetSelectedIndex gives the new choice there.
  // Picking the item already selected is reported as well.
  m_selected = index;
  Invalidate();
  IDropDownListEventsHandler& handler = GetEventsHandler();
  handler.OnSelectionBegin();
  handler.OnItemSelected(index);
  handler.OnSelectionEnd();
}

void CDropDownListWidgetBase::DrawNative(cairo_t* context, const NG::SRect&)
{
  Graphics::CairoDrawSurface surface(context);
  const Core::C2DSize size = GetSize();
  CP::SState state;
  state.enabled = IsEnabled();
  state.focused = HasFocus();
  state.highlighted = IsMouseOver();
  CP::DrawBezel(surface, Core::C2DRectangle(0, 0, size.width, size.height), state, true, false);
  const Core::CColor text = state.enabled ? CP::SystemColor(0) : Core::CColor(150, 150, 150);
  if (m_items != nullptr && m_selected >= 0 && m_selected < m_items->GetItemCount())
  {
    // A title wider than the list (a long device name) ends in "..." short
    // of the arrow instead of running over it and the bezel.
    const Core::C2DRectangle area(8, 0, size.width - 28, size.height);
    // The same font must measure and draw the title, otherwise the shortened text could miss the
    // width it was fitted to. At a width of 80 the title has 52 pixels, from 8 to 60, and the
    // arrow is placed at 68.
    const Graphics::IFont& font = m_font != nullptr ? *m_font : CP::GetControlFont();
    surface.GetFont().SetFont(&font);
    const Core::CCharString title = Graphics::FitTextToWidth(surface, m_items->GetItemTitle(m_selected).c_str(),
                                                             area.GetWidth(), Graphics::EFitMode::kEllipsis);
    CP::DrawText(surface, title.GetString(), area, CP::EAlign::kLeft, text, &font);
  }
  CP::DrawDownArrow(surface, size.width - 12, size.height / 2.0, text);
}

void CDropDownListWidgetBase::CMouse::OnLeftButtonDown(const IMouseEvent&)
{
  // The list opens on the press, without waiting for the release.
  m_list.OpenList();
}

// Return is left to the window's default button, as a desktop's closed
// drop-downs leave it: a dialog whose drop-down has the focus (the shell
// choice) is confirmed by Return. Once the list is open Return chooses.
bool CDropDownListWidgetBase::CKeys::HandlesKey(const IKeyEvent& event)
{
  const Keys::EVirtualKey key = event.GetKeyCode();
  return key == Keys::kKeySpace || key == Keys::kKeyArrowDown || key == Keys::kKeyArrowUp;
}

void CDropDownListWidgetBase::CKeys::OnKeyDown(const IKeyEvent&)
{
  m_list.OpenList();
}

} // namespace Korva::GUI::Widgets
