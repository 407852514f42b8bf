#pragma once

#include <string>

#include "Korva/GUI/Native/CWindowBase.h"

namespace KorvaExt::StandAlonePlugin {
class CAudioMIDIEngine;

// The "Audio/MIDI Preferences" window. It owns the place of the engine's
// setup file ("audio-midi-setup.xml"): the application loads the setup
// through it at launch and saves it at quit, and the window saves it again
// each time it closes. The window is created once and kept for the run;
// every opening builds a fresh native window. GUI thread only.
class CPrefsWindow : public Korva::GUI::CWindow
{
public:
  static constexpr const char* kTitle = "Audio/MIDI Preferences";

  // The engine must outlive the window.
  CPrefsWindow(CAudioMIDIEngine& engine, std::string setupPath);
  ~CPrefsWindow() override;

  // The window's own Show(bool) stays reachable beside the action's Show.
  using CWindow::Show;
  // Opens the window (or brings it to the front) centred on the screen.
  void Show();
  // Without a native window this saves nothing: only a window that was open
  // saves on closing.
  void Close() override;
  bool LoadSetup();
  bool SaveSetup();
  const std::string& GetSetupPath() const { return m_setupPath; }

protected:
  bool CreateNative(Korva::Platform::NativeGUI::INativeWindow* parent) override;

private:
  CAudioMIDIEngine& m_engine;
  std::string m_setupPath;
};
} // namespace KorvaExt::StandAlonePlugin
