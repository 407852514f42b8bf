#include "KorvaExt/StandAlonePlugin/CPluginApplication.h"

#include "Korva/AppEngine/PluginEditor/CAudioPluginSkinGUI.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternals.h"
#include "Korva/Audio/Plugin/State/CPresetsManager.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/MIDI/IMIDIController.h"
#include "Korva/Audio/Plugin/Settings/IPackageInfo.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/GUI/Dialogs/AboutBox.h"
#include "Korva/GUI/Dialogs/CSplashScreen.h"
#include "Korva/GUI/Menus/CMenuBase.h"
#include "Korva/GUI/System/GUISystemFunctions.h"
#include "Korva/Serialization/History/CIncrementalHistoryManager.h"
#include "KorvaExt/StandAlonePlugin/Preferences/CPrefsWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

namespace KorvaExt::StandAlonePlugin {
namespace Plugin = Korva::Audio::Plugin;
using Korva::DataModel::Objects::TActionWrapper;
using Korva::Serialization::IHistoryManager;

namespace {
// The action's Show, not the window's Show(bool).
constexpr void (CPrefsWindow::*kShowPrefs)() = &CPrefsWindow::Show;

// How often the main thread fires the events the engine's blocks caused.
constexpr int kEngineEventsPeriodMs = 20;

constexpr const char kDocumentErrorTitle[] = "Load Preset Error";
constexpr const char kEngineStoppedTitle[] = "Audio Engine Stopped";
constexpr const char kMissingDeviceTitle[] = "Audio Device Not Found";

// The history of the internals: CAudioPluginInternalsBase keeps it whole
// for the plug-in's life.
IHistoryManager& HistoryOf(Plugin::CAudioPluginFromCore& plugin)
{
  return plugin.GetInternals().GetHistory();
}
} // namespace

CPluginApplication::CPluginApplication(const SPluginDefinition& definition,
                                       const SApplicationEnvironment& environment)
    : m_environment(environment),
      m_engine(*environment.audioSystem, *environment.midiSystem, environment.log),
      m_record(MakeCreationRecord(definition)),
      m_plugin(std::make_unique<Plugin::CAudioPluginFromCore>(
          std::make_unique<Plugin::CAudioPluginInternals>(m_record, kFormatName))),
      m_undo(&HistoryOf(*m_plugin), &IHistoryManager::Undo, &IHistoryManager::CanUndo,
             &IHistoryManager::GetCanUndoChangedEvent),
      m_redo(&HistoryOf(*m_plugin), &IHistoryManager::Redo, &IHistoryManager::CanRedo,
             &IHistoryManager::GetCanRedoChangedEvent)
{
  m_engine.SetTestSignal(environment.testSignalHz);
  m_undo.GetWritableInfo().SetName("Undo");
  m_redo.GetWritableInfo().SetName("Redo");
  m_mainWindow.SetCloseOnEscape(false);
}

// The record the internals copy; the core and the editor go over to them.
Plugin::PluginCreationRecord CPluginApplication::MakeCreationRecord(const SPluginDefinition& definition)
{
  Plugin::PluginCreationRecord record;
  Plugin::ResetPluginCreationRecord(record);
  record.core = definition.createCore != nullptr ? definition.createCore() : nullptr;
  record.editor = definition.createEditor != nullptr ? definition.createEditor() : nullptr;
  record.productInfo = definition.getProductInfo != nullptr ? &definition.getProductInfo() : nullptr;
  record.packageInfo = definition.getPackageInfo != nullptr ? &definition.getPackageInfo() : nullptr;
  if (definition.getOutputRefreshRate != nullptr)
    record.defaultRefreshRate = definition.getOutputRefreshRate();
  if (definition.getOptions != nullptr)
    definition.getOptions(record.options);
  // The program's channels are the devices': no configuration to choose.
  record.options.selectableIOConfiguration = false;
  record.hook = definition.hook;
  record.engine = &m_engine.GetEngineControl();
  record.transportControlSettings = &m_engine;
  return record;
}

CPluginApplication::~CPluginApplication()
{
  if (m_engineEventsTimer)
    m_mainWindow.GetTimerProvider().RemoveTimer(&m_engineEvents, false);
  m_prefsAction.reset();
  m_prefsWindow.reset();
  m_engine.StopProcessing();
  m_engine.SetAudioProcessor(nullptr);
  m_mainWindow.SetMenuBar(nullptr, nullptr);
  m_menuBar.reset();
}

const char* CPluginApplication::GetName()
{
  return m_plugin->GetProductInfo().GetName();
}

bool CPluginApplication::ShowSplash(std::unique_ptr<Korva::GUI::Dialogs::CSplashScreen>& splashHolder)
{
  if (m_environment.dataFolder.empty())
    return false;
  const std::string path = m_environment.dataFolder + "/Resources/splash.png";
  // The splash (and the fonts of its texts) is made only for an image.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error))
    return false;
  splashHolder = std::make_unique<Korva::GUI::Dialogs::CSplashScreen>();
  auto& splash = *splashHolder;
  if (!splash.LoadImage(path.c_str(), 0.5))
    return false;
  splash.SetTopRightText(m_plugin->GetProductInfo().GetVersion());
  if (!splash.Create(static_cast<Korva::Platform::NativeGUI::INativeWindow*>(nullptr)))
    return false;
  splash.SetBottomLeftText("Loading application...");
  splash.SetBottomLeftText("Loading audio engine...");
  return true;
}

bool CPluginApplication::Launch(Korva::GUI::IApplication& application)
{
  std::unique_ptr<Korva::GUI::Dialogs::CSplashScreen> splash;
  const bool splashShown = ShowSplash(splash);

  LoadUserDefault();
  m_engine.SetAudioProcessor(&m_plugin->GetAudioProcessor());
  m_engine.InitializeDevices();
  // The plug-in's last received MIDI message: the tap tempo dialog learns
  // the trigger from it.
  m_prefsWindow = std::make_unique<CPrefsWindow>(m_engine, m_environment.setupPath,
                                                 &m_plugin->GetMIDIController().GetLastMessage());
  m_prefsAction = std::make_unique<TActionWrapper<CPrefsWindow>>(m_prefsWindow.get(), kShowPrefs);
  m_prefsAction->GetWritableInfo().SetName(CPrefsWindow::kTitle);

  application.SetMainWindow(&m_mainWindow);
  application.SetQuitOnMainWindowClose(true);
  BuildMenus(application);
  m_mainWindow.Show(false);
  if (!splashShown && !ShowMainWindow())
    return false;
  application.SetMainMenu(m_menuBar.get());

  const SAudioMIDISetupLoad setup = m_prefsWindow->LoadSetupFile();
  ReportSetupLoad(setup);
  if (splashShown)
    splash->SetBottomLeftText("Starting audio engine...");
  m_engine.OpenDevices(false);
  m_engine.StartProcessing();
  // A device the setup names may be busy or gone (its port taken, its rate
  // refused): the program still starts, so that the user can choose
  // another one in the preferences rather than find the program gone.
  if (!m_engine.IsRunning())
  {
    constexpr const char kNotStarted[] = "The audio engine did not start: the program runs without sound until a "
                                         "device is chosen in Audio/MIDI Preferences.";
    Fail(kNotStarted);
    // A setup still to be made asks for the preferences below instead.
    if (setup.result == SAudioMIDISetupLoad::kLoaded)
      Alert(kNotStarted, kEngineStoppedTitle);
  }
  // Said once the window is up; an engine that did not start was said above.
  const std::string missingDevice =
      m_engine.IsRunning() && setup.result == SAudioMIDISetupLoad::kLoaded ? m_engine.GetMissingDeviceReport() : "";
  if (splashShown)
  {
    splash->SetBottomLeftText("Loading user interface...");
    if (!ShowMainWindow())
      return false;
  }
  m_mainWindow.GetTimerProvider().AddTimer(kEngineEventsPeriodMs, &m_engineEvents);
  m_engineEventsTimer = true;
  m_launched = true;
  ShowHeldAlerts();
  if (setup.result != SAudioMIDISetupLoad::kLoaded)
    OfferAudioPreferences(setup);
  else if (!missingDevice.empty())
    OfferAudioPreferencesForMissingDevice(missingDevice);
  return true;
}

void CPluginApplication::Alert(const std::string& message, const char* title)
{
  if (!m_launched || !m_mainWindow.IsVisible())
  {
    m_heldAlerts.emplace_back(message, title);
    return;
  }
  Korva::GUI::ShowErrorMessage(m_mainWindow.GetNativeWindow(), message.c_str(), title);
}

void CPluginApplication::ShowHeldAlerts()
{
  std::vector<std::pair<std::string, const char*>> held;
  held.swap(m_heldAlerts);
  for (const auto& [message, title] : held)
    Alert(message, title);
}

// The alert's loop runs inside the engine's timer: the report is taken
// first, so that a tick in between says nothing twice.
void CPluginApplication::DeliverEngineEvents()
{
  m_engine.DeliverBlockEvents();
  if (const std::string stopped = m_engine.TakeSessionEndReport(); !stopped.empty())
    Alert(stopped, kEngineStoppedTitle);
}

// The program starts in the state the user saved with "Save As User
// Default" (the "Init" document "Default.preset" of the user presets), as a
// new instance of the plug-ins does; without one, in the plug-in's
// defaults. One that cannot be read is said, and the defaults stay.
void CPluginApplication::LoadUserDefault()
{
  Plugin::CPresetsManager* presets = m_plugin->GetInternals().GetPresetsManager();
  if (presets == nullptr)
    return;
  char* found = presets->GetDefaultPresetPath();
  const std::string path = found != nullptr ? found : "";
  delete[] found;
  std::error_code error;
  if (path.empty() || !std::filesystem::exists(path, error))
    return;
  if (presets->LoadPresetFile(path.c_str(), "Init", -1) || m_environment.log == nullptr)
    return;
  const std::string message = "The user default preset " + path + " could not be read (" +
                              presets->GetLastLoadError().GetString() + "): the default settings are used.";
  m_environment.log->AddMessage(Korva::Core::IMessageLog::kWarning, message.c_str(), 0);
}

void CPluginApplication::BuildMenus(Korva::GUI::IApplication& application)
{
  auto* showPrefs = new Korva::Core::TCommand<CPrefsWindow>(m_prefsWindow.get(), kShowPrefs);
  auto* showAbout = new Korva::Core::TCommand<CPluginApplication>(this, &CPluginApplication::ShowAbout);
  m_menuBar.reset(application.CreateMainMenu(showPrefs, showAbout, true));
  auto* edit = new Korva::GUI::CMenu("Edit");
  edit->AddAction(&m_undo, 0, "z");
  edit->AddAction(&m_redo, 0, "Z");
  edit->AddAction(m_prefsAction.get(), 0, "p");
  m_menuBar->AddSubMenu(edit, 1);
  // X11 has no menu bar of the system's: the main window shows the menu.
  m_mainWindow.SetMenuBar(m_menuBar.get(), GetName());
}

void CPluginApplication::ShowAbout()
{
  const auto& product = m_plugin->GetProductInfo();
  const auto text = [](const char* value) { return std::string(value != nullptr ? value : ""); };
  const Korva::GUI::Dialogs::SAboutInfo info{text(product.GetName()), text(product.GetVersion()),
                                             text(product.GetMaker()), text(product.GetCopyright())};
  Korva::GUI::Dialogs::ShowAboutBox(info, m_mainWindow.GetNativeWindow());
}

bool CPluginApplication::ShowMainWindow()
{
  if (!m_mainWindow.SetEditor(m_plugin->GetEditor(), GetName()))
  {
    Fail("The main window could not be made.");
    return false;
  }
  FitEditorZoomToScreen();
  // Zooms chosen later keep the window on the screen too.
  if (auto* editor = dynamic_cast<Plugin::CAudioPluginSkinGUI*>(m_plugin->GetInternals().GetEditor()))
    editor->SetRoom(m_mainWindow.GetRoomForEditor());
  Korva::GUI::CenterWindow(m_mainWindow);
  m_mainWindow.Show(true);
  return true;
}

// The window's first size is one that fits the screen: while it does not,
// the editor's zoom goes down by the steps the default skin offers, to its
// smallest at most (at device scale 2 a screen of 1600 x 1000 holds 800 x
// 500 units, less than the editor at 100 %). Set while the editor is
// closed, before the window is shown, the zoom is no undo step; the user's
// zoom menu shows it.
void CPluginApplication::FitEditorZoomToScreen()
{
  auto* editor = dynamic_cast<Plugin::CAudioPluginSkinGUI*>(m_plugin->GetInternals().GetEditor());
  if (editor == nullptr)
    return;
  constexpr double kStepPercent = 10.0;
  const double smallest = Plugin::CEditorGUIState::kMinZoom * 100.0;
  double zoom = editor->GetZoomPercent();
  // The size follows the zoom nearly in proportion: the first guess is
  // mostly right, and a step less mends the rounding when it is not.
  double wanted = std::floor(zoom * m_mainWindow.GetScreenFitRatio() / kStepPercent) * kStepPercent;
  while (m_mainWindow.GetScreenFitRatio() < 1.0 && zoom > smallest)
  {
    zoom = std::max(smallest, std::min(wanted, zoom - kStepPercent));
    m_mainWindow.CloseEditor();
    editor->SetZoomPercent(zoom);
    m_mainWindow.OpenEditor();
    wanted = zoom - kStepPercent;
  }
}

// An unreadable or incomplete setup is said in the log; a missing one is a
// first start.
void CPluginApplication::ReportSetupLoad(const SAudioMIDISetupLoad& setup)
{
  if (m_environment.log == nullptr)
    return;
  std::string message;
  if (setup.result == SAudioMIDISetupLoad::kUnreadable)
    message = "The audio/MIDI setup " + m_environment.setupPath + " could not be read (" + setup.problem +
              "): the default settings are used" +
              (setup.keptAs.empty() ? std::string(".") : ", and the file was kept as " + setup.keptAs);
  else if (setup.result == SAudioMIDISetupLoad::kIncomplete)
    message = "The audio/MIDI setup " + m_environment.setupPath + " was read only in part (" + setup.problem +
              "): the default settings are used for the rest" +
              (setup.keptAs.empty() ? std::string(".") : ", and a copy of the file was kept as " + setup.keptAs);
  if (!message.empty())
    m_environment.log->AddMessage(Korva::Core::IMessageLog::kWarning, message.c_str(), 0);
}

void CPluginApplication::OfferAudioPreferences(const SAudioMIDISetupLoad& setup)
{
  Korva::GUI::SMessageBoxParameters box;
  box.parent = m_mainWindow.GetNativeWindow();
  // The box's title is its headline, the message the text under it.
  box.title = "Configure Audio Interface?";
  std::string message = "The audio/MIDI interfaces have not been configured yet.\n";
  if (setup.result == SAudioMIDISetupLoad::kUnreadable)
    message = "The audio/MIDI setup could not be read (" + setup.problem + ").\n" +
              (setup.keptAs.empty() ? std::string() : "It was kept as " + setup.keptAs + ".\n") +
              "The default settings are used.\n";
  else if (setup.result == SAudioMIDISetupLoad::kIncomplete)
    message = "The audio/MIDI setup was read only in part (" + setup.problem + ").\n" +
              (setup.keptAs.empty() ? std::string() : "A copy of it was kept as " + setup.keptAs + ".\n") +
              "The default settings are used for the rest.\n";
  message += "Do you want to open the audio preferences to set them up now?";
  box.message = message.c_str();
  box.buttons[0] = "Ok";
  box.buttons[1] = "Cancel";
  box.buttonCount = 2;
  if (Korva::GUI::ShowMessageBox(box) == 0)
    m_prefsWindow->Show();
}

void CPluginApplication::OfferAudioPreferencesForMissingDevice(const std::string& report)
{
  Korva::GUI::SMessageBoxParameters box;
  box.parent = m_mainWindow.GetNativeWindow();
  box.title = kMissingDeviceTitle;
  const std::string message = report + "\nDo you want to open the audio preferences to choose a device now?";
  box.message = message.c_str();
  box.buttons[0] = "Ok";
  box.buttons[1] = "Cancel";
  box.buttonCount = 2;
  if (Korva::GUI::ShowMessageBox(box) == 0)
    m_prefsWindow->Show();
}

void CPluginApplication::Fail(const char* reason)
{
  if (m_environment.log != nullptr)
    m_environment.log->AddMessage(Korva::Core::IMessageLog::kError, reason, 0);
}

int CPluginApplication::Quit()
{
  if (m_engineEventsTimer)
    m_mainWindow.GetTimerProvider().RemoveTimer(&m_engineEvents, false);
  m_engineEventsTimer = false;
  std::string failure;
  const int exitCode = SaveSetupAndStop(&failure) ? 0 : 1;
  // With a display the user is told before the window goes: the log may be
  // in the very folder that refused the setup.
  if (!failure.empty())
    Korva::GUI::ShowErrorMessage(m_mainWindow.GetNativeWindow(), failure.c_str(), "Audio/MIDI Setup Not Saved");
  if (m_prefsWindow != nullptr)
    m_prefsWindow->Close();
  m_mainWindow.Close();
  m_mainWindow.SetMenuBar(nullptr, nullptr);
  m_menuBar.reset();
  return exitCode;
}

void CPluginApplication::QuitWithoutDisplay()
{
  (void)SaveSetupAndStop();
}

// A setup that cannot be saved is lost with the program: said (failure,
// when given, receives what was said), and the exit code tells. Touches no
// window.
bool CPluginApplication::SaveSetupAndStop(std::string* failure)
{
  bool saved = true;
  std::string problem;
  if (m_prefsWindow != nullptr && !m_prefsWindow->SaveSetup(&problem))
  {
    const std::string message =
        "The audio/MIDI setup could not be saved to " + m_environment.setupPath + ": " + problem;
    Fail(message.c_str());
    if (failure != nullptr)
      *failure = message;
    saved = false;
  }
  m_engine.StopProcessing();
  return saved;
}

bool CPluginApplication::OpenDocument(const char* path)
{
  if (path == nullptr)
    return false;
  const char* dot = std::strrchr(path, '.');
  const char* slash = std::strrchr(path, '/');
  const bool hasExtension = dot != nullptr && (slash == nullptr || dot > slash);
  if (!hasExtension || std::strcmp(dot, kDocumentExtension) != 0)
  {
    const std::string message = std::string("Not a preset, not opened: ") + path;
    if (m_environment.log != nullptr)
      m_environment.log->AddMessage(Korva::Core::IMessageLog::kWarning, message.c_str(), 0);
    Alert(message, kDocumentErrorTitle);
    return false;
  }
  Plugin::CPresetsManager* presets = m_plugin->GetInternals().GetPresetsManager();
  if (presets != nullptr && presets->LoadPresetFile(path, "Init", -1))
    return true;
  // A document the user asked for must not fail unseen; the state it would
  // have replaced is kept.
  std::string message = std::string("The preset could not be opened: ") + path;
  if (presets != nullptr && !presets->GetLastLoadError().IsEmpty())
    message += std::string(" (") + presets->GetLastLoadError().GetString() + ")";
  if (m_environment.log != nullptr)
    m_environment.log->AddMessage(Korva::Core::IMessageLog::kError, message.c_str(), 0);
  Alert(message, kDocumentErrorTitle);
  return false;
}
} // namespace KorvaExt::StandAlonePlugin
