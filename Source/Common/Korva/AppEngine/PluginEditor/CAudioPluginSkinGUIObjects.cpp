// The model objects the editor adds to each skin it loads: what skins bind
// their buttons, texts and knobs to. Only what the skin asks for is made.
#include "Korva/AppEngine/PluginEditor/CAudioPluginSkinGUI.h"

#include "Korva/AppEngine/ObjectsDictionary/ISkinModelExposure.h"
#include "Korva/AppEngine/PluginEditor/CEditorActions.h"
#include "Korva/AppEngine/PluginEditor/CEditorSkinObjects.h"
#include "Korva/AppEngine/PluginEditor/ControlSetup/IMIDISetupHost.h"
#include "Korva/AppEngine/PluginEditor/ControlSetup/MIDISetupMenuCommands.h"
#include "Korva/AppEngine/PluginEditor/ControlSetup/TransportControlSetups.h"
#include "Korva/AppEngine/PluginEditor/Settings/SettingsParamViews.h"
#include "Korva/AppEngine/PluginExposure/PluginObjectsExposure.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/ModelImport.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginModel.h"
#include "Korva/Audio/Plugin/Atomics/CConstMIDICCMessageTimerProxy.h"
#include "Korva/Audio/Plugin/MIDI/IMIDIController.h"
#include "Korva/Audio/Plugin/Editor/IPluginGUIConnections.h"
#include "Korva/Audio/Plugin/Processing/ITransportControlSettings.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"
#include "Korva/Serialization/History/IHistoryManager.h"

#include <string>

namespace Korva::Audio::Plugin {
namespace EO = EditorObjects;
using DataModel::Objects::kBoolean;
using DataModel::Objects::kReal;

namespace {
// A null exposure counts as asking for everything, so a model built without a list gets each
// object its builder can make.
bool Wants(const AppEngine::ISkinModelExposure* exposure, const std::string& id)
{
  return exposure == nullptr || exposure->IsExposed(id.c_str());
}

using CNamed = std::vector<std::pair<std::string, DataModel::Objects::IConstAction*>>;

// An id that has no action in the editor, or that the skin doesn't ask for, is skipped without an
// error. The list borrows the action pointers, so `actions` has to outlive whatever reads it.
void AddNamed(CNamed& named, const CEditorActions& actions, const AppEngine::ISkinModelExposure* exposure,
              std::initializer_list<const char*> ids)
{
  for (const char* id : ids)
    if (DataModel::Objects::IConstAction* action = actions.Find(id); action != nullptr && Wants(exposure, id))
      named.emplace_back(id, action);
}

// Returns the pointer it was given with its concrete type kept, so a call can sit inside an Add
// expression and the caller can still reach the writable info before casting to the interface.
template <class Wrapper>
Wrapper* Described(Wrapper* wrapper, const char* caption)
{
  wrapper->GetWritableInfo().SetName(caption);
  return wrapper;
}
} // namespace

void CAudioPluginSkinGUI::ClearSetupCommands()
{
  // Destroys the actions that AddMIDIObjects wrapped around setup commands. A model receives these
  // as plain pointers, so one that was built earlier must not run them after this call.
  m_setupCommands.clear();
}

void CAudioPluginSkinGUI::MakeHistoryActions()
{
  // Both are dropped before the history is looked up, so a null history leaves no action bound to
  // an earlier one. BuildEditorObjects then finds null pointers and offers neither Undo nor Redo.
  // For a skin to get them, this has to run before the model is built.
  m_undoAction.reset();
  m_redoAction.reset();
  Serialization::IHistoryManager* history = History();
  if (history == nullptr)
    return;
  // The action gets the operation, its availability test and the matching change event as member
  // pointers of the same history. All three must belong to the same direction, or the enabled
  // state would follow the wrong operation.
  m_undoAction = std::make_unique<CHistoryAction>(history, &Serialization::IHistoryManager::Undo, this, nullptr,
                                                  &Serialization::IHistoryManager::CanUndo,
                                                  &Serialization::IHistoryManager::GetCanUndoChangedEvent);
  m_undoAction->GetWritableInfo().SetName("Undo");
  m_redoAction = std::make_unique<CHistoryAction>(history, &Serialization::IHistoryManager::Redo, this, nullptr,
                                                  &Serialization::IHistoryManager::CanRedo,
                                                  &Serialization::IHistoryManager::GetCanRedoChangedEvent);
  m_redoAction->GetWritableInfo().SetName("Redo");
}

DataModel::Objects::IConstAction* CAudioPluginSkinGUI::GetTriggerSetupAction(ETriggerSetup which) const
{
  // An index outside the table gives null instead of reading past the array. A valid index gives
  // null too while MakeTriggerSetups has had no controller or setup host to work with, so callers
  // must test the result.
  return which >= 0 && which < kTriggerSetupCount ? m_triggerSetups[which].action.get() : nullptr;
}

// The setups of the triggers the controller follows (MIDI input handling
// steps presets and banks by them): the presets menu's only way to them
// when the skin offers none.
void CAudioPluginSkinGUI::MakeTriggerSetups(IMIDIController* controller)
{
  // Old entries go first, before the early return, because each holds a pointer into the settings
  // of the controller it was made for. After a call with a null controller, GetTriggerSetupAction
  // returns null for each trigger.
  for (STriggerSetup& setup : m_triggerSetups)
    setup = {};
  if (controller == nullptr || m_setupHost == nullptr)
    return;
  IConstMIDICCMessage& message = GetLearnSource(*controller);
  const struct
  {
    // Used as the index into m_triggerSetups below, so the order of the rows doesn't matter, but
    // two rows with the same value would overwrite each other.
    ETriggerSetup which;
    IMIDIActionTriggerSetting& setting;
    const char* caption;
    const char* title;
  } triggers[] = {
    {kNextPresetSetup, controller->GetNextPresetTrigger(), "Next Preset MIDI Settings...", "Next Preset"},
    {kPreviousPresetSetup, controller->GetPrevPresetTrigger(), "Previous Preset MIDI Settings...", "Previous Preset"},
    {kNextBankSetup, controller->GetNextBankTrigger(), "Next Bank MIDI Settings...", "Next Bank"},
    {kPreviousBankSetup, controller->GetPrevBankTrigger(), "Previous Bank MIDI Settings...", "Previous Bank"},
  };
  for (const auto& trigger : triggers)
  {
    auto* command = new CMIDITriggerSetupDialogCommand(*m_setupHost, trigger.setting,
                                                       const_cast<IConstMIDICCMessage&>(message), trigger.title,
                                                       m_host->GetCapture(), nullptr);
    STriggerSetup& setup = m_triggerSetups[trigger.which];
    // The flag makes the action the owner of the command created above, so resetting the entry
    // frees both.
    setup.action = std::make_unique<DataModel::Objects::CAction>(command, true);
    setup.action->GetWritableInfo().SetName(trigger.caption);
    // Borrowed from the controller and valid only as long as it is. MakeTriggerSetups has to run
    // again when the controller changes.
    setup.setting = &trigger.setting;
  }
}

// Actions are first gathered in `named` and handed to the model in one loop near the end, so each
// gets its ".enabled" companion the same way. Anything that adds to `named`, such as
// AddMIDIObjects, must come before that loop. Parameters and strings go straight into the model
// instead.
void CAudioPluginSkinGUI::BuildEditorObjects(AppEngine::CSkinModel& model,
                                             const AppEngine::ISkinModelExposure* exposure) KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  // The setup actions of the previous build are freed here and made afresh in AddMIDIObjects.
  // Without this the list would grow with each skin load.
  ClearSetupCommands();
  CNamed named;
  AddNamed(named, *m_actions, exposure,
           {"OpenMenu", "OpenPresetsMenu", "DisplayAbout", "OpenManual", "OpenWebsite", "OpenPresetSettings",
            "OpenGlobalSettings"});
  // The history actions are members of their own rather than entries found through m_actions, and
  // are null when there is no history, hence the separate loop.
  for (auto [id, action] : {std::pair<const char*, DataModel::Objects::IConstAction*>{"Undo", m_undoAction.get()},
                            {"Redo", m_redoAction.get()}})
    if (action != nullptr && Wants(exposure, id))
      named.emplace_back(id, action);
  // Preset actions and texts need a presets object behind them. Without one the skin gets none of
  // them, even if it asks.
  if (m_presets.GetObjects().presets != nullptr)
  {
    AddNamed(named, *m_actions, exposure,
             {"LoadPreset", "SavePreset", "SaveCurrentPreset", "RevertCurrentPreset", "SaveAsDefaultPreset",
              "NextPreset", "PreviousPreset"});
    AddPresetObjects(model, exposure);
  }
  AddNamed(named, *m_actions, exposure, {"ResetPresetMIDISettings", "SavePresetMIDISettingsAsGlobal"});
  // Without connections there is no controller, and the learn parameters and setup actions are
  // left out.
  IMIDIController* controller = m_connections != nullptr ? m_connections->GetMIDIController() : nullptr;
  if (controller != nullptr)
  {
    AddMIDIObjects(model, exposure, *controller, named);
    AddNamed(named, *m_actions, exposure, {"gui.Reload"});
  }
  AddZoomObjects(model, exposure);
  if (m_connections != nullptr)
    AppEngine::ExposePluginObjects(*m_connections, model, exposure, &m_openInputSettings, &m_openOutputSettings,
                                   false);
  for (const auto& [id, action] : named)
  {
    // The last argument is 0 for actions, which stay owned by the editor, and 1 for the wrapper
    // created with new just below. "Undo" also yields "Undo.enabled", but only if the skin asks
    // for both: an action it didn't ask for never reached this list, so its ".enabled" name isn't
    // looked at.
    model.AddAction(id.c_str(), action, nullptr, 0);
    const std::string enabled = id + ".enabled";
    if (Wants(exposure, enabled))
      model.AddConstParam(enabled.c_str(), static_cast<DataModel::IConstCaptureParam*>(new EO::CActionEnabledParam(*action)),
                          nullptr, 1);
  }
  ImportPluginModels(model, exposure);
}

// The plug-in's instance, shared and global models run on a thread of
// their own: the skin sees their objects through proxies of its thread.
void CAudioPluginSkinGUI::ImportPluginModels(AppEngine::CSkinModel& model,
                                             const AppEngine::ISkinModelExposure* exposure) KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  CAudioPluginModel* pluginModel = m_connections != nullptr ? m_connections->GetPluginModel() : nullptr;
  if (pluginModel == nullptr)
    return;
  // The cast gives null for a missing model as well as for one of another type, so both are
  // skipped. Comparing with &model keeps a model from being imported into itself. The result of
  // the import is discarded, so a failure here goes unreported.
  for (AppEngine::ISkinModel* source :
       {pluginModel->GetModel(), pluginModel->GetSharedModel(), pluginModel->GetGlobalModel()})
    if (auto* threaded = dynamic_cast<AppEngine::CSkinModel*>(source); threaded != nullptr && threaded != &model)
      (void)AppEngine::ImportThreadedModel(model, *threaded, exposure);
}

void CAudioPluginSkinGUI::AddPresetObjects(AppEngine::CSkinModel& model, const AppEngine::ISkinModelExposure* exposure)
{
  // The objects below keep the address of this member and read it through member pointers when
  // asked, so they show the current preset and not the one present at build time. The presets must
  // therefore outlive the model.
  CEditorPresets& presets = m_presets;
  if (Wants(exposure, "current_preset.name"))
  {
    auto* name = Described(
      new EO::CPresetText(&presets, &CEditorPresets::GetPresetName, &presets.GetPresetNameChangedEvent()),
      "Preset Name");
    // Set on the concrete object before it is cast to the constant interface and handed over.
    name->GetWritableInfo().SetDefault("No Name");
    model.AddConstString("current_preset.name", static_cast<DataModel::IConstCaptureString*>(name), nullptr, 1);
  }
  // Both path strings are writable, unlike the name, and share one change event. They differ in
  // the getter and setter pair, which must stay matched: a path read in one form has to be written
  // back in the same form.
  if (Wants(exposure, "current_preset.absolute_path"))
    model.AddString("current_preset.absolute_path",
                    static_cast<DataModel::ICaptureString*>(Described(
                      new EO::CPresetPath(&presets, &CEditorPresets::GetPresetAbsolutePath,
                                          &CEditorPresets::SetPresetAbsolutePath, &presets.GetPresetPathChangedEvent()),
                      "Preset Path")),
                    nullptr, 1);
  if (Wants(exposure, "current_preset.path"))
    model.AddString("current_preset.path",
                    static_cast<DataModel::ICaptureString*>(Described(
                      new EO::CPresetPath(&presets, &CEditorPresets::GetPresetPath, &CEditorPresets::SetPresetPath,
                                          &presets.GetPresetPathChangedEvent()),
                      "Preset Path")),
                    nullptr, 1);
  if (Wants(exposure, "current_preset.modified"))
  {
    auto* modified = Described(
      new EO::CPresetFlag(&presets, &CEditorPresets::IsModified, &presets.GetModifiedChangedEvent()),
      "Preset Modified");
    // A switch from 0 to 1 that is 0, unmodified, by default.
    DescribeSettingsParam(modified->GetWritableInfo(), kBoolean, 0, 1, 0);
    model.AddConstParam("current_preset.modified", static_cast<DataModel::IConstCaptureParam*>(modified), nullptr, 1);
  }
}

// The pages learn from the plug-in's last message copied to this thread on
// the skin's timers, never from the record the audio thread writes.
IConstMIDICCMessage& CAudioPluginSkinGUI::GetLearnSource(IMIDIController& controller)
{
  // The proxy is kept for as long as the controller stays the same, so the trigger setups and the
  // skin's objects learn from one copy. Another controller replaces it and destroys the old proxy;
  // a reference returned earlier must not be used after that.
  if (m_learnSource == nullptr || m_learnController != &controller)
  {
    m_learnSource = std::make_unique<CConstMIDICCMessageTimerProxy>(controller.GetLastMessage(), m_host->GetTimers());
    m_learnController = &controller;
  }
  return *m_learnSource;
}

void CAudioPluginSkinGUI::AddMIDIObjects(AppEngine::CSkinModel& model, const AppEngine::ISkinModelExposure* exposure,
                                         IMIDIController& controller, CNamed& named) KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  // The function relies on m_connections being set and uses it without a test. BuildEditorObjects
  // guarantees this, as it gets the controller from there.
  IConstMIDICCMessage& message = GetLearnSource(controller);
  IMIDISetupHost* setupHost = m_setupHost.get();
  Core::ICapture& capture = m_host->GetCapture();
  auto addSetup = [&](const std::string& id, Core::ICommand* command, const char* caption) {
    // The action owns its command except for m_openInputSettings, which is a member of the editor
    // and must not be deleted through it. If another member command is ever passed here, this test
    // has to exclude it as well.
    m_setupCommands.push_back(std::make_unique<DataModel::Objects::CAction>(command, command != &m_openInputSettings));
    m_setupCommands.back()->GetWritableInfo().SetName(caption);
    // The pointer is to the action on the heap, so it stays good when m_setupCommands grows and
    // moves its elements.
    named.emplace_back(id, m_setupCommands.back().get());
  };
  // What differs between the input and output controls, so that one loop can serve both.
  // `useGlobal` may be null, which is tested before a listener is added.
  struct SSide
  {
    const char* prefix;
    Containers::IVector<IMIDICCSetting>& settings;
    Core::TIValue<bool>* useGlobal;
    Core::ICommand* allControls;
    bool output;
  };
  const SSide sides[] = {
    {"dsp.input", controller.GetInputCCSettings(), m_connections->GetUseGlobalInputSettings(), &m_openInputSettings,
     false},
    {"dsp.output", controller.GetOutputCCSettings(), m_connections->GetUseGlobalOutputSettings(), &m_openOutputSettings,
     true},
  };
  IPluginGUIConnections::CParams* inputs = m_connections->GetInputParams();
  IPluginGUIConnections::CConstParams* outputs = m_connections->GetOutputParams();
  for (const SSide& side : sides)
  {
    const int params = side.output ? (outputs != nullptr ? outputs->GetCount() : 0)
                                   : (inputs != nullptr ? inputs->GetCount() : 0);
    // Only indexes present in both lists get objects: 16 settings with 12 parameters give 0 to 11.
    // A null parameter list counts as 0, so the GetAt calls below are never made on null.
    const int count = std::min(side.settings.GetCount(), params);
    for (int i = 0; i < count; ++i)
    {
      const DataModel::IConstCaptureParam* param =
        side.output ? outputs->GetAt(i) : static_cast<const DataModel::IConstCaptureParam*>(inputs->GetAt(i));
      IMIDICCSetting& setting = *side.settings.GetAt(i);
      // For index 3 of the inputs the names are "dsp.input3", "Show_dsp.input3_ControlSetup" and
      // "dsp.input3_midi_learn". Skins bind to these exact strings, so changing how they are put
      // together breaks existing skins.
      const std::string base = side.prefix + std::to_string(i);
      const std::string setupId = "Show_" + base + "_ControlSetup";
      if (setupHost != nullptr && Wants(exposure, setupId))
      {
        CMIDIAutomSetupMenuCommand::SOptions options;
        options.useGlobal = side.useGlobal;
        options.output = side.output;
        // Lets the editor hear of changes made through the menu. The setting and the global switch
        // get the same listener below, so a change from elsewhere reaches it too.
        options.settingsListener = &m_onPluginStateChanged;
        options.allControlsCommand = side.allControls;
        setting.GetChangedEvent().AddListener(m_onPluginStateChanged);
        if (side.useGlobal != nullptr)
          side.useGlobal->GetValueChangedEvent().AddListener(m_onPluginStateChanged);
        addSetup(setupId,
                 new CMIDIAutomSetupMenuCommand(*setupHost, setting, const_cast<IConstMIDICCMessage&>(message),
                                                param->GetInfo(), capture, options),
                 "Control Settings...");
      }
      // Learning needs no dialog, so this parameter is offered even when there is no setup host.
      const std::string learnId = base + "_midi_learn";
      if (Wants(exposure, learnId))
        model.AddParam(learnId.c_str(),
                       static_cast<DataModel::ICaptureParam*>(
                         new EO::CMIDILearnParam(message, setting, param->GetInfo().GetName())),
                       nullptr, 1);
    }
  }
  // Opens through the editor's own command and not through the setup host, so it stays outside the
  // test below.
  if (Wants(exposure, "Show_AllControls_Setup"))
    addSetup("Show_AllControls_Setup", &m_openInputSettings, "All Controls Settings Window...");
  if (setupHost != nullptr)
  {
    // A skin can ask for the two preset triggers here. The bank triggers have their setups only in
    // MakeTriggerSetups.
    struct STrigger
    {
      const char* id;
      IMIDIActionTriggerSetting& setting;
      const char* title;
    };
    const STrigger triggers[] = {
      {"Show_NextPreset_ControlSetup", controller.GetNextPresetTrigger(), "Next Preset"},
      {"Show_PreviousPreset_ControlSetup", controller.GetPrevPresetTrigger(), "Previous Preset"},
    };
    for (const STrigger& trigger : triggers)
      if (Wants(exposure, trigger.id))
        addSetup(trigger.id,
                 new CMIDITriggerSetupDialogCommand(*setupHost, trigger.setting,
                                                    const_cast<IConstMIDICCMessage&>(message), trigger.title, capture,
                                                    nullptr),
                 trigger.title);
    // The predicate passes the skin's wishes on, so setups can be chosen by id before they are
    // made. release() gives the command up to the action built in addSetup; with get() both the
    // setup and the action would delete it.
    if (ITransportControlSettings* transport = m_connections->GetTransportControlSettings(); transport != nullptr)
      for (STransportControlSetup& setup : MakeTransportControlSetups(
             *transport, *setupHost, message, capture, [exposure](const char* id) { return Wants(exposure, id); }))
        addSetup(setup.id, setup.command.release(), setup.caption);
  }
}

void CAudioPluginSkinGUI::AddZoomObjects(AppEngine::CSkinModel& model, const AppEngine::ISkinModelExposure* exposure)
{
  if (Wants(exposure, "gui.zoom"))
  {
    // Reads and writes go through the editor's getter and setter, so a zoom knob in the skin takes
    // the same path as other callers of SetZoomPercent.
    auto* zoom = Described(new EO::CEditorReal(this, &CAudioPluginSkinGUI::GetZoomPercent,
                                               &CAudioPluginSkinGUI::SetZoomPercent, &m_zoomChanged),
                           "Zoom");
    // Percent, from 70 to 200 with 100 as the default.
    DescribeSettingsParam(zoom->GetWritableInfo(), kReal, 70, 200, 100);
    zoom->GetWritableInfo().SetUnit("%");
    // Shows whole numbers: 99.6 reads as "100". The unit is set separately and isn't part of the
    // format.
    zoom->GetWritableInfo().SetValueToText(new DataModel::Objects::CParamValueToText("%.0f", false, nullptr), true);
    model.AddParam("gui.zoom", static_cast<DataModel::ICaptureParam*>(zoom), nullptr, 1);
  }
  if (Wants(exposure, "gui.follow_host_zoom"))
  {
    auto* follow = Described(new EO::CEditorFlag(this, &CAudioPluginSkinGUI::GetFollowHostZoom,
                                                 &CAudioPluginSkinGUI::SetFollowHostZoom, &m_followHostZoomChanged),
                             "Follow Host Zoom");
    // On by default; the two captions are listed in the order of the values 0 and 1.
    DescribeSettingsParam(follow->GetWritableInfo(), kBoolean, 0, 1, 1, "Off;On");
    model.AddParam("gui.follow_host_zoom", static_cast<DataModel::ICaptureParam*>(follow), nullptr, 1);
  }
  // Read-only, and given three change events: the chosen zoom, the follow switch and the host's
  // zoom. If one were left out, a change of that value alone would not be announced to the skin.
  if (Wants(exposure, "gui.actual_zoom"))
    model.AddConstParam(
      "gui.actual_zoom",
      static_cast<DataModel::IConstCaptureParam*>(
        new EO::CActualZoomParam(*this, m_zoomChanged, m_followHostZoomChanged, m_hostZoomChanged)),
      nullptr, 1);
  if (Wants(exposure, "gui.skin_file"))
  {
    auto* skin = Described(
      new EO::CEditorText(this, &CAudioPluginSkinGUI::GetSkinFile, &CAudioPluginSkinGUI::SetSkinFile), "Skin File");
    // The default is the global skin in effect while the model is being built. Without global
    // settings the string is still offered, just with no default set here.
    if (IAudioPluginDefaultSettings* globals = Globals())
      skin->GetWritableInfo().SetDefault(CEditorGUIState::GetEffectiveGlobalSkin(*globals).GetString());
    model.AddString("gui.skin_file", static_cast<DataModel::ICaptureString*>(skin), nullptr, 1);
  }
}

} // namespace Korva::Audio::Plugin
