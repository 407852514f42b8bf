/*
 * Implements a node in a tree of windowless widgets: it keeps the child list, passes repaint areas
 * upwards, and moves input and drag-and-drop registrations along with a subtree. The root stores
 * the host and input manager; other nodes find them through their parents, so changing m_parent
 * changes both for the whole subtree. SetParent, InsertChild and RemoveChild call one another, and
 * either m_inTreeOperation or SetParent's comparison of parents ends the second round. Size
 * belongs to the graphics, whose events return here and become invalidations that climb from
 * parent to parent until the root hands them to the host.
 */
#include "Korva/GUI/LightWidget/CLightWidget.h"

#include "Korva/Containers/TStd2WaysIterator.h"
#include "Korva/GUI/DragDropInterfaces.h"
#include "Korva/GUI/Interfaces/IInputManager.h"
#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/GUI/LightWidget/CLightWidgetParts.h"
#include "Korva/GUI/Resources/CCursor.h"
#include "Korva/GUI/System/GUISystemFunctions.h"

#include <algorithm>
#include <memory>
#include "Platform/NativeGUI/GUIThread.h"

namespace Korva::GUI {
namespace {
// Guards one of the tree operations against being re-entered through
// SetParent, which InsertChild and RemoveChild call on each other's behalf.
class CTreeOperationGuard
{
public:
  // The destructor clears the flag instead of restoring its former value, so callers must test the
  // flag before making a guard; a nested guard would otherwise open the operation too early. The
  // flag must outlive the guard.
  explicit CTreeOperationGuard(bool& flag) : m_flag(flag) { m_flag = true; }
  ~CTreeOperationGuard() { m_flag = false; }
  CTreeOperationGuard(const CTreeOperationGuard&) = delete;
  CTreeOperationGuard& operator=(const CTreeOperationGuard&) = delete;

private:
  bool& m_flag;
};
} // namespace

CLightWidget::CLightWidget()
    : m_treeGraphics(std::make_unique<CRecursiveGraphics>(*this)), m_cursor(CCursor::Create(CCursor::kNormal)),
      m_mouseDispatcher(std::make_unique<CLightMouseTarget>(*this)),
      m_keyboardDispatcher(std::make_unique<CLightKeyboardTarget>(*this))
{
  KORVA_ASSERT_GUI_THREAD("CLightWidget");
  m_state.SetValue(kNormal);
}

// Destroying a widget does not detach it from its parent (the parent owns
// it, or removed it first), but the tree's input manager forgets it, so
// that no event is dispatched to it once it is gone.
CLightWidget::~CLightWidget()
{
  // Set before anything else, so that the invalidations RemoveAllChildren asks for below end at
  // once in RequestRedraw.
  m_destroying = true;
  *m_alive = false;
  if (IInputManager* manager = GetInputManager(); manager != nullptr)
    manager->ForgetWidget(this);
  // Owned children are deleted while this widget's parent link still works: each child's
  // destructor looks up the input manager through it in order to be forgotten there.
  RemoveAllChildren();
  delete m_cursor;
  // These lists hold plain pointers; the sources and targets themselves are not deleted.
  m_dragSources.clear();
  m_dropTargets.clear();
  m_treeGraphics.reset();
}

// ---- state ---------------------------------------------------------------

void CLightWidget::SetEnabled(bool enabled)
{
  if (enabled == m_enabled)
    return;
  m_enabled = enabled;
  // The state is recomputed before the event fires, so a listener to the change already reads the
  // new state.
  UpdateState();
  m_enabledChanged.Notify();
  if (IInputManager* manager = GetInputManager(); manager != nullptr)
    manager->UpdateAutoFocus();
}

// Disabled wins; then hover over focus.
void CLightWidget::UpdateState()
{
  EWidgetState state = kNormal;
  if (!IsEnabled())
    state = kDisabled;
  else if (IsMouseOver())
    state = kHover;
  else if (HasFocus())
    state = kFocus;
  // Computed afresh on each call: an enabled, focused widget under the mouse gives kHover (3), and
  // the same widget gives kFocus (2) at the next call after the mouse has left.
  m_state.SetValue(state);
}

bool CLightWidget::IsMouseOver() const
{
  return m_mouseDispatcher->IsMouseOver();
}

bool CLightWidget::IsAutoFocus() const
{
  return m_mouseDispatcher->IsAutoFocus();
}

void CLightWidget::SetAutoFocus(bool autoFocus)
{
  if (autoFocus == IsAutoFocus())
    return;
  m_mouseDispatcher->SetAutoFocusFlag(autoFocus);
  // A mouse that is already inside will not enter again, so the focus that entering would have
  // taken is taken here.
  if (autoFocus && IsMouseOver() && FocusedWidgetAcceptsKeyboard())
    SetFocus(true);
}

// Without a manager, or when the widget does not accept focus, the request is dropped and not
// remembered: hosting the tree later does not carry it out.
void CLightWidget::SetFocus(bool focus)
{
  IInputManager* manager = GetInputManager();
  if (!AcceptsFocus() || manager == nullptr)
    return;
  // Giving up the focus counts only for its holder; without the comparison, SetFocus(false) on one
  // widget would take the focus from another.
  if (focus)
    manager->SetFocus(this);
  else if (manager->GetFocus() == this)
    manager->SetFocus(nullptr);
}

bool CLightWidget::HasFocus() const
{
  const IInputManager* manager = GetInputManager();
  return manager != nullptr && manager->GetFocus() == this;
}

bool CLightWidget::IsMouseDown() const
{
  // A held button is known by the manager's mouse capture, so a widget in a tree without a manager
  // reports false.
  const IInputManager* manager = GetInputManager();
  return manager != nullptr && manager->HasCapture(this);
}

bool CLightWidget::IsTransparent()
{
  Graphics::I2DGraphics* graphics = GetGraphics();
  // Any one reason is enough: an opacity of 0.5 gives true even for opaque graphics. A widget
  // without graphics counts as not transparent at full opacity and mode 2.
  return (graphics != nullptr && graphics->IsTransparent()) || m_opacity < 1.0 || m_blendMode != 2;
}

bool CLightWidget::HitTest(const Core::C2DPoint& point)
{
  // The right and bottom edges lie outside: with a size of 10 x 10, x = 9.5 may hit but x = 10
  // never does. Without graphics the size is 0 x 0, so no point hits.
  const Core::C2DSize size = GraphicsSize();
  if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height)
    return false;
  Graphics::I2DGraphics* graphics = GetGraphics();
  // Being inside the rectangle is not enough: where the graphics are not opaque the point misses,
  // which also hides drag sources and drop targets there.
  return graphics != nullptr && graphics->IsOpaqueAt(point);
}

void CLightWidget::SetCursor(const ICursor* cursor)
{
  delete m_cursor;
  m_cursor = cursor != nullptr ? cursor->Clone() : nullptr;
}

CKeyFilterEventProvider& CLightWidget::GetKeyDownFilter(IKeyEventFilter* filter)
{
  return m_keyDownFilter.GetKeyEvent(filter);
}

CKeyFilterEventProvider& CLightWidget::GetKeyUpFilter(IKeyEventFilter* filter)
{
  return m_keyUpFilter.GetKeyEvent(filter);
}

void CLightWidget::SetBlendMode(int mode)
{
  if (mode == m_blendMode)
    return;
  m_blendMode = mode;
  Invalidate();
}

void CLightWidget::SetBuffered(bool buffered)
{
  m_treeGraphics->SetBuffered(buffered);
}

bool CLightWidget::IsBuffered() const
{
  return m_treeGraphics->IsBuffered();
}

// ---- size and graphics ---------------------------------------------------

const Graphics::I2DGraphics* CLightWidget::GetGraphics() const
{
  // Forwards to the non-const overload, so both give the same object and a derived class has one
  // place to supply it.
  return const_cast<CLightWidget*>(this)->GetGraphics();
}

Core::C2DSize CLightWidget::GraphicsSize() const
{
  const Graphics::I2DGraphics* graphics = GetGraphics();
  return graphics != nullptr ? graphics->GetSize() : Core::C2DSize(0, 0);
}

// The widget keeps no size of its own to set. The change comes back through OnGraphicsSizeChanged,
// provided ConnectGraphics has run; without graphics the call does nothing.
void CLightWidget::SetSize(const Core::C2DSize& size)
{
  if (Graphics::I2DGraphics* graphics = GetGraphics(); graphics != nullptr)
    graphics->SetSize(size);
}

Core::C2DSize CLightWidget::GetSize() const
{
  return GraphicsSize();
}

// Relies on the virtual GetGraphics, which does not reach a derived class's override during this
// class's constructor or destructor. Connect after the graphics exist.
void CLightWidget::ConnectGraphics()
{
  Graphics::I2DGraphics* graphics = GetGraphics();
  if (graphics == nullptr)
    return;
  graphics->GetRedrawEvent().AddListener(m_graphicsRedrawListener);
  graphics->GetSizeChangedEvent().AddListener(m_graphicsSizeListener);
  // Remembered so that the first size change knows which old area to repaint.
  m_lastGraphicsSize = graphics->GetSize();
}

// GetGraphics must still return the object that was connected, so disconnect before replacing it;
// otherwise the listeners stay registered with the old one.
void CLightWidget::DisconnectGraphics()
{
  Graphics::I2DGraphics* graphics = GetGraphics();
  if (graphics == nullptr)
    return;
  graphics->GetRedrawEvent().RemoveListener(&m_graphicsRedrawListener);
  graphics->GetSizeChangedEvent().RemoveListener(&m_graphicsSizeListener);
}

void CLightWidget::OnGraphicsRedraw(const Core::C2DRectangle& area)
{
  InvalidateRect(area);
}

// The old and the new areas both repaint.
void CLightWidget::OnGraphicsSizeChanged()
{
  // When the width shrinks from 100 to 60, the strip from 60 to 100 lies outside the new
  // rectangle, and this first request alone covers it.
  InvalidateRect(Core::C2DRectangle(Core::C2DPoint(0, 0), m_lastGraphicsSize));
  Invalidate();
  // Updated before the event, so a listener that resizes again starts from the right old size.
  m_lastGraphicsSize = GetSize();
  m_sizeChanged.Notify();
}

// ---- invalidation and placement ------------------------------------------

// A widget being destroyed repaints nothing: its parent, maybe going too,
// repaints the area the whole subtree leaves.
void CLightWidget::RequestRedraw(const Core::C2DRectangle& area, bool notify)
{
  // With notify the widget's own content has changed; without it just its place, visibility or
  // opacity has, and its cache and redraw events are left alone. The parent is invalidated in both
  // cases, through InvalidateRect, so the parent's own content counts as changed.
  if (area.IsEmpty() || m_destroying)
    return;
  if (m_visible)
  {
    if (m_parent != nullptr)
    {
      // Shifts the area into the parent's coordinates and clips it there: an area of 5 x 5 at (0,
      // 0) in a widget at (10, 20) becomes (10, 20) with 5 x 5, and a parent 12 wide cuts it to a
      // width of 2.
      Core::C2DRectangle inParent = area;
      inParent.Offset(Core::C2DVector(m_position.x, m_position.y));
      inParent = inParent.GetIntersection(Core::C2DRectangle(Core::C2DPoint(0, 0), m_parent->GetSize()));
      m_parent->InvalidateRect(inParent);
    }
    else if (m_host != nullptr)
    {
      m_host->InvalidateRect(area);
    }
  }
  if (notify)
  {
    // Reached for a hidden widget too, so content that changes while hidden is marked dirty; Show
    // does not do this itself.
    m_cacheDirty = true;
    m_redrawRequest.Notify(area);
    m_invalidated.Notify();
  }
}

void CLightWidget::InvalidateRect(const Core::C2DRectangle& area)
{
  RequestRedraw(area, true);
}

void CLightWidget::Invalidate()
{
  InvalidateRect(OwnRectangle());
}

void CLightWidget::Show(bool show)
{
  if (show == m_visible)
    return;
  // RequestRedraw passes nothing upwards for a hidden widget, so hiding must ask before the flag
  // changes and showing must ask after it.
  if (m_visible)
    RequestRedraw(OwnRectangle(), false);
  m_visible = show;
  if (m_visible)
    RequestRedraw(OwnRectangle(), false);
  m_visibilityChanged.Notify();
  NotifyVisibleOnScreenChanged();
  if (IInputManager* manager = GetInputManager(); manager != nullptr)
    manager->UpdateAutoFocus();
}

void CLightWidget::MoveTo(const Core::C2DPoint& position)
{
  const bool wasVisible = m_visible;
  // The same own rectangle is requested twice because it is shifted by m_position each time:
  // moving a widget 20 wide from x = 10 to x = 30 repaints 10 to 30, then 30 to 50.
  if (wasVisible)
    RequestRedraw(OwnRectangle(), false);
  m_position = position;
  if (wasVisible)
    RequestRedraw(OwnRectangle(), false);
  m_positionChanged.Notify();
  NotifyPositionInWindowChanged();
  if (IInputManager* manager = GetInputManager(); wasVisible && manager != nullptr)
    manager->UpdateAutoFocus();
}

void CLightWidget::SetPosition(const Core::C2DPoint& position)
{
  if (position != m_position)
    MoveTo(position);
}

void CLightWidget::MoveBy(const Core::C2DVector& offset)
{
  if (offset.x != 0 || offset.y != 0)
    MoveTo(Core::C2DPoint(m_position.x + offset.x, m_position.y + offset.y));
}

void CLightWidget::SetOpacity(float opacity)
{
  const double clamped = std::clamp(static_cast<double>(opacity), 0.0, 1.0);
  // Compared after clamping: setting 1.5 on a widget already at 1.0 is no change and fires
  // nothing.
  if (clamped == m_opacity)
    return;
  m_opacity = clamped;
  RequestRedraw(OwnRectangle(), false);
  m_opacityChanged.Notify();
}

void CLightWidget::NotifyVisibleOnScreenChanged()
{
  // Told to the whole subtree without checking whether an answer really changed: a child hidden by
  // its own flag is notified as well.
  m_visibleOnScreenChanged.Notify();
  for (const auto& child : m_children)
    child->Get()->NotifyVisibleOnScreenChanged();
}

void CLightWidget::NotifyPositionInWindowChanged()
{
  m_positionInWindowChanged.Notify();
  for (const auto& child : m_children)
    child->Get()->NotifyPositionInWindowChanged();
}

// ---- position and chain queries ------------------------------------------

Core::C2DPoint CLightWidget::GetPositionInWindow() const
{
  // Adds the positions up to and including the root: a widget at (5, 5) in a parent at (10, 20)
  // under a root at (0, 0) gives (15, 25).
  Core::C2DPoint position = m_position;
  for (const ILightWidget* ancestor = m_parent; ancestor != nullptr; ancestor = ancestor->GetParent())
    position += ancestor->GetPosition();
  return position;
}

Core::C2DPoint CLightWidget::GetScreenPosition() const
{
  const IWidget* host = GetParentWidget();
  // An unhosted widget answers (0, 0), which is also a possible real position; GetParentWidget
  // tells the two apart.
  if (host == nullptr)
    return Core::C2DPoint(0, 0);
  Core::C2DPoint position = host->GetScreenPosition();
  position += GetPositionInWindow();
  return position;
}

IWidget* CLightWidget::GetParentWidget() const
{
  return m_parent != nullptr ? m_parent->GetParentWidget() : m_host;
}

IInputManager* CLightWidget::GetInputManager() const
{
  // Resolved on each call and not cached, so callers that change the parent must fetch the old
  // manager first.
  return m_parent != nullptr ? m_parent->GetInputManager() : m_inputManager;
}

Platform::NativeGUI::INativeWindow* CLightWidget::GetParentWindow() const
{
  const IWidget* host = GetParentWidget();
  return host != nullptr ? host->GetParentWindow() : nullptr;
}

bool CLightWidget::IsVisibleOnScreen() const
{
  if (!m_visible)
    return false;
  if (m_parent != nullptr)
    return m_parent->IsVisibleOnScreen();
  return m_host != nullptr && m_host->IsVisibleOnScreen();
}

bool CLightWidget::HostLiesInKeyWindow() const
{
  const IWidget* host = GetParentWidget();
  Platform::NativeGUI::INativeWindow* window = host != nullptr ? host->GetParentWindow() : nullptr;
  // The null test matters when there is no key window: two null pointers would otherwise compare
  // as equal.
  return window != nullptr && window == GetKeyNativeWindow();
}

// ---- tree operations -------------------------------------------------------

// Whether widget is this widget or one of its ancestors: inserting it here
// would make a cycle that every walk of the tree would follow for ever.
bool CLightWidget::IsSelfOrAncestor(const ILightWidget* widget) const
{
  for (const ILightWidget* node = this; node != nullptr; node = node->GetParent())
    if (node == widget)
      return true;
  return false;
}

void CLightWidget::InsertChild(ILightWidget* child, bool owned, ILightWidget* after)
{
  if (m_inTreeOperation || child == nullptr || IsSelfOrAncestor(child))
    return;
  const CTreeOperationGuard guard(m_inTreeOperation);
  // Detaches the child from its former parent and sets its parent link. It calls back into
  // InsertChild, where the guard returns, so the entry is made below just once.
  child->SetParent(this, owned, after);
  const int32_t mode = owned ? CChild::Owned : CChild::Borrowed;
  // A child that is already here only has its ownership updated; it keeps its place and after is
  // ignored. To move it, remove it first, as BringToFront does.
  for (auto entry = m_children.rbegin(); entry != m_children.rend(); ++entry)
    if ((*entry)->Get() == child)
    {
      (*entry)->Set(child, mode);
      return;
    }
  auto place = m_children.end();
  if (after != nullptr && after != child)
  {
    // With children A, B, C and after = A the place is index 1, giving A, new, B, C. A sibling
    // that is not found leaves the place at the end.
    const auto found = std::find_if(m_children.begin(), m_children.end(),
                                    [after](const std::unique_ptr<CChild>& entry) { return entry->Get() == after; });
    if (found != m_children.end())
      place = found + 1;
  }
  // m_drawn mirrors m_children index by index. Its place is computed before either insertion,
  // since inserting into m_children makes the iterator place unusable.
  const auto drawnPlace = m_drawn.begin() + (place - m_children.begin());
  auto entry = std::make_unique<CChild>(child, mode);
  m_drawn.insert(drawnPlace, SDrawnChild{child, entry->GetLight()});
  m_children.insert(place, std::move(entry));
  child->Invalidate();
}

bool CLightWidget::RemoveChild(ILightWidget* child)
{
  if (m_inTreeOperation)
    return false;
  const auto found = std::find_if(m_children.begin(), m_children.end(),
                                  [child](const std::unique_ptr<CChild>& entry) { return entry->Get() == child; });
  if (found == m_children.end())
    return false;
  const CTreeOperationGuard guard(m_inTreeOperation);
  std::unique_ptr<CChild> entry = std::move(*found);
  const bool owned = entry->IsOwned();
  // Made borrowed so that destroying the entry at the end of this method does not delete the
  // child, which the caller still uses.
  entry->Set(child, CChild::Borrowed);
  // Erased first, because the index comes from found, which is no longer valid after the next
  // erase.
  m_drawn.erase(m_drawn.begin() + (found - m_children.begin()));
  m_children.erase(found);
  const Core::C2DRectangle area(child->GetPosition(), child->GetSize());
  // The child's link still points here, so SetParent calls RemoveChild again; the guard makes that
  // call return false.
  child->SetParent(nullptr, true, nullptr);
  InvalidateRect(area);
  return owned;
}

// The list is taken first, so that children deleted here, and whatever
// their destruction does to this widget, never meet a half-walked list.
void CLightWidget::RemoveAllChildren()
{
  std::vector<std::unique_ptr<CChild>> children = std::move(m_children);
  m_children.clear();
  m_drawn.clear();
  for (auto& entry : children)
  {
    ILightWidget* child = entry->Get();
    InvalidateRect(Core::C2DRectangle(child->GetPosition(), child->GetSize()));
    if (entry->IsOwned())
      continue; // deleted with its entry below, while its parent link still leads here
    // Borrowed children survive the clear below. Their SetParent calls RemoveChild here, which
    // finds the list already empty and returns false.
    entry->Set(child, CChild::Borrowed);
    child->SetParent(nullptr, true, nullptr);
  }
  children.clear();
}

void CLightWidget::BringToFront()
{
  if (m_parent == nullptr)
    return;
  ILightWidget* parent = m_parent;
  // The removal is evaluated as an argument, so it happens before the insertion, and its result
  // carries the ownership over to the new entry. A null sibling puts the widget last, where it is
  // drawn on top.
  parent->InsertChild(this, parent->RemoveChild(this), nullptr);
}

Containers::I2WaysIterator<ILightWidget>* CLightWidget::GetChildren()
{
  // The iterator works on m_children itself, not on a copy, so it must not outlive this widget.
  return new Containers::TStd2WaysIterator<ILightWidget, std::vector<std::unique_ptr<CChild>>, SChildConverter>(
      &m_children);
}

void CLightWidget::ForgetSubtree(IInputManager& manager)
{
  // Forgetting must happen while the old manager is still known. The else below belongs to the if
  // inside the loop: a child that is not a CLightWidget is forgotten by its pointer.
  manager.ForgetWidget(this);
  for (const auto& child : m_children)
    if (CLightWidget* light = child->GetLight(); light != nullptr)
      light->ForgetSubtree(manager);
    else
      manager.ForgetWidget(child->Get());
}

void CLightWidget::SetParent(ILightWidget* parent, bool owned, ILightWidget* after)
{
  // A hosted root has a null parent too, so SetParent(nullptr) must still go on for it, to drop
  // the host and manager. For an unchanged parent, owned and after have no effect.
  if (parent == m_parent && !(parent == nullptr && m_host != nullptr))
    return;
  if (const auto* light = dynamic_cast<const CLightWidget*>(parent); light != nullptr && light->IsSelfOrAncestor(this))
    return;
  // Host and manager are taken before m_parent changes, since afterwards the lookup would lead to
  // the new tree.
  const IWidget* oldHost = GetParentWidget();
  if (IInputManager* oldManager = GetInputManager(); oldManager != nullptr)
  {
    RegisterDragAndDrop(*oldManager, false);
    ForgetSubtree(*oldManager);
  }
  if (m_parent != nullptr)
    m_parent->RemoveChild(this);
  m_parent = parent;
  if (m_parent != nullptr)
    m_parent->InsertChild(this, owned, after);
  // These belong to a root alone. They are cleared before the lookup below; otherwise a former
  // root that is now without a parent would still find its old manager and register there again.
  m_host = nullptr;
  m_inputManager = nullptr;
  if (IInputManager* newManager = GetInputManager(); newManager != nullptr)
  {
    RegisterDragAndDrop(*newManager, true);
    newManager->UpdateAutoFocus();
  }
  ApplyScaleIfHostChanged(oldHost);
}

void CLightWidget::Attach(IWidget* host, IInputManager* inputManager)
{
  const IWidget* oldHost = GetParentWidget();
  IInputManager* oldManager = GetInputManager();
  if (oldManager != nullptr)
    ForgetSubtree(*oldManager);
  if (m_parent != nullptr)
  {
    ILightWidget* parent = m_parent;
    // Cleared before RemoveChild, so that the SetParent(nullptr) it calls finds nothing to change
    // and leaves the drag-and-drop registrations to the code below.
    m_parent = nullptr;
    parent->RemoveChild(this);
  }
  m_host = host;
  m_inputManager = inputManager;
  // Under an unchanged manager the registrations stay as they are; otherwise the subtree's are
  // withdrawn from the old manager and made with the new one.
  if (inputManager != oldManager)
  {
    if (oldManager != nullptr)
      RegisterDragAndDrop(*oldManager, false);
    if (inputManager != nullptr)
      RegisterDragAndDrop(*inputManager, true);
  }
  ApplyScaleIfHostChanged(oldHost);
}

// Drag sources register once for the whole widget, drop targets per type.
// The whole subtree moves with the widget, so its registrations do too.
void CLightWidget::RegisterDragAndDrop(IInputManager& manager, bool add)
{
  // One registration stands for however many sources the widget has, matching AddDragSource and
  // RemoveDragSource, which report just the first and the last.
  if (!m_dragSources.empty())
    manager.RegisterDragSource(add);
  for (IDragDropTarget* target : m_dropTargets)
  {
    const std::unique_ptr<CFormatsIterator> types(target->BuildSupportedTypesIterator());
    if (types == nullptr)
      continue;
    for (types->Start(); !types->IsDone(); types->Next())
      manager.RegisterDropType(types->GetCurrent(), add);
  }
  for (const auto& child : m_children)
    if (CLightWidget* light = child->GetLight(); light != nullptr)
      light->RegisterDragAndDrop(manager, add);
}

void CLightWidget::ApplyScaleIfHostChanged(const IWidget* oldHost)
{
  IWidget* host = GetParentWidget();
  // Moving within the same host keeps the scale. A host without a native object is not asked for
  // one, and a widget that loses its host keeps its last scale.
  if (host == oldHost || host == nullptr || !host->HasNative())
    return;
  RefreshSubtree(host->GetBackingScaleFactor());
}

void CLightWidget::RefreshSubtree(double scale)
{
  if (Graphics::I2DGraphics* graphics = GetGraphics(); graphics != nullptr)
    graphics->Refresh(scale);
  for (const auto& child : m_children)
    if (CLightWidget* light = child->GetLight(); light != nullptr)
      light->RefreshSubtree(scale);
    else if (Graphics::I2DGraphics* graphics = child->Get()->GetGraphics(); graphics != nullptr)
      graphics->Refresh(scale);
}

// ---- drag and drop ---------------------------------------------------------

bool CLightWidget::AddDragSource(IDragDropSource* source)
{
  const bool first = m_dragSources.empty();
  // Duplicates are not filtered: a source added twice must be removed twice.
  m_dragSources.push_back(source);
  if (IInputManager* manager = GetInputManager(); first && manager != nullptr)
    manager->RegisterDragSource(true);
  return true;
}

bool CLightWidget::RemoveDragSource(IDragDropSource* source)
{
  const auto found = std::find(m_dragSources.begin(), m_dragSources.end(), source);
  if (found == m_dragSources.end())
    return false;
  m_dragSources.erase(found);
  // Tested after the erase: with three sources, the first two removals tell the manager nothing
  // and the third withdraws the registration.
  if (IInputManager* manager = GetInputManager(); m_dragSources.empty() && manager != nullptr)
    manager->RegisterDragSource(false);
  return true;
}

namespace {
// Each call with add true must be matched by one with false for the same types. A target that
// gives no iterator registers nothing.
void RegisterTypes(IInputManager* manager, IDragDropTarget& target, bool add)
{
  if (manager == nullptr)
    return;
  const std::unique_ptr<CFormatsIterator> types(target.BuildSupportedTypesIterator());
  if (types == nullptr)
    return;
  for (types->Start(); !types->IsDone(); types->Next())
    manager->RegisterDropType(types->GetCurrent(), add);
}
} // namespace

bool CLightWidget::AddDropTarget(IDragDropTarget* target)
{
  m_dropTargets.push_back(target);
  if (target != nullptr)
    RegisterTypes(GetInputManager(), *target, true);
  return true;
}

bool CLightWidget::RemoveDropTarget(IDragDropTarget* target)
{
  const auto found = std::find(m_dropTargets.begin(), m_dropTargets.end(), target);
  if (found == m_dropTargets.end())
    return false;
  m_dropTargets.erase(found);
  // The target is asked for its types again, so it must still exist here and report the types it
  // had when it was added.
  if (target != nullptr)
    RegisterTypes(GetInputManager(), *target, false);
  return true;
}

IDragDropSource* CLightWidget::GetDragSourceAt(const Core::C2DPoint& point)
{
  if (!HitTest(point))
    return nullptr;
  // Searched from the back, so of several active sources the one added last wins; GetDropTargetAt
  // follows the same order.
  for (auto source = m_dragSources.rbegin(); source != m_dragSources.rend(); ++source)
    if (*source != nullptr && (*source)->IsActiveAt(point))
      return *source;
  return nullptr;
}

IDragDropTarget* CLightWidget::GetDropTargetAt(const Core::C2DPoint& point)
{
  if (!HitTest(point))
    return nullptr;
  for (auto target = m_dropTargets.rbegin(); target != m_dropTargets.rend(); ++target)
    if (*target != nullptr && (*target)->IsActiveAt(point))
      return *target;
  return nullptr;
}

// ---- the nested parts ------------------------------------------------------

Graphics::I2DGraphics* CLightWidget::GetTreeGraphics()
{
  return m_treeGraphics.get();
}

const Graphics::I2DGraphics* CLightWidget::GetTreeGraphics() const
{
  return m_treeGraphics.get();
}

IKeyboardTarget* CLightWidget::GetKeyboardDispatcher()
{
  return m_keyboardDispatcher.get();
}

IMouseTarget* CLightWidget::GetMouseDispatcher()
{
  return m_mouseDispatcher.get();
}

} // namespace Korva::GUI
