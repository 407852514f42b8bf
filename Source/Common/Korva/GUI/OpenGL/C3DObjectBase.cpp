/*
 * Changes climb the tree through m_relay, which each parent adds to its children's changed events,
 * so a change deep down passes from parent to parent until it meets a hidden one.
 */
#include "Korva/GUI/OpenGL/C3DObjectBase.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace Korva::GUI::OpenGL {

C3DObjectBase::~C3DObjectBase()
{
  for (const std::unique_ptr<I3DObject>& child : m_children)
    child->GetChangedEvent().RemoveListener(&m_relay);
}

void C3DObjectBase::NotifyChanged()
{
  if (m_visible)
    m_changed.Notify();
}

void C3DObjectBase::SetVisible(bool visible)
{
  if (visible == m_visible)
    return;
  m_visible = visible;
  // Fired directly, since NotifyChanged would swallow the event of an object that has just been
  // hidden and the view would go on showing it.
  m_changed.Notify();
}

void C3DObjectBase::SetOpacity(float opacity)
{
  // std::clamp lets NaN through, and as NaN never equals itself, each repeat would fire the event
  // again.
  if (std::isnan(opacity))
    return;
  opacity = std::clamp(opacity, 0.0f, 1.0f);
  if (opacity == m_opacity)
    return;
  m_opacity = opacity;
  NotifyChanged();
}

void C3DObjectBase::SetPosition(float x, float y, float z)
{
  m_position[0] = x;
  m_position[1] = y;
  m_position[2] = z;
  m_changed.Notify();
}

void C3DObjectBase::Draw()
{
  glPushMatrix();
  // Children are drawn before the pop, so positions add up: a child at x 1 in a parent at x 2
  // lands at 3.
  glTranslatef(m_position[0], m_position[1], m_position[2]);
  DrawContent();
  for (const std::unique_ptr<I3DObject>& child : m_children)
    if (child->IsVisible())
      child->Draw();
  glPopMatrix();
}

I3DObject* C3DObjectBase::AddChild(std::unique_ptr<I3DObject> child, const I3DObject* before)
{
  if (!child)
    return nullptr;
  auto at = std::find_if(m_children.begin(), m_children.end(),
                         [before](const std::unique_ptr<I3DObject>& c) { return before != nullptr && c.get() == before; });
  I3DObject* added = m_children.insert(at, std::move(child))->get();
  added->GetChangedEvent().AddListener(&m_relay);
  m_changed.Notify();
  return added;
}

std::unique_ptr<I3DObject> C3DObjectBase::RemoveChild(const I3DObject* child)
{
  auto at = std::find_if(m_children.begin(), m_children.end(),
                         [child](const std::unique_ptr<I3DObject>& c) { return c.get() == child; });
  if (at == m_children.end())
    return nullptr;
  // Moved out first, as erasing the entry would otherwise delete the child.
  std::unique_ptr<I3DObject> removed = std::move(*at);
  m_children.erase(at);
  removed->GetChangedEvent().RemoveListener(&m_relay);
  m_changed.Notify();
  return removed;
}

} // namespace Korva::GUI::OpenGL
