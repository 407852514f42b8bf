#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Korva/Core/Events/TCommand.h"
#include "Korva/GUI/Dialogs/CDialogBackground.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/Widgets/CButton.h"
#include "Korva/GUI/Widgets/CTabWidget.h"
#include "KorvaExt/StandAlonePlugin/Engine/AudioMIDISetupFile.h"
#include "KorvaExt/StandAlonePlugin/Preferences/CGeneralPrefsPane.h"
#include "KorvaExt/StandAlonePlugin/Preferences/CMIDIDevicesSelectPane.h"

namespace KorvaExt::StandAlonePlugin {
class CAudioMIDIEngine;

// The "Audio/MIDI Preferences" window: the tabs "General", "MIDI In" and
// "MIDI Out" over the engine's settings, and an "Ok" button. Every change
// acts on the engine at once, so there is no cancel. It owns the place of
// the engine's setup file ("audio-midi-setup.xml"): the application loads
// the setup through it at launch and saves it at quit, and the window saves
// it again each time it closes, whichever way (Ok, Escape, the close box,
// Close). The window object is kept for the run; every opening builds its
// controls afresh and comes back to the tab last shown. GUI thread only.
class CPrefsWindow : public Korva::GUI::CWindow
{
public:
  static constexpr const char* kTitle = "Audio/MIDI Preferences";
  static constexpr int kGeneralTab = 0;
  static constexpr int kMIDIInTab = 1;
  static constexpr int kMIDIOutTab = 2;

  // The engine must outlive the window, and so must learnSource (the
  // plug-in's last received MIDI message, or null), which only the General
  // page's tap tempo dialog reads.
  CPrefsWindow(CAudioMIDIEngine& engine, std::string setupPath,
               Korva::Audio::Plugin::IConstMIDICCMessage* learnSource = nullptr);
  ~CPrefsWindow() override;

  // The window's own Show(bool) stays reachable beside the action's Show.
  using CWindow::Show;
  // Opens the window centred on the screen, or only brings an open one to
  // the front (its controls are not rebuilt).
  void Show();
  bool LoadSetup();
  // The same, telling what was found (an unreadable file is moved aside).
  SAudioMIDISetupLoad LoadSetupFile();
  // problem, when given, receives why the setup could not be saved.
  bool SaveSetup(std::string* problem = nullptr);
  const std::string& GetSetupPath() const { return m_setupPath; }

  Korva::GUI::Widgets::CTabWidget& GetTabs() { return m_tabs; }
  Korva::GUI::Widgets::CButton& GetOkButton() { return m_ok; }
  CGeneralPrefsPane& GetGeneralPane() { return m_generalPage; }
  CMIDIDevicesSelectPane& GetMIDIInPane() { return m_midiInPage; }
  CMIDIDevicesSelectPane& GetMIDIOutPane() { return m_midiOutPage; }

protected:
  bool CreateNative(Korva::Platform::NativeGUI::INativeWindow* parent) override;
  // Releases the controls and saves the setup, for every way of closing.
  void OnNativeDestroy() override;

private:
  bool CreateContent();
  // Posted by the click, so the window is not closed from inside its own
  // button's click notification.
  void OnOkClicked();
  void OnOk();

  CAudioMIDIEngine& m_engine;
  std::string m_setupPath;
  // The native views below exist only while the native window exists.
  std::unique_ptr<Korva::GUI::CWidget> m_content;
  Korva::GUI::Widgets::CTabWidget m_tabs;
  CGeneralPrefsPane m_generalPage;
  CMIDIDevicesSelectPane m_midiInPage;
  CMIDIDevicesSelectPane m_midiOutPage;
  Korva::GUI::Widgets::CButton m_ok;
  Korva::Core::TCommand<CPrefsWindow> m_okClick{this, &CPrefsWindow::OnOkClicked};
  Korva::Core::TCommand<CPrefsWindow> m_okCommand{this, &CPrefsWindow::OnOk};
};
} // namespace KorvaExt::StandAlonePlugin
