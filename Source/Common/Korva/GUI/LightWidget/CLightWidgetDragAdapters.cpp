/*
 * Lets a tree of light widgets take part in the host's native drag and drop. The source adapter
 * searches the tree when a drag begins and keeps the found source and its widget until EndDrag or
 * Forget, so the calls in between delegate without searching. The target adapter searches as the
 * pointer moves and turns the host's one drag session into enters, overs and leaves for the light
 * targets it crosses. Both hold plain pointers into the tree, so Forget must be called when a
 * widget goes.
 */
#include "Korva/GUI/LightWidget/CLightWidgetDragAdapters.h"

#include "Korva/GUI/FormatNamesIterator.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"
#include "Korva/GUI/LightWidget/LightWidgetSearches.h"
#include "Korva/GUI/TranslatedEvents.h"

namespace Korva::GUI {
namespace {
// The root's coordinates of a point of the host.
Core::C2DPoint InRoot(const ILightWidget& root, const Core::C2DPoint& point)
{
  return point - root.GetPosition();
}

// The event seen by a light widget: moved by its position in the window.
Private::CTranslatedMouseEvent TranslatedFor(const ILightWidget& widget, const IMouseEvent& event)
{
  Private::CTranslatedMouseEvent translated(event);
  const Core::C2DPoint offset = widget.GetPositionInWindow();
  // Negated because the offset is added: a widget at (30, 40) sees an event at (35, 60) as (5,
  // 20).
  translated.SetOffset(Core::C2DVector(-offset.x, -offset.y));
  return translated;
}
} // namespace

bool CLightWidgetDragSourceAdapter::IsActiveAt(const Core::C2DPoint& point)
{
  return LightWidgetSearches::FindDragSource(m_root, InRoot(m_root, point)).item != nullptr;
}

int CLightWidgetDragSourceAdapter::BeginDrag(const Core::C2DPoint& position, const IMouseEvent& event)
{
  const auto found = LightWidgetSearches::FindDragSource(m_root, InRoot(m_root, position));
  // Both fields are overwritten even when nothing is found, so a source left from an earlier drag
  // cannot answer for this one.
  m_source = found.item;
  m_widget = found.widget;
  if (m_source == nullptr)
    return 0;
  return m_source->BeginDrag(m_widget->GetPositionInWindow(), TranslatedFor(*m_widget, event));
}

Core::C2DPoint CLightWidgetDragSourceAdapter::GetDragImagePosition()
{
  if (m_source == nullptr || m_widget == nullptr)
    return Core::C2DPoint(0, 0);
  Core::C2DPoint position = m_widget->GetPositionInWindow();
  // The source answers relative to its widget: (2, 3) in a widget at (30, 40) gives (32, 43).
  position += m_source->GetDragImagePosition();
  return position;
}

CFormatsIterator* CLightWidgetDragSourceAdapter::CreateFormatsIterator()
{
  return m_source != nullptr ? m_source->CreateFormatsIterator() : nullptr;
}

bool CLightWidgetDragSourceAdapter::WriteData(System::IClipboard& clipboard, const char* format)
{
  return m_source != nullptr && m_source->WriteData(clipboard, format);
}

Graphics::I2DGraphics* CLightWidgetDragSourceAdapter::GetDragImage()
{
  return m_source != nullptr ? m_source->GetDragImage() : nullptr;
}

bool CLightWidgetDragSourceAdapter::HasFormat(const char* format)
{
  return m_source != nullptr && m_source->HasFormat(format);
}

void CLightWidgetDragSourceAdapter::SetDragOperation(int operation)
{
  if (m_source != nullptr)
    m_source->SetDragOperation(operation);
}

void CLightWidgetDragSourceAdapter::EndDrag(int operation)
{
  // The fields are cleared before the source is told, so a handler that removes its widget, or
  // asks this adapter again, finds no drag in progress.
  IDragDropSource* source = m_source;
  m_source = nullptr;
  m_widget = nullptr;
  if (source != nullptr)
    source->EndDrag(operation);
}

// The source belongs to its widget and may go with it.
void CLightWidgetDragSourceAdapter::Forget(const ILightWidget* widget)
{
  // After a match the delegating methods answer null or false and EndDrag tells nobody.
  if (widget != nullptr && widget == m_widget)
  {
    m_widget = nullptr;
    m_source = nullptr;
  }
}

void CLightWidgetDropTargetAdapter::AddType(const char* type)
{
  ++m_types[Core::CCharString(type)];
}

bool CLightWidgetDropTargetAdapter::RemoveType(const char* type)
{
  const auto found = m_types.find(Core::CCharString(type));
  if (found == m_types.end())
    return false;
  // A type added by two targets has count 2: the first removal leaves it offered, the second
  // erases it.
  if (--found->second <= 0)
    m_types.erase(found);
  return true;
}

CFormatsIterator* CLightWidgetDropTargetAdapter::BuildSupportedTypesIterator() const
{
  return new Detail::TFormatNamesIterator<std::map<Core::CCharString, int32_t>>(&m_types);
}

CLightWidgetDropTargetAdapter::SPair CLightWidgetDropTargetAdapter::LookUp(const Core::C2DPoint& point)
{
  // A search that found nothing is not reused, so a target that appears under a resting pointer is
  // still found. Outside a drag the tree is searched anew.
  if (m_dragging && m_hasLooked && m_looked.target != nullptr && point == m_lookedAt)
    return m_looked;
  const auto found = LightWidgetSearches::FindDropTarget(m_root, InRoot(m_root, point));
  m_looked = {found.item, found.widget};
  m_lookedAt = point;
  m_hasLooked = true;
  return m_looked;
}

bool CLightWidgetDropTargetAdapter::IsActiveAt(const Core::C2DPoint& point)
{
  return LookUp(point).target != nullptr;
}

int CLightWidgetDropTargetAdapter::DragEnter(System::IClipboard& clipboard, const IMouseEvent& event, int offered)
{
  m_dragging = true;
  // IsActiveAt may have stored a result for this point before the drag; dropping it makes the
  // first lookup a fresh search.
  m_hasLooked = false;
  m_current = LookUp(event.GetPosition());
  if (m_current.target == nullptr)
    return 0;
  return m_current.target->DragEnter(clipboard, TranslatedFor(*m_current.widget, event), offered);
}

int CLightWidgetDropTargetAdapter::MoveTo(System::IClipboard& clipboard, const IMouseEvent& event, int offered)
{
  const SPair pair = LookUp(event.GetPosition());
  // Two empty pairs are equal too, which gives 0. Going from target A to B, A gets DragLeave, B
  // gets DragEnter, and B's answer is returned.
  if (pair == m_current)
    return m_current.target != nullptr
               ? m_current.target->DragOver(clipboard, TranslatedFor(*m_current.widget, event), offered)
               : 0;
  if (m_current.target != nullptr)
    m_current.target->DragLeave(clipboard, TranslatedFor(*m_current.widget, event), offered);
  m_current = pair;
  if (m_current.target == nullptr)
    return 0;
  return m_current.target->DragEnter(clipboard, TranslatedFor(*m_current.widget, event), offered);
}

int CLightWidgetDropTargetAdapter::DragOver(System::IClipboard& clipboard, const IMouseEvent& event, int offered)
{
  return MoveTo(clipboard, event, offered);
}

void CLightWidgetDropTargetAdapter::DragLeave(System::IClipboard& clipboard, const IMouseEvent& event, int offered)
{
  if (m_current.target != nullptr)
    m_current.target->DragLeave(clipboard, TranslatedFor(*m_current.widget, event), offered);
  ClearAll();
}

int CLightWidgetDropTargetAdapter::PrepareForDrop(System::IClipboard& clipboard, const IMouseEvent& event,
                                                  int offered)
{
  (void)MoveTo(clipboard, event, offered);
  // Read after MoveTo, which may have entered another target if the pointer moved since the last
  // DragOver, or left none.
  if (m_current.target == nullptr)
    return 0;
  return m_current.target->PrepareForDrop(clipboard, TranslatedFor(*m_current.widget, event), offered);
}

int CLightWidgetDropTargetAdapter::Drop(System::IClipboard& clipboard, const IMouseEvent& event, int offered)
{
  (void)MoveTo(clipboard, event, offered);
  // The pair is copied and the state cleared first, so the target's Drop handler runs with the
  // session already over.
  const SPair current = m_current;
  ClearAll();
  if (current.target == nullptr)
    return 0;
  return current.target->Drop(clipboard, TranslatedFor(*current.widget, event), offered);
}

void CLightWidgetDropTargetAdapter::ClearAll()
{
  m_current = SPair();
  m_looked = SPair();
  m_hasLooked = false;
  m_dragging = false;
}

void CLightWidgetDropTargetAdapter::Forget(const ILightWidget* widget)
{
  if (widget == nullptr)
    return;
  // No DragLeave is sent: the pair is just emptied, so the next MoveTo will not call a target that
  // has gone.
  if (m_current.widget == widget)
    m_current = SPair();
  if (m_looked.widget == widget)
  {
    m_looked = SPair();
    m_hasLooked = false;
  }
}

} // namespace Korva::GUI
