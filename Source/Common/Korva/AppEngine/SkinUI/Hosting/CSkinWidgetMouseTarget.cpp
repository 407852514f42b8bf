/*
 * Turns a right click, or a left click with Control held, into one command run, with the command
 * looked up at the moment of the click, so a changed slot counts from the next click on.
 */
#include "Korva/AppEngine/SkinUI/Hosting/CSkinWidgetMouseTarget.h"

#include "Korva/GUI/InputEvents.h"

namespace Korva::AppEngine {

CSkinWidgetMouseTarget::~CSkinWidgetMouseTarget()
{
  // The second slot goes first; each deletes only what it owns.
  m_defaultRightClick.Set(nullptr, Core::TOwnership<Core::ICommand>::Owned);
  m_rightClick.Set(nullptr, Core::TOwnership<Core::ICommand>::Owned);
}

Core::ICommand* CSkinWidgetMouseTarget::GetEffectiveRightClickCommand() const
{
  return m_rightClick.Get() != nullptr ? m_rightClick.Get() : m_defaultRightClick.Get();
}

void CSkinWidgetMouseTarget::RunRightClick()
{
  if (Core::ICommand* command = GetEffectiveRightClickCommand())
    command->Execute();
}

void CSkinWidgetMouseTarget::OnLeftClick(const GUI::IMouseEvent& event)
{
  if (event.IsModifierDown(GUI::Keys::kModifierCtrl))
  {
    // The virtual handler is called, so a subclass's right click is honoured too; the base class
    // never gets this click as a left one.
    OnRightClick(event);
    return;
  }
  CMouseTarget::OnLeftClick(event);
}

void CSkinWidgetMouseTarget::OnRightClick(const GUI::IMouseEvent& event)
{
  (void)event;
  RunRightClick();
}
} // namespace Korva::AppEngine
