#pragma once

#include "Korva/AppEngine/ActionTypes.h"

namespace Korva::Core {
class ICapture;
class ICommand;
} // namespace Korva::Core

namespace Korva::AppEngine::HostingActions {
class IPluginEditorWindowFactory;

// The hosting actions by the names skins declare them under
// ("load_plugin_action", "PluginHost::TogglePluginParamLearn", ...), one new
// factory each, for the editor to register with a skin's model. skinCapture
// is the skin UI's capture, which makes one undo step of a cell's changes;
// windows (not owned, may be null: no editor windows) makes the cells'
// editor windows; changeCommand (may be null) is the editor's, run when a
// hosted parameter changed.
CNamedActionFactories MakeHostingActionFactories(Core::ICapture* skinCapture,
                                                 IPluginEditorWindowFactory* windows = nullptr,
                                                 Core::ICommand* changeCommand = nullptr);
} // namespace Korva::AppEngine::HostingActions
