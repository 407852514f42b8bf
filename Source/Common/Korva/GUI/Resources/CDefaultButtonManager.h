#pragma once

#include "Korva/Core/Events/ICommand.h"

#include <memory>
#include <vector>

namespace Korva::GUI {
class IButton;

// Keeps one of a window's buttons marked as its default (Return key) button
// and moves the mark to whichever tracked button's focus changes. Every
// window root owns one; dialogs register their buttons and remove them all
// (RemoveAllButtons) before the buttons are destroyed. A tracked button must
// stay alive while it is tracked. GUI thread only.
class CDefaultButtonManager
{
public:
  CDefaultButtonManager() = default;
  CDefaultButtonManager(const CDefaultButtonManager&) = delete;
  CDefaultButtonManager& operator=(const CDefaultButtonManager&) = delete;
  virtual ~CDefaultButtonManager();

  // Tracks the button (again, when it is tracked already).
  void AddButton(IButton* button);
  // Tracks an untracked button, clears the old default's mark and marks the
  // button; null only forgets the remembered default.
  void SetDefaultButton(IButton* button);
  IButton* GetDefaultButton() const { return m_defaultButton; }
  // Stops following every tracked button and forgets the default, which
  // may go with them: a later SetDefaultButton never touches it.
  void RemoveAllButtons();

private:
  class CButtonFocusCommand : public virtual Core::ICommand
  {
  public:
    CButtonFocusCommand(CDefaultButtonManager& manager, IButton& button) : m_manager(manager), m_button(button) {}
    void Execute() override;

  private:
    CDefaultButtonManager& m_manager;
    IButton& m_button;
  };
  struct STracked
  {
    IButton* button;
    std::unique_ptr<CButtonFocusCommand> command;
  };
  bool IsTracked(const IButton* button) const;

  IButton* m_defaultButton = nullptr;
  std::vector<STracked> m_tracked;
};

} // namespace Korva::GUI
