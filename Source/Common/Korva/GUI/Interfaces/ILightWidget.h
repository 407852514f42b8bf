#pragma once

#include "Korva/Containers/I2WaysIterator.h"
#include "Korva/Core/Values/TIValue.h"
#include "Korva/GUI/InputTargets.h"
#include "Korva/GUI/Interfaces/IWidgetBase.h"

namespace Korva::GUI {
class IInputManager;

// A windowless widget: drawn by its graphics inside the system widget that
// hosts its tree, with children in z-order (first drawn first), positions
// relative to the parent, and input delivered through its dispatchers in its
// own coordinates. GUI thread only.
class ILightWidget : public virtual IWidgetBase
{
public:
  ~ILightWidget() override = default;

  // The tree's input manager; null while the tree is not hosted.
  virtual IInputManager* GetInputManager() const = 0;
  // Makes the widget the root of a tree hosted by host.
  virtual void Attach(IWidget* host, IInputManager* inputManager) = 0;
  virtual Core::C2DPoint GetScreenPosition() const = 0;

  virtual Core::IEventProvider& GetVisibleOnScreenChangedEvent() = 0;
  virtual void NotifyVisibleOnScreenChanged() = 0;
  virtual void NotifyPositionInWindowChanged() = 0;

  virtual ILightWidget* GetParent() const = 0;
  // Inserts the widget after the sibling given (null: last).
  virtual void SetParent(ILightWidget* parent, bool owned, ILightWidget* after) = 0;
  virtual void InsertChild(ILightWidget* child, bool owned, ILightWidget* after) = 0;
  // Whether the parent owned the child; the child is never deleted here.
  virtual bool RemoveChild(ILightWidget* child) = 0;
  // Deletes the owned children.
  virtual void RemoveAllChildren() = 0;
  // A new iterator over the live child list, first to last; the caller deletes it.
  virtual Containers::I2WaysIterator<ILightWidget>* GetChildren() = 0;

  virtual Graphics::I2DGraphics* GetGraphics() = 0;
  virtual const Graphics::I2DGraphics* GetGraphics() const = 0;
  // Draws the widget with its whole subtree.
  virtual Graphics::I2DGraphics* GetTreeGraphics() = 0;
  virtual const Graphics::I2DGraphics* GetTreeGraphics() const = 0;
  // Where the host delivers input for this widget.
  virtual IKeyboardTarget* GetKeyboardDispatcher() = 0;
  virtual IMouseTarget* GetMouseDispatcher() = 0;

  virtual IDragDropSource* GetDragSourceAt(const Core::C2DPoint& point) = 0;
  virtual IDragDropTarget* GetDropTargetAt(const Core::C2DPoint& point) = 0;

  virtual const Core::TIConstValue<EWidgetState>& GetState() const = 0;

  // Draw the subtree through a cached device-resolution bitmap.
  virtual void SetBuffered(bool buffered) = 0;
  virtual bool IsBuffered() const = 0;
  // The draw operator onto the parent (Graphics::DrawOperator; 2 "over").
  virtual void SetBlendMode(int mode) = 0;
  virtual int GetBlendMode() const = 0;
};

} // namespace Korva::GUI
