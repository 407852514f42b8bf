#pragma once

#include "Korva/GUI/Native/CWidgetBase.h"

namespace Korva::GUI {

// Something that adapts a native object somebody else made and lets go of
// it on Detach.
class IObjectAdapter
{
public:
  virtual void Detach() = 0;
  virtual ~IObjectAdapter() = default;
};

// Presents a view that somebody else made (a window's content view, the
// window a plug-in host gives the editor) as a widget, by becoming the
// view's client. AdapterForView gives the widget a view already has, or a
// new adapter; the adapter deletes itself when its view is destroyed, and
// the adapters still alive at exit are detached and deleted. The view to
// adapter map and the list of live adapters each have their lock, since
// lookups may come from module exit. GUI thread otherwise.
class CWidgetAdapter final : public CWidgetBase, public virtual IObjectAdapter
{
public:
  // The widget of the view: its own, or a new adapter; null for null. The
  // caller does not own it.
  static IWidget* AdapterForView(Platform::NativeGUI::INativeView* view);
  // The adapter of a window handle a host gave (an X window id): the view
  // is adopted first; null when the platform does not know the handle.
  static IWidget* AdapterForForeignHandle(uintptr_t handle);
  static CWidgetAdapter* FindAdapterForView(const Platform::NativeGUI::INativeView* view);
  // Detaches and deletes every live adapter (module exit).
  static void DetachAll();
  static int GetLiveCount();

  // Gives the view back (it no longer reaches the toolkit) and forgets it.
  void Detach() override;
  void OnNativeViewDestroyed(Platform::NativeGUI::INativeView& view) override;

private:
  explicit CWidgetAdapter(Platform::NativeGUI::INativeView& view);
  ~CWidgetAdapter() override;
  // A foreign view it adopted is destroyed (let go) with the adapter.
  bool m_ownsForeignView = false;
};

} // namespace Korva::GUI
