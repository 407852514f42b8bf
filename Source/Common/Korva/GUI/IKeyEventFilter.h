#pragma once

#include "Korva/GUI/InputEvents.h"

namespace Korva::GUI {

// Selects the keys a subscriber of a key filter chain wants.
class IKeyEventFilter
{
public:
  virtual bool Accepts(const IKeyEvent& event) = 0;
  virtual ~IKeyEventFilter() = default;
};

} // namespace Korva::GUI
