/*
 * Keeps a widget's state in fields and carries changes over to its native view through the
 * utilities. SetEnabled, Show and SetOpacity return early when the value is unchanged and
 * otherwise notify last, so listeners read the new state. Positions exist in two forms, relative
 * to the reference widget in m_position and relative to the superview in the view, and the
 * position methods convert between them. Focus, screen visibility and the parent widget are not
 * stored but asked of the view each time.
 */
#include "Korva/GUI/Roots/CWidgetRoot.h"

#include "Korva/GUI/Interfaces/ICursor.h"
#include "Korva/GUI/Roots/CWidgetIterator.h"
#include "Korva/GUI/System/NativeUtilities.h"
#include "Platform/NativeGUI/GUIThread.h"

#include <algorithm>

namespace Korva::GUI {
namespace NU = NativeUtilities;

CWidgetRoot::CWidgetRoot()
{
  KORVA_ASSERT_GUI_THREAD("CWidgetRoot");
}

CWidgetRoot::~CWidgetRoot()
{
  // Fired while m_view and the cursor are still set, so listeners can read them. Derived parts are
  // already destroyed, so virtual calls from a listener end in this class.
  m_deleted.Notify();
  m_view = nullptr;
  delete m_cursor;
}

void CWidgetRoot::SetEnabled(bool enabled)
{
  if (enabled == m_enabled)
    return;
  m_enabled = enabled;
  NU::EnableView(m_view, enabled);
  m_enabledChanged.Notify();
}

Platform::NativeGUI::INativeWindow* CWidgetRoot::GetParentWindow() const
{
  return NU::GetViewWindow(m_view);
}

void CWidgetRoot::Show(bool show)
{
  if (show == m_visible)
    return;
  m_visible = show;
  NU::ShowView(m_view, show);
  m_visibilityChanged.Notify();
}

bool CWidgetRoot::IsVisibleOnScreen() const
{
  return NU::IsViewVisible(m_view);
}

Core::C2DPoint CWidgetRoot::GetPositionInWindow() const
{
  Core::C2DPoint position = m_position;
  // Adds up the whole chain of references: a widget at (10, 5) whose reference lies at (100, 50)
  // gives (110, 55).
  if (m_reference != nullptr)
    position += m_reference->GetPositionInWindow();
  return position;
}

Core::C2DPoint CWidgetRoot::FromNativePosition(const Core::C2DPoint& position) const
{
  if (m_reference == nullptr)
    return position;
  // The inverse of the sum in SetPosition: with the reference at (100, 50), a native (110, 55)
  // becomes (10, 5).
  return position - m_reference->GetPositionInWindow();
}

void CWidgetRoot::SetPosition(const Core::C2DPoint& position)
{
  Core::C2DPoint native = position;
  if (m_reference != nullptr)
    native += m_reference->GetPositionInWindow();
  if (m_view != nullptr && NU::GetViewPosition(m_view) != native)
    NU::SetViewPosition(m_view, native);
  // The relative position is stored, not the native one, and after the native call, so it replaces
  // whatever was stored during that call.
  m_position = position;
}

void CWidgetRoot::MoveBy(const Core::C2DVector& offset)
{
  // An offset is the same in relative and native terms, so the reference plays no part.
  NU::MoveViewBy(m_view, offset);
  m_position += offset;
}

void CWidgetRoot::BringToFront()
{
  NU::BringViewToFront(m_view);
}

bool CWidgetRoot::IsTransparent()
{
  return !NU::IsViewOpaque(m_view);
}

void CWidgetRoot::SetFocus(bool focus)
{
  if (focus)
    NU::FocusView(m_view);
  else if (NU::HasFocus(m_view))
    NU::UnfocusView(m_view);
}

bool CWidgetRoot::HasFocus() const
{
  return NU::HasFocus(m_view);
}

void CWidgetRoot::SetOpacity(float opacity)
{
  // Clamped before the comparison, so setting 1.5 on a widget at 1.0 changes nothing and fires no
  // event.
  const float clamped = std::clamp(opacity, 0.0f, 1.0f);
  if (clamped == m_opacity)
    return;
  m_opacity = clamped;
  Invalidate();
  m_opacityChanged.Notify();
}

bool CWidgetRoot::HitTest(const Core::C2DPoint& point)
{
  return NU::HitTestView(m_view, point);
}

CKeyFilterEventProvider& CWidgetRoot::GetKeyDownFilter(IKeyEventFilter* filter)
{
  return m_keyDownFilter.GetKeyEvent(filter);
}

CKeyFilterEventProvider& CWidgetRoot::GetKeyUpFilter(IKeyEventFilter* filter)
{
  return m_keyUpFilter.GetKeyEvent(filter);
}

namespace {
// Takes out one occurrence only, so an item added twice must be removed twice. The item itself is
// not deleted.
template <class T>
bool RemoveFirst(std::vector<T*>& list, T* item)
{
  const auto found = std::find(list.begin(), list.end(), item);
  if (found == list.end())
    return false;
  list.erase(found);
  return true;
}
} // namespace

bool CWidgetRoot::AddDragSource(IDragDropSource* source)
{
  m_dragSources.push_back(source);
  return true;
}

bool CWidgetRoot::RemoveDragSource(IDragDropSource* source)
{
  return RemoveFirst(m_dragSources, source);
}

bool CWidgetRoot::AddDropTarget(IDragDropTarget* target)
{
  m_dropTargets.push_back(target);
  return true;
}

bool CWidgetRoot::RemoveDropTarget(IDragDropTarget* target)
{
  return RemoveFirst(m_dropTargets, target);
}

void CWidgetRoot::InvalidateRect(const Core::C2DRectangle& area)
{
  NU::InvalidateViewRect(m_view, area);
}

void CWidgetRoot::Invalidate()
{
  if (m_view != nullptr)
    InvalidateRect(Core::C2DRectangle(Core::C2DPoint(0, 0), GetSize()));
}

void CWidgetRoot::SetCursor(const ICursor* cursor)
{
  delete m_cursor;
  m_cursor = cursor != nullptr ? cursor->Clone() : nullptr;
}

IWidget* CWidgetRoot::GetParentWidget() const
{
  return NU::GetWidgetOfView(NU::GetParentView(m_view));
}

void CWidgetRoot::SetParentWidget(IWidget& parent)
{
  // The parent is not remembered, so without a view this call has no effect.
  if (m_view != nullptr)
    NU::SetParentView(m_view, parent.GetNativeView());
}

Containers::IIterator<IWidget>* CWidgetRoot::GetChildren(unsigned)
{
  // The caller owns the iterator and must call Start or Last on it first; until then it reports
  // that it is done.
  return new CWidgetIterator(*this);
}

void CWidgetRoot::MoveAbove(IWidget& sibling)
{
  NU::MoveViewAbove(m_view, sibling.GetNativeView());
}

void CWidgetRoot::SendToBack()
{
  NU::SendViewToBack(m_view);
}

void CWidgetRoot::MoveBelow(IWidget& sibling)
{
  NU::MoveViewBelow(m_view, sibling.GetNativeView());
}

Core::C2DPoint CWidgetRoot::GetScreenPosition() const
{
  return NU::GetViewScreenPosition(m_view);
}

void CWidgetRoot::DestroyNativeView()
{
  Platform::NativeGUI::INativeView* view = m_view;
  // Cleared before the removal, so code called back while the view goes already finds the widget
  // without one.
  m_view = nullptr;
  NU::RemoveView(view);
}

void CWidgetRoot::SetSize(const Core::C2DSize& size)
{
  m_requestedSize = size;
  if (m_view != nullptr)
    NU::SetViewSize(m_view, m_requestedSize);
  // Read from the field rather than the parameter, so if a nested SetSize runs during the native
  // call, its newer size is kept.
  m_size = m_requestedSize;
}

Core::C2DRectangle CWidgetRoot::GetClientRect() const
{
  return Core::C2DRectangle(Core::C2DPoint(0, 0), m_size);
}

double CWidgetRoot::GetBackingScaleFactor() const
{
  return m_view != nullptr ? NU::GetViewBackingScaleFactor(m_view) : 1.0;
}

void CWidgetRoot::CallWithNative(INativeHandleCallback& callback, void* argument)
{
  CallWithNativeView(callback, argument);
}

void CWidgetRoot::CallWithNativeView(INativeHandleCallback& callback, void* argument)
{
  // Without a view the callback is not called at all, and the caller is not told.
  if (m_view != nullptr)
    callback.WithNativeHandle(m_view, argument);
}

IWidget* CWidgetRoot::FromNativeView(const Platform::NativeGUI::INativeView* view)
{
  return NU::GetWidgetOfView(view);
}

} // namespace Korva::GUI
