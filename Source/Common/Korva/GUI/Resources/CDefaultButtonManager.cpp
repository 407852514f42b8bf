/*
 * Tracks buttons by hanging a command on each one's focus event; when it fires, the command calls
 * SetDefaultButton, which moves the mark.
 */
#include "Korva/GUI/Resources/CDefaultButtonManager.h"

#include "Korva/GUI/Interfaces/IButton.h"

#include <algorithm>
#include "Platform/NativeGUI/GUIThread.h"

namespace Korva::GUI {

void CDefaultButtonManager::CButtonFocusCommand::Execute()
{
  m_manager.SetDefaultButton(&m_button);
}

CDefaultButtonManager::~CDefaultButtonManager()
{
  RemoveAllButtons();
}

void CDefaultButtonManager::AddButton(IButton* button)
{
  if (button == nullptr)
    return;
  auto command = std::make_unique<CButtonFocusCommand>(*this, *button);
  // The listener is a raw pointer, so the command lives on the heap, where its address survives
  // growth of m_tracked.
  button->GetFocusChangedEvent().AddListener(command.get());
  m_tracked.push_back({button, std::move(command)});
}

bool CDefaultButtonManager::IsTracked(const IButton* button) const
{
  return std::any_of(m_tracked.begin(), m_tracked.end(),
                     [button](const STracked& tracked) { return tracked.button == button; });
}

void CDefaultButtonManager::SetDefaultButton(IButton* button)
{
  KORVA_ASSERT_GUI_THREAD("CDefaultButtonManager::SetDefaultButton");
  if (button != nullptr)
  {
    if (!IsTracked(button))
      AddButton(button);
    // The old mark goes first, so choosing the current default again leaves it marked.
    if (m_defaultButton != nullptr)
      m_defaultButton->SetDefault(false);
    button->SetDefault(true);
  }
  m_defaultButton = button;
}

void CDefaultButtonManager::RemoveAllButtons()
{
  // The local list keeps the commands alive until each has been removed from its button's event.
  std::vector<STracked> tracked = std::move(m_tracked);
  m_tracked.clear();
  for (STracked& entry : tracked)
    entry.button->GetFocusChangedEvent().RemoveListener(entry.command.get());
  m_defaultButton = nullptr;
}

} // namespace Korva::GUI
