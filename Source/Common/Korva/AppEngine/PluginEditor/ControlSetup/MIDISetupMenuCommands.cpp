/*
 * Three commands let the user set up MIDI control: two through a pop-up menu, one by opening its
 * dialog directly. A menu command builds its entries from the current state, waits for the host to
 * return an index, and then runs a learner, changes the setting or opens a dialog. The learner and
 * the dialog work on the same setting and message as the command, so those must outlive it.
 * Entries are recognised by position alone, so building a menu and reading its result must change
 * together.
 */
#include "Korva/AppEngine/PluginEditor/ControlSetup/MIDISetupMenuCommands.h"

#include "Korva/GUI/Native/CWindowBase.h"

namespace Korva::Audio::Plugin {
namespace {
// Positions in the list that LearnEntries builds and both menus begin with. The separator takes
// index 3, so whatever a menu adds itself starts at 4.
constexpr int kLearnOnceIndex = 0;
constexpr int kLearnIndex = 1;
constexpr int kUnlearnIndex = 2;
constexpr int kAutomationIndex = 4;

// One execution is one gesture of the skin's capture, whatever is chosen.
class CCaptureScope
{
public:
  explicit CCaptureScope(Core::ICapture& capture) : m_capture(capture) { m_capture.BeginCapture(); }
  // A copy would call EndCapture a second time for a single BeginCapture.
  CCaptureScope(const CCaptureScope&) = delete;
  CCaptureScope& operator=(const CCaptureScope&) = delete;
  ~CCaptureScope() { m_capture.EndCapture(); }

private:
  Core::ICapture& m_capture;
};

std::vector<SSetupMenuEntry> LearnEntries(bool learningOnce, bool learningContinuously)
{
  // The empty title is what makes the last entry a separator.
  return {{"MIDI Learn Once", learningOnce}, {"MIDI Learn", learningContinuously}, {"MIDI Unlearn"}, {""}};
}

// Brings a kept dialog back: a new window when it has none, in front, at
// position (none: centred on the screen), shown.
void OpenDialog(IMIDISetupHost& host, GUI::CWindow& dialog, const Core::C2DPoint* position)
{
  if (!dialog.HasNativeWindow())
  {
    // The dialog is hidden before its window is created and shown only at the end, so it is
    // already in place when it appears.
    dialog.Show(false);
    // On failure the dialog object is kept, still hidden, and the next opening tries again to
    // create a window.
    if (!host.CreateDialogWindow(dialog))
      return;
  }
  // This also runs for a dialog that is still open, so choosing the entry again moves it.
  if (position != nullptr)
    dialog.SetPosition(*position);
  else
    GUI::CenterWindow(dialog);
  dialog.BringToFront();
  dialog.Show(true);
}
} // namespace

// ---------------------------------------------------------------------------
// CMIDIAutomSetupMenuCommand

CMIDIAutomSetupMenuCommand::CMIDIAutomSetupMenuCommand(GUI::IWidget& parent, IMIDICCSetting& setting,
                                                       IConstMIDICCMessage& message,
                                                       const DataModel::Objects::IConstParamInfo& parameter,
                                                       Core::ICapture& capture, const SOptions& options)
    : m_ownHost(CreateWidgetMIDISetupHost(parent)), m_host(*m_ownHost), m_setting(setting), m_message(message),
      m_parameter(parameter), m_capture(capture), m_options(options)
{}

// m_ownHost stays null here, because the caller owns the host and must keep it alive. The widget
// constructor instead depends on m_ownHost being declared before m_host, as it is dereferenced to
// initialise m_host.
CMIDIAutomSetupMenuCommand::CMIDIAutomSetupMenuCommand(IMIDISetupHost& host, IMIDICCSetting& setting,
                                                       IConstMIDICCMessage& message,
                                                       const DataModel::Objects::IConstParamInfo& parameter,
                                                       Core::ICapture& capture, const SOptions& options)
    : m_host(host), m_setting(setting), m_message(message), m_parameter(parameter), m_capture(capture),
      m_options(options)
{}

CMIDIAutomSetupMenuCommand::~CMIDIAutomSetupMenuCommand()
{
  // The event belongs to the dialog and the listener to this command, so they are parted while
  // both exist. Left to the implicit member destruction, m_clearUseGlobal would go before the
  // dialog, as it is declared after it.
  if (m_dialog != nullptr)
    m_dialog->changeEvent.RemoveListener(&m_clearUseGlobal);
  m_learner.reset();
  m_dialog.reset();
  if (m_options.settingsListener != nullptr)
  {
    // The same listener sits on two events, and both the setting and useGlobal must still be alive
    // at this point.
    m_setting.GetChangedEvent().RemoveListener(m_options.settingsListener);
    if (m_options.useGlobal != nullptr)
      m_options.useGlobal->GetValueChangedEvent().RemoveListener(m_options.settingsListener);
  }
}

// Turns a menu position into an EChoice value. With the automation entry, 4 becomes 3 (toggle), 5
// becomes 4 (dialog) and 6 becomes 5 (all controls). Without it, 4 and 5 stay as they are and 3
// can't result, since menu index 3 is the separator.
int CMIDIAutomSetupMenuCommand::ChoiceOfMenuIndex(int index, bool automationItem)
{
  constexpr int kSeparatorIndex = 3;
  if (index < 0 || index == kSeparatorIndex)
    return -1;
  // The automation entry pushes the entries after it down by one.
  return index >= kAutomationIndex && automationItem ? index - 1 : index;
}

std::vector<SSetupMenuEntry> CMIDIAutomSetupMenuCommand::BuildMenu() const
{
  std::vector<SSetupMenuEntry> entries = LearnEntries(IsLearningOnce(), IsLearningContinuously());
  const bool output = m_options.output;
  // For an input the entry is disabled and only displays the state; it still takes index 4, so the
  // folding in ChoiceOfMenuIndex applies to both sides.
  if (m_options.automationItem)
    entries.push_back({output ? "Enable Automation Output" : "Enable Automation", m_setting.IsAutomationEnabled(),
                       /*enabled=*/output});
  entries.push_back({output ? "Control Output Settings..." : "Control Settings..."});
  if (m_options.allControlsCommand != nullptr)
    entries.push_back({output ? "All Controls Output Settings..." : "All Controls Settings..."});
  return entries;
}

void CMIDIAutomSetupMenuCommand::Execute()
{
  // The capture opens before the menu is shown and closes on every way out, including a dismissed
  // menu. The dialog is modeless, so its later edits fall outside this gesture.
  const CCaptureScope gesture(m_capture);
  const int choice = ChoiceOfMenuIndex(m_host.PopUpMenu(BuildMenu()), m_options.automationItem);
  switch (choice)
  {
  case kLearnOnce: Learn(/*once=*/true); break;
  case kLearn: Learn(/*once=*/false); break;
  case kUnlearn: Unlearn(); break;
  case kToggleAutomation: ToggleAutomation(); break;
  case kControlSettings: ShowDialog(); break;
  case kAllControlsSettings:
    // BuildMenu leaves the entry out when there is no command, so this test only matters for an
    // index beyond the entries shown.
    if (m_options.allControlsCommand != nullptr)
      m_options.allControlsCommand->Execute();
    break;
  default: break;
  }
}

// Choosing the kind of learning that runs switches it off.
void CMIDIAutomSetupMenuCommand::Learn(bool once)
{
  // This must be read before the reset, because both queries look at m_learner. With continuous
  // learning running, choosing "MIDI Learn Once" gives false here: the old learner goes and a new
  // one starts. A learner that is no longer enabled counts as not running, so its entry starts
  // afresh.
  const bool wasRunning = once ? IsLearningOnce() : IsLearningContinuously();
  m_learner.reset();
  if (wasRunning)
    return;
  m_learner = std::make_unique<CMIDILearner>(m_message, m_setting, once);
  // Set before the calls below, so that anything they notify already sees the right kind of
  // learning.
  m_learnsOnce = once;
  m_learner->SetEnabled(true);
  SetUseGlobalOff();
  m_setting.SetMIDIEnabled(true);
}

void CMIDIAutomSetupMenuCommand::Unlearn()
{
  // The learner goes first, so that it can't act on the setting after MIDI is switched off. Unlike
  // Learn, this leaves useGlobal alone.
  m_learner.reset();
  m_setting.SetMIDIEnabled(false);
}

void CMIDIAutomSetupMenuCommand::ToggleAutomation()
{
  SetUseGlobalOff();
  // The state is read after useGlobal has gone off, so the flip starts from what the setting
  // reports then.
  m_setting.SetAutomationEnabled(!m_setting.IsAutomationEnabled());
}

void CMIDIAutomSetupMenuCommand::ShowDialog()
{
  if (m_dialog == nullptr)
  {
    m_dialog = std::make_unique<CGUIControlSetupDialog>(m_setting, m_message, m_parameter, m_capture, m_options.output);
    // The listener is added only when the dialog is created; adding it at each showing would
    // register it repeatedly on the kept dialog.
    m_dialog->changeEvent.AddListener(m_clearUseGlobal);
  }
  // Read after the menu has closed, so the dialog opens where the mouse is now, not where the menu
  // was opened.
  const Core::C2DPoint mouse = m_host.GetMouseScreenPosition();
  OpenDialog(m_host, *m_dialog, &mouse);
}

// Opens no capture of its own: its callers, Learn and ToggleAutomation, run inside the gesture of
// Execute.
void CMIDIAutomSetupMenuCommand::SetUseGlobalOff()
{
  if (m_options.useGlobal != nullptr)
    m_options.useGlobal->SetValue(false);
}

void CMIDIAutomSetupMenuCommand::ClearUseGlobal()
{
  // Tested before the capture opens, so that no empty gesture is made when there is no such value.
  if (m_options.useGlobal == nullptr)
    return;
  const CCaptureScope gesture(m_capture);
  m_options.useGlobal->SetValue(false);
}

// ---------------------------------------------------------------------------
// CMIDITriggerSetupMenuCommand

CMIDITriggerSetupMenuCommand::CMIDITriggerSetupMenuCommand(GUI::IWidget& parent, IMIDIActionTriggerSetting& setting,
                                                           IConstMIDICCMessage& message, const char* title,
                                                           Core::ICapture& capture, Core::ICommand* settingsListener)
    : m_ownHost(CreateWidgetMIDISetupHost(parent)), m_host(*m_ownHost), m_setting(setting), m_message(message),
      m_title(title != nullptr ? title : ""), m_capture(capture), m_settingsListener(settingsListener)
{}

CMIDITriggerSetupMenuCommand::CMIDITriggerSetupMenuCommand(IMIDISetupHost& host, IMIDIActionTriggerSetting& setting,
                                                           IConstMIDICCMessage& message, const char* title,
                                                           Core::ICapture& capture, Core::ICommand* settingsListener)
    : m_host(host), m_setting(setting), m_message(message), m_title(title != nullptr ? title : ""),
      m_capture(capture), m_settingsListener(settingsListener)
{}

CMIDITriggerSetupMenuCommand::~CMIDITriggerSetupMenuCommand()
{
  // Nothing has to be detached from the dialog here, as this command never listens to its
  // changeEvent.
  m_learner.reset();
  m_dialog.reset();
  if (m_settingsListener != nullptr)
    m_setting.GetChangedEvent().RemoveListener(m_settingsListener);
}

std::vector<SSetupMenuEntry> CMIDITriggerSetupMenuCommand::BuildMenu() const
{
  const bool learning = m_learner != nullptr && m_learner->IsEnabled();
  // Both flags come from one learner, so at most one of the two entries is checked.
  std::vector<SSetupMenuEntry> entries = LearnEntries(learning && m_learnsOnce, learning && !m_learnsOnce);
  entries.push_back({"Control Settings..."});
  return entries;
}

void CMIDITriggerSetupMenuCommand::Execute()
{
  const CCaptureScope gesture(m_capture);
  // This menu has no optional entries, so its indices are used without folding. The separator (3)
  // and a dismissed menu (-1) end in the default case.
  switch (m_host.PopUpMenu(BuildMenu()))
  {
  case kLearnOnceIndex: Learn(/*once=*/true); break;
  case kLearnIndex: Learn(/*once=*/false); break;
  case kUnlearnIndex:
    m_learner.reset();
    m_setting.SetMIDIEnabled(false);
    break;
  case kControlSettingsIndex: ShowDialog(); break;
  default: break;
  }
}

void CMIDITriggerSetupMenuCommand::Learn(bool once)
{
  // The same switching as in the parameter command: the running kind is turned off, the other kind
  // replaces it. Switching off returns early and leaves MIDI enabled as it was.
  const bool wasRunning = m_learner != nullptr && m_learner->IsEnabled() && m_learnsOnce == once;
  m_learner.reset();
  if (wasRunning)
    return;
  m_learner = std::make_unique<CMIDITriggerLearner>(m_message, m_setting, once);
  m_learnsOnce = once;
  m_learner->SetEnabled(true);
  m_setting.SetMIDIEnabled(true);
}

void CMIDITriggerSetupMenuCommand::ShowDialog()
{
  if (m_dialog == nullptr)
    m_dialog = std::make_unique<CGUIActionTriggerSetupDialog>(m_setting, m_message, m_title.c_str(), m_capture);
  const Core::C2DPoint mouse = m_host.GetMouseScreenPosition();
  OpenDialog(m_host, *m_dialog, &mouse);
}

// ---------------------------------------------------------------------------
// CMIDITriggerSetupDialogCommand

CMIDITriggerSetupDialogCommand::CMIDITriggerSetupDialogCommand(GUI::IWidget& parent,
                                                               IMIDIActionTriggerSetting& setting,
                                                               IConstMIDICCMessage& message, const char* title,
                                                               Core::ICapture& capture,
                                                               Core::ICommand* settingsListener)
    : m_ownHost(CreateWidgetMIDISetupHost(parent)), m_host(*m_ownHost), m_setting(setting), m_message(message),
      m_title(title != nullptr ? title : ""), m_capture(capture), m_settingsListener(settingsListener)
{}

CMIDITriggerSetupDialogCommand::CMIDITriggerSetupDialogCommand(IMIDISetupHost& host,
                                                               IMIDIActionTriggerSetting& setting,
                                                               IConstMIDICCMessage& message, const char* title,
                                                               Core::ICapture& capture,
                                                               Core::ICommand* settingsListener)
    : m_host(host), m_setting(setting), m_message(message), m_title(title != nullptr ? title : ""),
      m_capture(capture), m_settingsListener(settingsListener)
{}

CMIDITriggerSetupDialogCommand::~CMIDITriggerSetupDialogCommand()
{
  // The dialog was built on the setting, so it goes while the setting is still in use here, before
  // the creator's listener is taken off.
  m_dialog.reset();
  if (m_settingsListener != nullptr)
    m_setting.GetChangedEvent().RemoveListener(m_settingsListener);
}

void CMIDITriggerSetupDialogCommand::Execute()
{
  // Unlike the menu commands, this opens no gesture: it edits nothing itself, and the dialog
  // receives the capture for its own edits.
  if (m_dialog == nullptr)
    m_dialog = std::make_unique<CGUIActionTriggerSetupDialog>(m_setting, m_message, m_title.c_str(), m_capture);
  // A null position means centred, so running the command again also brings a moved dialog back to
  // the centre.
  OpenDialog(m_host, *m_dialog, nullptr);
}

} // namespace Korva::Audio::Plugin
