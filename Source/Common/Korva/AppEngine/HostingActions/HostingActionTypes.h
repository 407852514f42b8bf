#pragma once

#include "Korva/AppEngine/ActionTypes.h"

namespace Korva::Core {
class ICapture;
} // namespace Korva::Core

namespace Korva::AppEngine::HostingActions {
// The hosting actions by the names skins declare them under
// ("load_plugin_action", "PluginHost::TogglePluginParamLearn", ...), one new
// factory each, for the editor to register with a skin's model. skinCapture
// is the skin UI's capture, which makes one undo step of a cell's changes.
CNamedActionFactories MakeHostingActionFactories(Core::ICapture* skinCapture);
} // namespace Korva::AppEngine::HostingActions
