#pragma once

#include "Korva/Core/Events/ICommand.h"

namespace Korva::AppEngine {

// The readiness checks a window runs before it is shown (native views to
// create, sub-skins to load), with the lists of nested skins as entries of
// their own. Execute answers whether every entry is ready. GUI thread only.
class ISkinWidgetOpenList : public Core::TIReturnCommand<bool>
{
public:
  // Takes the check.
  virtual void AddCheck(Core::TIReturnCommand<bool>* check) = 0;
  // Not owned; evaluated at once when this list is enabled.
  virtual void AddChild(ISkinWidgetOpenList* child) = 0;
  virtual void RemoveChild(ISkinWidgetOpenList* child) = 0;
  // Every entry pending again, the children's too.
  virtual void Reset() = 0;
  virtual bool IsEnabled() const = 0;
  // Passed on to the children.
  virtual void SetEnabled(bool enabled) = 0;
};
} // namespace Korva::AppEngine
