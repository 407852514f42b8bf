#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"
#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/GUI/Interfaces/IWindow.h"
#include "Korva/GUI/Native/CWidget.h"

namespace Korva::AppEngine {
// The creation operation of IChildCreate for a parent of kind P, so that
// the open commands are written once for the three kinds of parent:
// - a window: the child is made in the window (its content);
// - a system widget: the child is made inside it;
// - a light widget: light widgets have no view of their own, so the child
//   is made inside the system widget that hosts the light widget; a light
//   widget not attached to a host yet cannot take it (false).
// GUI thread only.
inline bool CreateChildIn(GUI::IChildCreate& child, GUI::IWindow& parent)
{
  return child.Create(parent);
}

inline bool CreateChildIn(GUI::IChildCreate& child, GUI::IWidget& parent)
{
  return child.CreateIn(parent);
}

inline bool CreateChildIn(GUI::IChildCreate& child, GUI::ILightWidget& parent)
{
  GUI::IWidget* host = parent.GetParentWidget();
  return host != nullptr && child.CreateIn(*host);
}

// Creates a system object (a window, a tooltip...) inside its parent once
// the parent is open: queued on the skin's widget open list while the skin
// is read, run when the list runs. Neither the target nor the parent is
// owned; both must outlive the list. Answers whether the object was made.
template <class P>
class TOpenWindowCommand : public Core::TIReturnCommand<bool>
{
public:
  TOpenWindowCommand(GUI::IChildCreate& target, P& parent) : m_target(target), m_parent(parent) {}

  bool Execute() override { return CreateChildIn(m_target, m_parent); }

private:
  GUI::IChildCreate& m_target;
  P& m_parent;
};
} // namespace Korva::AppEngine
