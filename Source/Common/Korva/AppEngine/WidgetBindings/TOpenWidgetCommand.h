#pragma once

#include "Korva/AppEngine/WidgetBindings/TOpenWindowCommand.h"

namespace Korva::AppEngine {
// Creates a system widget's native view inside its parent once the parent
// is open, then places it just above the previous native sibling of the
// document, or at the back when it is the first, so that native views keep
// the document's order. The stacking runs whether or not the creation
// succeeded (a view made and refused still sits in its place). Target,
// parent and sibling are not owned and must outlive the open list that
// holds the command. Answers whether the view was made. GUI thread only.
template <class P>
class TOpenWidgetCommand : public Core::TIReturnCommand<bool>
{
public:
  TOpenWidgetCommand(GUI::ICreatableWidget& target, P& parent, GUI::IWidget* sibling)
      : m_target(target), m_parent(parent), m_sibling(sibling)
  {
  }

  bool Execute() override
  {
    const bool created = CreateChildIn(m_target, m_parent);
    if (m_sibling != nullptr)
      m_target.MoveAbove(*m_sibling);
    else
      m_target.SendToBack();
    return created;
  }

private:
  GUI::ICreatableWidget& m_target;
  P& m_parent;
  GUI::IWidget* m_sibling;
};
} // namespace Korva::AppEngine
