#pragma once

#include "Korva/Containers/IIterator.h"
#include "Korva/GUI/Interfaces/ISystemObject.h"
#include "Korva/GUI/Interfaces/IWidgetBase.h"

namespace Korva::Platform::NativeGUI {
class INativeView;
}

namespace Korva::GUI {

// A system widget: a widget backed by one native view. GUI thread only.
class IWidget : public virtual IWidgetBase, public virtual ISystemObject
{
public:
  ~IWidget() override = default;

  // Null without view.
  virtual Platform::NativeGUI::INativeView* GetNativeView() const = 0;
  // Moves this widget's view into the parent's view, keeping its position.
  virtual void SetParentWidget(IWidget& parent) = 0;
  // A new iterator over the widgets of the subviews, back to front; the
  // caller deletes it.
  virtual Containers::IIterator<IWidget>* GetChildren(unsigned flags) = 0;
  virtual void MoveAbove(IWidget& sibling) = 0;
  virtual void SendToBack() = 0;
  virtual void MoveBelow(IWidget& sibling) = 0;
  virtual bool CanBecomeKeyView() const = 0;
  virtual void SetTabStop(bool tabStop) = 0;
  // Screen coordinates of the view's origin.
  virtual Core::C2DPoint GetScreenPosition() const = 0;
  // Fired when the view was moved into another window.
  virtual Core::IEventProvider& GetWindowChangedEvent() = 0;
  virtual void OnParentChanged() = 0;
  // 1 normal, 2 high. Kept for the skins that set it: the refresh timer of
  // this toolkit serves every view alike.
  virtual void SetRefreshPriority(int priority) = 0;
  virtual int GetRefreshPriority() const = 0;
  virtual void SetUseRefreshTimer(bool useTimer) = 0;
  // How the view buffers its drawing: 0 none, 1 a buffer of the window
  // ("card"), 2 a buffer in memory. Kept for the skins that set it: every
  // view of this toolkit draws through its window's one cairo buffer, so
  // no value flickers and none changes what is shown.
  virtual void SetOffscreenType(int type) = 0;
  virtual int GetOffscreenType() const = 0;
  virtual Graphics::I2DDrawer& GetRecursiveDrawer() = 0;
};

} // namespace Korva::GUI
