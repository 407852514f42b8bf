#pragma once

#include "Korva/AppEngine/PluginEditor/ControlSetup/CGUIActionTriggerSetupDialog.h"
#include "Korva/AppEngine/PluginEditor/ControlSetup/CGUIControlSetupDialog.h"
#include "Korva/AppEngine/PluginEditor/ControlSetup/IMIDISetupHost.h"
#include "Korva/Audio/Plugin/MIDI/CMIDILearner.h"
#include "Korva/Core/Values/ICapture.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Values/TIValue.h"

#include <memory>
#include <string>

namespace Korva::Audio::Plugin {

// The right-click MIDI setup of one parameter of a skin: a pop-up menu
//
//   0 "MIDI Learn Once", 1 "MIDI Learn", 2 "MIDI Unlearn", 3 separator,
//   [4 "Enable Automation" / "Enable Automation Output"]   (automationItem)
//   "Control Settings..." / "Control Output Settings..."
//   ["All Controls Settings..." / "All Controls Output Settings..."]  (allControls)
//
// that starts or stops a learner on the parameter's setting, toggles its
// automation, or opens its control setup dialog (kept and reused). Learning
// or toggling automation makes the preset use its own control settings
// (useGlobal false). Every execution is one gesture of the skin's capture.
//
// Nothing given is owned. settingsListener, when given, was registered by
// the creator on the setting's change event and on useGlobal's; the command
// removes it from both when it goes. GUI thread only.
class CMIDIAutomSetupMenuCommand : public virtual Core::ICommand
{
public:
  struct SOptions
  {
    // The use-global-control-settings value of this side, or null (a
    // transport control of the standalone application).
    Core::TIValue<bool>* useGlobal = nullptr;
    bool output = false;
    Core::ICommand* settingsListener = nullptr;
    // Behind "All Controls Settings...": the editor's OpenInputControlSettings
    // or OpenOutputControlSettings; null leaves the entry out.
    Core::ICommand* allControlsCommand = nullptr;
    bool automationItem = true;
  };

  // The menu and the dialog open over parent (its skin widget).
  CMIDIAutomSetupMenuCommand(GUI::IWidget& parent, IMIDICCSetting& setting, IConstMIDICCMessage& message,
                             const DataModel::Objects::IConstParamInfo& parameter, Core::ICapture& capture,
                             const SOptions& options);
  // The same over any host (not owned).
  CMIDIAutomSetupMenuCommand(IMIDISetupHost& host, IMIDICCSetting& setting, IConstMIDICCMessage& message,
                             const DataModel::Objects::IConstParamInfo& parameter, Core::ICapture& capture,
                             const SOptions& options);
  CMIDIAutomSetupMenuCommand(const CMIDIAutomSetupMenuCommand&) = delete;
  CMIDIAutomSetupMenuCommand& operator=(const CMIDIAutomSetupMenuCommand&) = delete;
  ~CMIDIAutomSetupMenuCommand() override;

  void Execute() override;
  // With a useGlobal value: one capture that sets it false (the dialog's
  // first edit does this).
  void ClearUseGlobal();

  // The menu as it would show now.
  std::vector<SSetupMenuEntry> BuildMenu() const;
  CMIDILearner* GetLearner() const { return m_learner.get(); }
  bool IsLearningOnce() const { return m_learner != nullptr && m_learner->IsEnabled() && m_learnsOnce; }
  bool IsLearningContinuously() const { return m_learner != nullptr && m_learner->IsEnabled() && !m_learnsOnce; }
  CGUIControlSetupDialog* GetDialog() const { return m_dialog.get(); }

  // The actions the menu's entries stand for, after the automation entry's
  // index is folded away.
  enum EChoice
  {
    kLearnOnce = 0,
    kLearn = 1,
    kUnlearn = 2,
    kToggleAutomation = 3,
    kControlSettings = 4,
    kAllControlsSettings = 5,
  };
  // The choice of a menu index (-1 for none): from index 4 on the indices
  // are one higher with the automation entry.
  static int ChoiceOfMenuIndex(int index, bool automationItem);

private:
  void Learn(bool once);
  void Unlearn();
  void ToggleAutomation();
  void ShowDialog();
  void SetUseGlobalOff();

  std::unique_ptr<IMIDISetupHost> m_ownHost;
  IMIDISetupHost& m_host;
  IMIDICCSetting& m_setting;
  IConstMIDICCMessage& m_message;
  const DataModel::Objects::IConstParamInfo& m_parameter;
  Core::ICapture& m_capture;
  SOptions m_options;
  std::unique_ptr<CMIDILearner> m_learner;
  bool m_learnsOnce = false;
  std::unique_ptr<CGUIControlSetupDialog> m_dialog;
  Core::TCommand<CMIDIAutomSetupMenuCommand> m_clearUseGlobal{this, &CMIDIAutomSetupMenuCommand::ClearUseGlobal};
};

// The right-click MIDI setup of an action a MIDI message triggers ("Next
// Preset", "Tap Tempo", ...): "MIDI Learn Once", "MIDI Learn", "MIDI
// Unlearn", a separator and "Control Settings..." (index 4), which opens
// the action trigger setup dialog (kept and reused). Nothing given is
// owned; settingsListener, when given, is removed from the setting's change
// event when the command goes. GUI thread only.
class CMIDITriggerSetupMenuCommand : public virtual Core::ICommand
{
public:
  static constexpr int kControlSettingsIndex = 4;

  CMIDITriggerSetupMenuCommand(GUI::IWidget& parent, IMIDIActionTriggerSetting& setting,
                               IConstMIDICCMessage& message, const char* title, Core::ICapture& capture,
                               Core::ICommand* settingsListener);
  CMIDITriggerSetupMenuCommand(IMIDISetupHost& host, IMIDIActionTriggerSetting& setting,
                               IConstMIDICCMessage& message, const char* title, Core::ICapture& capture,
                               Core::ICommand* settingsListener);
  CMIDITriggerSetupMenuCommand(const CMIDITriggerSetupMenuCommand&) = delete;
  CMIDITriggerSetupMenuCommand& operator=(const CMIDITriggerSetupMenuCommand&) = delete;
  ~CMIDITriggerSetupMenuCommand() override;

  void Execute() override;

  std::vector<SSetupMenuEntry> BuildMenu() const;
  CMIDITriggerLearner* GetLearner() const { return m_learner.get(); }
  CGUIActionTriggerSetupDialog* GetDialog() const { return m_dialog.get(); }

private:
  void Learn(bool once);
  void ShowDialog();

  std::unique_ptr<IMIDISetupHost> m_ownHost;
  IMIDISetupHost& m_host;
  IMIDIActionTriggerSetting& m_setting;
  IConstMIDICCMessage& m_message;
  std::string m_title;
  Core::ICapture& m_capture;
  Core::ICommand* m_settingsListener;
  std::unique_ptr<CMIDITriggerLearner> m_learner;
  bool m_learnsOnce = false;
  std::unique_ptr<CGUIActionTriggerSetupDialog> m_dialog;
};

// Opens an action's trigger setup dialog directly, centred on the screen
// (the editor's "Next Preset MIDI Settings..." family and the standalone
// application's "Tap Tempo Setup..."). The dialog is created once and kept.
class CMIDITriggerSetupDialogCommand : public virtual Core::ICommand
{
public:
  CMIDITriggerSetupDialogCommand(GUI::IWidget& parent, IMIDIActionTriggerSetting& setting,
                                 IConstMIDICCMessage& message, const char* title, Core::ICapture& capture,
                                 Core::ICommand* settingsListener);
  CMIDITriggerSetupDialogCommand(IMIDISetupHost& host, IMIDIActionTriggerSetting& setting,
                                 IConstMIDICCMessage& message, const char* title, Core::ICapture& capture,
                                 Core::ICommand* settingsListener);
  CMIDITriggerSetupDialogCommand(const CMIDITriggerSetupDialogCommand&) = delete;
  CMIDITriggerSetupDialogCommand& operator=(const CMIDITriggerSetupDialogCommand&) = delete;
  ~CMIDITriggerSetupDialogCommand() override;

  void Execute() override;
  CGUIActionTriggerSetupDialog* GetDialog() const { return m_dialog.get(); }

private:
  std::unique_ptr<IMIDISetupHost> m_ownHost;
  IMIDISetupHost& m_host;
  IMIDIActionTriggerSetting& m_setting;
  IConstMIDICCMessage& m_message;
  std::string m_title;
  Core::ICapture& m_capture;
  Core::ICommand* m_settingsListener;
  std::unique_ptr<CGUIActionTriggerSetupDialog> m_dialog;
};

} // namespace Korva::Audio::Plugin
