#pragma once

#include "Korva/GUI/Interfaces/IWidget.h"

namespace Korva::GUI {

// A push button as the dialogs and the default-button manager see it.
class IButton : public virtual IWidget
{
public:
  ~IButton() override = default;
  // Marks or unmarks the button as its window's default (Return key) button.
  virtual void SetDefault(bool isDefault) = 0;
  // Clicks the button the way the user does.
  virtual void Click() = 0;
};

} // namespace Korva::GUI
