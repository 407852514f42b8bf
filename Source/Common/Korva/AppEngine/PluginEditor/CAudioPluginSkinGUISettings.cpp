// The editor's openings of the settings dialog: the global settings and the
// current preset's settings. The dialog edits copies; what "Ok" confirmed
// is written back, anything else is dropped.
#include "Korva/AppEngine/PluginEditor/CAudioPluginSkinGUI.h"

#include "Korva/AppEngine/PluginEditor/CEditorGUIState.h"
#include "Korva/AppEngine/PluginEditor/Settings/CPluginSettingsDialog.h"
#include "Korva/AppEngine/PluginEditor/Settings/CSettingsParamsView.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/Plugin/Atomics/CConstMIDICCMessageTimerProxy.h"
#include "Korva/Audio/Plugin/MIDI/CMIDICCMessage.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIController.h"
#include "Korva/Audio/Plugin/Settings/IAudioPluginDefaultSettings.h"
#include "Korva/Audio/Plugin/MIDI/IMIDIController.h"
#include "Korva/Core/Values/TValue.h"
#include "Korva/DataModel/Capture/CCaptureText.h"
#include "Korva/Serialization/History/IHistoryManager.h"
#include "Korva/System/Files/FileSystem.h"
#include "Korva/System/Files/PathUtilities.h"

#include <memory>
#include <string>

namespace Korva::Audio::Plugin {
namespace {
// The last MIDI message the pages learn from: the controller's, copied to
// the GUI thread on the skin widget's timers, or a message that never comes.
class CLearnSource
{
public:
  // A null controller leaves m_proxy empty, and Get then falls back to m_none, so the dialog can
  // be opened without MIDI.
  CLearnSource(IMIDIController* controller, System::ITimerProvider& timers)
  {
    if (controller != nullptr)
      m_proxy = std::make_unique<CConstMIDICCMessageTimerProxy>(controller->GetLastMessage(), timers);
  }
  // The reference points into this object, which must therefore outlive the dialog that is given
  // it. Both callers declare it before the dialog for that reason.
  IConstMIDICCMessage& Get() { return m_proxy != nullptr ? static_cast<IConstMIDICCMessage&>(*m_proxy) : m_none; }

private:
  CMIDICCMessage m_none;
  std::unique_ptr<CConstMIDICCMessageTimerProxy> m_proxy;
};

// With a product named "Product" and the title "Global Settings" the result is "Product Global
// Settings". A missing product, or a null or empty name, gives the bare title without a leading
// space.
std::string DialogTitle(const DSP::IConstFilterProductInfo* product, const char* title)
{
  if (product == nullptr || product->GetName() == nullptr || product->GetName()[0] == '\0')
    return title;
  return std::string(product->GetName()) + " " + title;
}

// Returns a string by value. Callers that take its c_str() may use it only within the same
// expression, as the temporary ends there.
std::string GlobalSkinFile(const IAudioPluginDefaultSettings& globals)
{
  return CEditorGUIState::GetEffectiveGlobalSkin(globals).GetString();
}

// A copy the dialog may edit: as many settings as the source, same values.
template <class Collection>
void CloneMIDICCSettings(Collection& copy, const Containers::IConstVector<IMIDICCSetting>& source)
{
  // Sized first, so that each source setting has a place to be copied to.
  copy.SetSize(source.GetCount());
  CopyMIDICCSettings(source, copy);
}

template <typename T>
void Assign(Core::TValue<T>& value, T initial)
{
  value.SetValue(initial);
}
} // namespace

void CAudioPluginSkinGUI::OpenGlobalSettings() KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  // Fills local copies from the global settings, lets the dialog edit them and stores them only
  // after a confirmed close. The controller's settings aren't written here, so the current preset
  // keeps its own controls.
  IAudioPluginDefaultSettings* globals = Globals();
  if (globals == nullptr || m_connections == nullptr)
    return;
  CSettingsParamsView inputParams(m_connections->GetInputParams());
  CSettingsParamsView outputParams(m_connections->GetOutputParams());
  CInputMIDICCSettings inputs;
  // One setting for each parameter the plug-in has, made before the stored values are read into
  // them.
  inputs.SetSize(inputParams.GetCount());
  globals->GetInputCCSettings(inputs);
  COutputMIDICCSettings outputs;
  outputs.SetSize(outputParams.GetCount());
  globals->GetOutputCCSettings(outputs);
  Core::TValue<bool> sendMIDI;
  Assign(sendMIDI, globals->GetMidiOutForInputParamsEnabled());
  Core::TValue<double> refreshRate;
  Assign(refreshRate, globals->GetOutputRefreshRate());
  DataModel::CCaptureText skin(GlobalSkinFile(*globals).c_str());
  CLearnSource learnSource(m_connections->GetMIDIController(), m_host->GetTimers());

  // Declared outside the block so that it survives the dialog. The dialog is destroyed at the end
  // of the block, before the edited copies are read.
  bool confirmed = false;
  {
    // The three null pointers before the last argument stand where ShowPresetSettings passes its
    // "use global" switches, which have no meaning for the global settings themselves. The refresh
    // rate is passed only here.
    CPluginSettingsDialog dialog(learnSource.Get(), skin, inputParams, inputs, outputParams, outputs, &refreshRate,
                                 nullptr, nullptr, nullptr, &sendMIDI);
    dialog.SetSkinSelectionEnabled(m_options.skinChoiceEnabled);
    (void)dialog.DeSerializeFrom(m_globalSettingsView);
    confirmed = m_host->RunSettingsDialog(dialog, DialogTitle(m_presets.GetObjects().product, "Global Settings").c_str());
    // The view is stored after a cancel too, as this runs before `confirmed` is tested. Clearing
    // first keeps entries of the previous run from mixing with the new ones.
    m_globalSettingsView.Clear();
    (void)dialog.SerializeTo(m_globalSettingsView);
  }
  if (!confirmed)
    return;
  globals->SetInputCCSettings(inputs);
  globals->SetOutputCCSettings(outputs);
  globals->SetSkinFile(skin.GetValue());
  globals->SetOutputRefreshRate(refreshRate.GetValue());
  globals->SetMidiOutForInputParamsEnabled(sendMIDI.GetValue());
  // A failed save is reported, but the new values stay in the settings object and the skin change
  // below still goes ahead.
  if (!globals->Save())
    m_host->ShowError("Could not save the global settings.", "Error");
  Core::CCharString chosen(skin.GetValue());
  // Normalized before the comparison, so that another spelling of the same path doesn't cause a
  // reload.
  System::NormalizePath(chosen);
  // The open editor follows the new choice only if its preset uses the global skin, the file
  // really differs and there is a native view to load it into. A preset with its own skin is left
  // alone.
  if (m_values.useGlobalSkin && chosen != m_values.skinFile && m_host->HasNativeView())
  {
    // The value travels as an untyped pointer, so the cast must name the exact type of `chosen`;
    // the compiler can't check it.
    SetValue([](CEditorGUIState& values, const void* a) { values.skinFile = *static_cast<const Core::CCharString*>(a); },
             &chosen);
    LoadSkin(false);
    SetModified(true);
    RequestHistoryStep();
  }
}

void CAudioPluginSkinGUI::ShowPresetSettings(int tab) KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  // Needs a controller but can do without global settings: each use of `globals` below is tested,
  // and the dialog's own values are used when there are none.
  IMIDIController* controller = m_connections != nullptr ? m_connections->GetMIDIController() : nullptr;
  if (controller == nullptr)
    return;
  IAudioPluginDefaultSettings* globals = Globals();
  CSettingsParamsView inputParams(m_connections->GetInputParams());
  CSettingsParamsView outputParams(m_connections->GetOutputParams());
  CInputMIDICCSettings inputs;
  CloneMIDICCSettings(inputs, controller->GetInputCCSettings());
  COutputMIDICCSettings outputs;
  CloneMIDICCSettings(outputs, controller->GetOutputCCSettings());
  Core::TIValue<bool>* presetUsesGlobalInputs = m_connections->GetUseGlobalInputSettings();
  Core::TIValue<bool>* presetUsesGlobalOutputs = m_connections->GetUseGlobalOutputSettings();
  Core::TValue<bool> useGlobalInputs;
  // A switch the plug-in doesn't have counts as off.
  Assign(useGlobalInputs, presetUsesGlobalInputs != nullptr && presetUsesGlobalInputs->GetValue());
  Core::TValue<bool> useGlobalOutputs;
  Assign(useGlobalOutputs, presetUsesGlobalOutputs != nullptr && presetUsesGlobalOutputs->GetValue());
  Core::TValue<bool> sendMIDI;
  Assign(sendMIDI, controller->GetMIDIOutForInputParamsEnabled());
  Core::TValue<bool> useGlobalSkin;
  Assign(useGlobalSkin, m_values.useGlobalSkin);
  DataModel::CCaptureText skin(m_values.skinFile.GetString());
  CLearnSource learnSource(controller, m_host->GetTimers());

  bool confirmed = false;
  {
    CPluginSettingsDialog dialog(learnSource.Get(), skin, inputParams, inputs, outputParams, outputs, nullptr,
                                 &useGlobalSkin, &useGlobalInputs, &useGlobalOutputs, &sendMIDI);
    dialog.SetSkinSelectionEnabled(m_options.skinChoiceEnabled);
    (void)dialog.DeSerializeFrom(m_presetSettingsView);
    // After the stored view has been restored, so the tab asked for by the caller wins over the
    // one used last time.
    dialog.SelectInitialTab(tab);
    confirmed = m_host->RunSettingsDialog(
      dialog, DialogTitle(m_presets.GetObjects().product, "Current Preset Settings").c_str());
    m_presetSettingsView.Clear();
    (void)dialog.SerializeTo(m_presetSettingsView);
  }
  if (!confirmed)
    return;
  // With the global switch on, the controller receives the stored global values, and edits made to
  // the inputs in this dialog are dropped, the MIDI output choice included. If there are no global
  // settings, the edited copies are used despite the switch.
  if (useGlobalInputs.GetValue() && globals != nullptr)
  {
    CInputMIDICCSettings global;
    global.SetSize(inputs.GetCount());
    globals->GetInputCCSettings(global);
    CopyMIDICCSettings(global, controller->GetInputCCSettings());
    controller->SetMIDIOutForInputParamsEnabled(globals->GetMidiOutForInputParamsEnabled());
  }
  else
  {
    CopyMIDICCSettings(inputs, controller->GetInputCCSettings());
    controller->SetMIDIOutForInputParamsEnabled(sendMIDI.GetValue());
  }
  // Chosen independently of the inputs, so a preset can take its inputs from the global settings
  // and keep its own outputs.
  if (useGlobalOutputs.GetValue() && globals != nullptr)
  {
    COutputMIDICCSettings global;
    global.SetSize(outputs.GetCount());
    globals->GetOutputCCSettings(global);
    CopyMIDICCSettings(global, controller->GetOutputCCSettings());
  }
  else
    CopyMIDICCSettings(outputs, controller->GetOutputCCSettings());
  if (presetUsesGlobalInputs != nullptr)
    presetUsesGlobalInputs->SetValue(useGlobalInputs.GetValue());
  if (presetUsesGlobalOutputs != nullptr)
    presetUsesGlobalOutputs->SetValue(useGlobalOutputs.GetValue());

  // A named local because SetValue below takes its address.
  const bool global = useGlobalSkin.GetValue();
  Core::CCharString chosen(global && globals != nullptr ? GlobalSkinFile(*globals).c_str() : skin.GetValue());
  System::NormalizePath(chosen);
  SetValue([](CEditorGUIState& values, const void* a) { values.useGlobalSkin = *static_cast<const bool*>(a); },
           &global);
  // The "use global" switch is stored in either case; the skin is loaded again only if the
  // resulting file differs. Switching to a global skin that is already showing therefore causes no
  // reload.
  if (chosen != m_values.skinFile && m_host->HasNativeView())
  {
    SetValue([](CEditorGUIState& values, const void* a) { values.skinFile = *static_cast<const Core::CCharString*>(a); },
             &chosen);
    LoadSkin(false);
  }
  SetModified(true);
  RequestHistoryStep();
  // Sent after the controller, the switches and the editor's values are all written, so a listener
  // that reads them back sees the finished state. This runs for each confirmed close, even if
  // nothing was changed.
  m_stateChanged.Notify();
  m_host->RefreshSkin();
}

void CAudioPluginSkinGUI::UseGlobalControlSettings() KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  IAudioPluginDefaultSettings* globals = Globals();
  IMIDIController* controller = m_connections != nullptr ? m_connections->GetMIDIController() : nullptr;
  if (globals == nullptr || controller == nullptr)
    return;
  // Reads the stored values straight into the controller's own collections, with no dialog or copy
  // between. The switches are turned on afterwards, and those the plug-in doesn't have are
  // skipped.
  globals->GetInputCCSettings(controller->GetInputCCSettings());
  globals->GetOutputCCSettings(controller->GetOutputCCSettings());
  for (Core::TIValue<bool>* flag : {m_connections->GetUseGlobalInputSettings(), m_connections->GetUseGlobalOutputSettings()})
    if (flag != nullptr)
      flag->SetValue(true);
  RequestHistoryStep();
}

void CAudioPluginSkinGUI::SaveAsGlobalControlSettings() KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  IAudioPluginDefaultSettings* globals = Globals();
  IMIDIController* controller = m_connections != nullptr ? m_connections->GetMIDIController() : nullptr;
  if (globals == nullptr || controller == nullptr)
    return;
  Core::TIValue<bool>* inputsGlobal = m_connections->GetUseGlobalInputSettings();
  Core::TIValue<bool>* outputsGlobal = m_connections->GetUseGlobalOutputSettings();
  // A side that already uses the global settings isn't written back. With inputs global and
  // outputs not, only the outputs are stored. A missing switch counts as the preset having its own
  // values, so that side is stored.
  if (inputsGlobal == nullptr || !inputsGlobal->GetValue())
  {
    globals->SetInputCCSettings(controller->GetInputCCSettings());
    globals->SetMidiOutForInputParamsEnabled(controller->GetMIDIOutForInputParamsEnabled());
  }
  if (outputsGlobal == nullptr || !outputsGlobal->GetValue())
    globals->SetOutputCCSettings(controller->GetOutputCCSettings());
  // Saves even if both sides were skipped above.
  if (!globals->Save())
    m_host->ShowError("Could not save the global settings.", "Error");
}

} // namespace Korva::Audio::Plugin
