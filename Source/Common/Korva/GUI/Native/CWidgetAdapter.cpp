/*
 * Lets views made elsewhere act as widgets and keeps a process-wide registry of the adapters doing
 * so. Construction makes the adapter the view's client and enters it both in the view map and in
 * the live list. Detach and the view's own destruction take the view out of the map, but the
 * adapter stays in the live list until its destructor runs. The registry lock is held just for
 * work on the two containers, not while a view is called or an adapter deleted.
 */
#include "Korva/GUI/Native/CWidgetAdapter.h"

#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/GUI/System/NativeUtilities.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Platform/NativeGUI/INativeGUI.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace Korva::GUI {
using Platform::NativeGUI::INativeView;

namespace {
struct SRegistry
{
  System::CCriticalSection lock;
  std::unordered_map<const INativeView*, CWidgetAdapter*> byView KORVA_GUARDED_BY(lock);
  std::vector<CWidgetAdapter*> live KORVA_GUARDED_BY(lock);
};

SRegistry& Registry()
{
  // Never destroyed: adapters may go after the statics.
  static SRegistry* registry = new SRegistry();
  return *registry;
}
} // namespace

IWidget* CWidgetAdapter::AdapterForView(INativeView* view)
{
  if (view == nullptr)
    return nullptr;
  // An existing widget is looked for first, because constructing an adapter replaces the view's
  // client.
  if (IWidget* widget = NativeUtilities::GetWidgetOfView(view); widget != nullptr)
    return widget;
  return new CWidgetAdapter(*view);
}

IWidget* CWidgetAdapter::AdapterForForeignHandle(uintptr_t handle)
{
  INativeView* view = Platform::NativeGUI::GetNativeGUI().AdoptForeignView(handle);
  if (view == nullptr)
    return nullptr;
  auto* adapter = new CWidgetAdapter(*view);
  adapter->m_ownsForeignView = true;
  return adapter;
}

CWidgetAdapter* CWidgetAdapter::FindAdapterForView(const INativeView* view)
{
  SRegistry& registry = Registry();
  Core::CScopedLock lock(registry.lock);
  const auto found = registry.byView.find(view);
  return found != registry.byView.end() ? found->second : nullptr;
}

CWidgetAdapter::CWidgetAdapter(INativeView& view)
{
  SetTabStop(false);
  AttachView(view);
  SRegistry& registry = Registry();
  Core::CScopedLock lock(registry.lock);
  registry.byView[&view] = this;
  registry.live.push_back(this);
}

CWidgetAdapter::~CWidgetAdapter()
{
  // Must come before the lock below, since Detach takes the same lock. It also clears the view, so
  // the base destructor finds none to destroy.
  Detach();
  SRegistry& registry = Registry();
  Core::CScopedLock lock(registry.lock);
  registry.live.erase(std::remove(registry.live.begin(), registry.live.end(), this), registry.live.end());
}

void CWidgetAdapter::Detach()
{
  INativeView* view = GetNativeView();
  if (view == nullptr)
    return;
  {
    SRegistry& registry = Registry();
    Core::CScopedLock lock(registry.lock);
    registry.byView.erase(view);
  }
  OnNativeViewDetached();
  view->SetClient(nullptr);
  SetNativeView(nullptr);
  // A host's view: our hold on it goes, the view stays the host's.
  if (m_ownsForeignView)
    view->Destroy();
}

// The view went: the adapter goes with it.
void CWidgetAdapter::OnNativeViewDestroyed(INativeView& view)
{
  {
    SRegistry& registry = Registry();
    Core::CScopedLock lock(registry.lock);
    registry.byView.erase(&view);
  }
  CWidgetBase::OnNativeViewDestroyed(view);
  m_ownsForeignView = false;
  // The base has already cleared the view, so the destructor's Detach returns at once. No member
  // may be touched after this.
  delete this;
}

void CWidgetAdapter::DetachAll()
{
  std::vector<CWidgetAdapter*> live;
  {
    SRegistry& registry = Registry();
    Core::CScopedLock lock(registry.lock);
    // Deleting an adapter erases it from the live list under this lock, so the loop walks a copy
    // with the lock released.
    live = registry.live;
  }
  for (CWidgetAdapter* adapter : live)
    delete adapter;
}

int CWidgetAdapter::GetLiveCount()
{
  SRegistry& registry = Registry();
  Core::CScopedLock lock(registry.lock);
  return static_cast<int>(registry.live.size());
}

} // namespace Korva::GUI
