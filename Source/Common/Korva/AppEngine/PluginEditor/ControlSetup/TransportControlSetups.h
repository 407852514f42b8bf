#pragma once

#include "Korva/Core/Events/ICommand.h"

#include <functional>
#include <memory>
#include <vector>

namespace Korva::Core {
class ICapture;
} // namespace Korva::Core

namespace Korva::Audio::Plugin {
class IConstMIDICCMessage;
class IMIDISetupHost;
class ITransportControlSettings;

// One setup action a skin may ask for: its identifier, the command behind
// it and the action's caption.
struct STransportControlSetup
{
  const char* id;
  std::unique_ptr<Core::ICommand> command;
  const char* caption;
};

// The setups of a host's own transport controls (the standalone program's):
//
//   "Show_TapTempo_ControlSetup"                 the "Tap Tempo" trigger dialog
//   "Show_dsp.transport.Rewind_ControlSetup"     the "Rewind" trigger dialog
//   "Show_dsp.transport.playing_ControlSetup"    the setup menu of the play
//   "Show_dsp.transport.recording_ControlSetup"  and record controllers
//
// each made only when wanted(id) and the host has that control. The two
// controllers' menus have no automation entry and leave the plug-in's
// global-settings choice alone: the settings belong to the host, not to a
// preset. Everything given must outlive the commands. GUI thread only.
std::vector<STransportControlSetup> MakeTransportControlSetups(ITransportControlSettings& settings,
                                                               IMIDISetupHost& host, IConstMIDICCMessage& message,
                                                               Core::ICapture& capture,
                                                               const std::function<bool(const char*)>& wanted);

} // namespace Korva::Audio::Plugin
