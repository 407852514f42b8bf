#pragma once

#include "Korva/AppEngine/ActionTypes.h"

namespace Korva::AppEngine::HostingActions {
// The hosting actions by the names skins declare them under
// ("PluginHost::TogglePluginParamLearn", "PluginHost::TogglePluginParamsAssign"),
// one new factory each, for the editor to register with a skin's model.
CNamedActionFactories MakeHostingActionFactories();
} // namespace Korva::AppEngine::HostingActions
