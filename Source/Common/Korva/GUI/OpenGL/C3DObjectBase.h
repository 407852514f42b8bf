#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/GUI/OpenGL/I3DObject.h"

#include <memory>
#include <vector>

namespace Korva::GUI::OpenGL {

// A 3-D scene object with its visibility, opacity (0..1), position and the
// children it owns. Drawing places the object at its position, draws its own
// content (DrawContent) and then its visible children in order. Any change of
// a child fires the parent's changed event while the parent is visible.
//
// Ownership: a scene is one tree owned from its root (the viewer owns the
// root), so destroying a parent destroys its children, after it has let go
// of their events. GUI thread only, the OpenGL context current while drawing.
class C3DObjectBase : public I3DObject
{
public:
  C3DObjectBase() = default;
  C3DObjectBase(const C3DObjectBase&) = delete;
  C3DObjectBase& operator=(const C3DObjectBase&) = delete;
  ~C3DObjectBase() override;

  void SetVisible(bool visible);
  bool IsVisible() const override { return m_visible; }
  // Clamped to 0..1; NaN leaves it as it is.
  void SetOpacity(float opacity);
  float GetOpacity() const { return m_opacity; }
  void SetPosition(float x, float y, float z);
  // Pushes the modelview matrix, translates to the position, draws the
  // content and the visible children, pops the matrix.
  void Draw() final;
  Core::IEventProvider& GetChangedEvent() override { return m_changed; }

  // Takes child into the list just before before (at the end when before is
  // null or not a child) and fires the changed event. Returns the child.
  I3DObject* AddChild(std::unique_ptr<I3DObject> child, const I3DObject* before = nullptr);
  // Hands a child back to the caller, its events let go; null when it is
  // not a child.
  std::unique_ptr<I3DObject> RemoveChild(const I3DObject* child);
  int GetChildrenCount() const { return static_cast<int>(m_children.size()); }
  I3DObject* GetChild(int index) const { return m_children[static_cast<size_t>(index)].get(); }

protected:
  virtual void DrawContent() = 0;
  // Fires the changed event when visible.
  void NotifyChanged();
  // A command that fires the changed event when visible: the relay of the
  // model objects' changes.
  Core::ICommand& ChangeRelay() { return m_relay; }

private:
  float m_opacity = 1.0f;
  bool m_visible = true;
  float m_position[3] = {0, 0, 0};
  Core::CEventProvider m_changed;
  Core::TCommand<C3DObjectBase> m_relay{this, &C3DObjectBase::NotifyChanged};
  std::vector<std::unique_ptr<I3DObject>> m_children;
};

// A group: draws nothing of its own, only its children. The root of a scene.
class C3DCompositeObject : public C3DObjectBase
{
protected:
  void DrawContent() override {}
};

} // namespace Korva::GUI::OpenGL
