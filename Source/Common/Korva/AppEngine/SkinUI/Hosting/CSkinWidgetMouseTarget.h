#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/GUI/CMouseTarget.h"

namespace Korva::AppEngine {

// The mouse target of a skin's root: a right click, or a left click with
// Control held, runs the right-click command, or the host's default one
// when none is set, or nothing. Each slot deletes its command only while
// it is marked owned (both start empty and owned). GUI thread only.
class CSkinWidgetMouseTarget : public GUI::CMouseTarget
{
public:
  CSkinWidgetMouseTarget() = default;
  // The default slot first, then the command slot.
  ~CSkinWidgetMouseTarget() override;

  void OnLeftClick(const GUI::IMouseEvent& event) override;
  void OnRightClick(const GUI::IMouseEvent& event) override;

  Core::TOwnership<Core::ICommand>& GetRightClickSlot() { return m_rightClick; }
  Core::TOwnership<Core::ICommand>& GetDefaultRightClickSlot() { return m_defaultRightClick; }
  // The command set, else the default one, else null.
  Core::ICommand* GetEffectiveRightClickCommand() const;

private:
  void RunRightClick();

  Core::TOwnership<Core::ICommand> m_rightClick;
  Core::TOwnership<Core::ICommand> m_defaultRightClick;
};
} // namespace Korva::AppEngine
