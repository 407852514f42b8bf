/*
 * Builds the list of transport setup actions that a host offers to a skin. Two local helpers each
 * test one control and append a setup with its command: trigger dialogs for tap tempo and rewind,
 * setup menus for play and record. The menus also need a description of the switch they drive,
 * which comes from one static pair of infos shared between calls.
 */
#include "Korva/AppEngine/PluginEditor/ControlSetup/TransportControlSetups.h"

#include "Korva/AppEngine/PluginEditor/ControlSetup/MIDISetupMenuCommands.h"
#include "Korva/AppEngine/PluginEditor/Settings/SettingsParamViews.h"
#include "Korva/Audio/Plugin/Processing/ITransportControlSettings.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"

namespace Korva::Audio::Plugin {
namespace {
using DataModel::Objects::CParamInfo;

// What the play and record controllers drive: a switch, "Off" or "On".
// Read-only once made, shared by every editor of the process.
struct SSwitchInfos
{
  CParamInfo play;
  CParamInfo recording;

  SSwitchInfos()
  {
    Describe(play, "Play");
    Describe(recording, "Recording");
  }
  static void Describe(CParamInfo& info, const char* name)
  {
    DescribeSettingsParam(info, DataModel::Objects::kBoolean, 0, 1, 0, "Off;On");
    info.SetName(name);
  }
};

const SSwitchInfos& SwitchInfos()
{
  // Made on the first call and kept until the process ends, because the play and record setups
  // take their caption pointer from these infos and live on after the call that made them.
  static const SSwitchInfos infos;
  return infos;
}
} // namespace

std::vector<STransportControlSetup> MakeTransportControlSetups(ITransportControlSettings& settings,
                                                               IMIDISetupHost& host, IConstMIDICCMessage& message,
                                                               Core::ICapture& capture,
                                                               const std::function<bool(const char*)>& wanted)
{
  // A skipped control leaves no gap, so a setup is told by its id and not by its position: without
  // a tap tempo trigger, index 0 can be Rewind.
  std::vector<STransportControlSetup> setups;
  const auto addTrigger = [&](const char* id, IMIDIActionTriggerSetting* setting, const char* title) {
    // The null test comes first, so wanted is not asked about a control the host lacks.
    if (setting != nullptr && wanted(id))
      setups.push_back(
          {id, std::make_unique<CMIDITriggerSetupDialogCommand>(host, *setting, message, title, capture, nullptr),
           title});
  };
  const auto addControl = [&](const char* id, IMIDICCSetting* setting, const CParamInfo& info) {
    if (setting == nullptr || !wanted(id))
      return;
    CMIDIAutomSetupMenuCommand::SOptions options;
    options.automationItem = false;
    setups.push_back({id, std::make_unique<CMIDIAutomSetupMenuCommand>(host, *setting, message, info, capture, options),
                      info.GetName()});
  };
  addTrigger("Show_TapTempo_ControlSetup", settings.GetTapTempoTrigger(), "Tap Tempo");
  addTrigger("Show_dsp.transport.Rewind_ControlSetup", settings.GetRewindTrigger(), "Rewind");
  addControl("Show_dsp.transport.playing_ControlSetup", settings.GetPlayControl(), SwitchInfos().play);
  addControl("Show_dsp.transport.recording_ControlSetup", settings.GetRecordControl(), SwitchInfos().recording);
  return setups;
}

} // namespace Korva::Audio::Plugin
