#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Objects/Actions/TActionWrapper.h"
#include "Korva/GUI/Application/IApplication.h"
#include "Korva/Serialization/History/IHistoryManager.h"
#include "KorvaExt/StandAlonePlugin/CPluginEditorWindow.h"
#include "KorvaExt/StandAlonePlugin/Engine/AudioMIDISetupFile.h"
#include "KorvaExt/StandAlonePlugin/Engine/CAudioMIDIEngine.h"
#include "KorvaExt/StandAlonePlugin/SPluginDefinition.h"

namespace Korva::Audio::Plugin {
class CAudioPluginFromCore;
} // namespace Korva::Audio::Plugin
namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core
namespace Korva::GUI::Dialogs {
class CSplashScreen;
} // namespace Korva::GUI::Dialogs

namespace KorvaExt::StandAlonePlugin {
class CPrefsWindow;

// Where the program finds its devices and files; tests hand in their own.
struct SApplicationEnvironment
{
  // Not owned; they outlive the application.
  Korva::Audio::IO::IAudioSystem* audioSystem = nullptr;
  Korva::Audio::MIDIIO::IMIDISystem* midiSystem = nullptr;
  // Where launch and quit read and write the engine's setup.
  std::string setupPath;
  // "splash.png" is looked for in its "Resources" folder; empty: no splash.
  std::string dataFolder;
  // Launch failures and refused documents; may be null.
  Korva::Core::IMessageLog* log = nullptr;
  // A sine of this frequency on the device-less session's inputs (0: the
  // inputs are silent), for runs with no sound card.
  double testSignalHz = 0.0;
};

// The standalone program: the engine, the plug-in built from the product's
// definition for the format "App", the main window with its editor, the
// preferences window, the menus and the undo, redo and preferences actions.
//
// Launch order: the user default preset when one was saved, processor to
// the engine, device systems, preferences
// window, menus, then (without a splash) the main window, the setup, the
// devices and processing, and (with a splash) the main window last. A setup
// that could not be read asks "Configure Audio Interface?". Quit saves the
// setup, stops processing, closes the preferences window (which saves once
// more when it was open) and the main window, and deletes the menu bar.
//
// Main (GUI) thread only; the engine runs its own audio and MIDI threads.
class CPluginApplication : public Korva::GUI::IApplicationHandler
{
public:
  static constexpr const char* kFormatName = "App";
  static constexpr const char* kDocumentExtension = ".preset";

  CPluginApplication(const SPluginDefinition& definition, const SApplicationEnvironment& environment);
  CPluginApplication(const CPluginApplication&) = delete;
  CPluginApplication& operator=(const CPluginApplication&) = delete;
  ~CPluginApplication() override;

  // False, with the reason in the log, when the main window could not be
  // made. An engine that does not run is said in the log, and the program
  // runs on without sound. An unreadable setup is said in the log and in the
  // "Configure Audio Interface?" message.
  bool Launch(Korva::GUI::IApplication& application) override;
  // 1, with the reason in the log, when the setup could not be saved.
  int Quit() override;
  void QuitWithoutDisplay() override;
  const char* GetName() override;
  // Only names ending in ".preset" (case-sensitive), loaded with the
  // context "Init"; anything else answers false unread. A refusal is said in
  // the log and in an alert over the main window (those of the documents
  // the program starts with once it is shown).
  bool OpenDocument(const char* path) override;

  CAudioMIDIEngine& GetEngine() { return m_engine; }
  Korva::Audio::Plugin::CAudioPluginFromCore& GetPlugin() { return *m_plugin; }
  CPluginEditorWindow& GetMainWindow() { return m_mainWindow; }
  CPrefsWindow* GetPrefsWindow() const { return m_prefsWindow.get(); }
  Korva::GUI::IMenu* GetMenuBar() const { return m_menuBar.get(); }
  Korva::DataModel::Objects::IAction& GetUndoAction() { return m_undo; }
  Korva::DataModel::Objects::IAction& GetRedoAction() { return m_redo; }
  Korva::DataModel::Objects::IAction* GetPrefsAction() const { return m_prefsAction.get(); }
  const Korva::Audio::Plugin::PluginCreationRecord& GetCreationRecord() const { return m_record; }

private:
  using HistoryAction = Korva::DataModel::Objects::TActionWrapper<Korva::Serialization::IHistoryManager>;

  Korva::Audio::Plugin::PluginCreationRecord MakeCreationRecord(const SPluginDefinition& definition);
  // Writes the audio/MIDI setup and stops the engine; false when the setup
  // could not be written.
  bool SaveSetupAndStop(std::string* failure = nullptr);
  Korva::Serialization::IHistoryManager& GetHistory();
  bool ShowSplash(std::unique_ptr<Korva::GUI::Dialogs::CSplashScreen>& splash);
  void LoadUserDefault();
  void BuildMenus(Korva::GUI::IApplication& application);
  bool ShowMainWindow();
  // The product's name, version, maker and copyright in the about box.
  void ShowAbout();
  void FitEditorZoomToScreen();
  void ReportSetupLoad(const SAudioMIDISetupLoad& setup);
  void OfferAudioPreferences(const SAudioMIDISetupLoad& setup);
  // A device the setup names that is not there at the start (a JACK server
  // not running, a card unplugged): the engine runs without it, which the
  // user would otherwise only hear. Said over the main window, offering the
  // preferences.
  void OfferAudioPreferencesForMissingDevice(const std::string& report);
  // The engine's events of its blocks; a session that ended by itself is
  // said in an alert too.
  void DeliverEngineEvents();
  void Fail(const char* reason);
  // An alert over the main window, or once it is shown when it is not yet.
  void Alert(const std::string& message, const char* title);
  void ShowHeldAlerts();

  SApplicationEnvironment m_environment;
  CAudioMIDIEngine m_engine;
  Korva::Audio::Plugin::PluginCreationRecord m_record;
  std::unique_ptr<Korva::Audio::Plugin::CAudioPluginFromCore> m_plugin;
  CPluginEditorWindow m_mainWindow;
  std::unique_ptr<CPrefsWindow> m_prefsWindow;
  std::unique_ptr<Korva::GUI::IMenu> m_menuBar;
  HistoryAction m_undo;
  HistoryAction m_redo;
  std::unique_ptr<Korva::DataModel::Objects::TActionWrapper<CPrefsWindow>> m_prefsAction;
  // Fires the events of the engine's blocks on this thread.
  Korva::Core::TCommand<CPluginApplication> m_engineEvents{this, &CPluginApplication::DeliverEngineEvents};
  bool m_engineEventsTimer = false;
  // The alerts said before the main window was shown (message, title).
  std::vector<std::pair<std::string, const char*>> m_heldAlerts;
  bool m_launched = false;
};
} // namespace KorvaExt::StandAlonePlugin
