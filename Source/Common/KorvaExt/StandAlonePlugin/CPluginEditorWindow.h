#pragma once

#include "Korva/Core/Geometry/C2DSize.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/GUI/Dialogs/CDialogBackground.h"
#include "Korva/GUI/Menus/CMenuBarWidget.h"
#include "Korva/GUI/Native/CWindowBase.h"

namespace Korva::Audio::Plugin {
class IPluginEditor;
} // namespace Korva::Audio::Plugin

namespace KorvaExt::StandAlonePlugin {
// The standalone program's main window: a titled window that shows the
// plug-in's editor, under the application's menu bar once it is given (X11
// has no menu bar of its own), and takes the editor's size whenever that
// changes (a new zoom), moving back onto the screen as far as it can. A
// plug-in without an editor gets an empty content of the default size. GUI
// thread only.
class CPluginEditorWindow : public Korva::GUI::CWindow
{
public:
  static constexpr Korva::Core::C2DSize kDefaultContentSize{800, 600};

  CPluginEditorWindow() = default;
  ~CPluginEditorWindow() override;

  // Creates the native window at top level (once), titled, sized to the
  // editor, and opens the editor (null: none) in it. False when the native
  // window could not be made.
  bool SetEditor(Korva::Audio::Plugin::IPluginEditor* editor, const char* title);
  Korva::Audio::Plugin::IPluginEditor* GetEditor() const { return m_editor; }
  // Closes the editor, then opens it again in the same view taking its new
  // size (one it can only tell by loading again, as a zoom changed while it
  // was closed, which is then no undo step).
  void CloseEditor();
  void OpenEditor();
  // By how much the editor may grow (above 1) or must shrink (below 1) for
  // the whole window, with room for a window manager's frame around it, to
  // fit the primary screen.
  double GetScreenFitRatio() const;
  // The largest editor the window holds with its frame and menu bar on the
  // primary screen.
  Korva::Core::C2DSize GetRoomForEditor() const;
  // The main menu along the top (null: none); not owned, it must outlive the
  // window or be taken away first. The editor moves below it.
  void SetMenuBar(Korva::GUI::IMenu* menu, const char* applicationName);
  Korva::GUI::CMenuBarWidget& GetMenuBar() { return m_menuBar; }

protected:
  bool CreateNative(Korva::Platform::NativeGUI::INativeWindow* parent) override;
  void OnNativeDestroy() override;
  // Keys no view took: the menu bar's keys (F10, Alt and its mnemonics)
  // and the menu's key equivalents first.
  void OnNativeKeyEvent(const Korva::Platform::NativeGUI::SKeyEvent& event) override;

private:
  bool CreateContent();
  void LayOutContent(const Korva::Core::C2DSize& editorSize);
  void OnEditorSizeChanged();
  void KeepOnScreen();
  int GetMenuBarHeight() const { return m_menuBar.GetMenu() != nullptr ? Korva::GUI::CMenuBarWidget::kHeight : 0; }

  Korva::Audio::Plugin::IPluginEditor* m_editor = nullptr;
  bool m_editorOpen = false;
  Korva::GUI::CMenuBarWidget m_menuBar;
  // The view the editor opens in, below the menu bar.
  Korva::GUI::Dialogs::CDialogBackground m_editorHost;
  Korva::Core::C2DSize m_editorSize = kDefaultContentSize;
  Korva::Core::TCommand<CPluginEditorWindow> m_editorSizeChanged{this, &CPluginEditorWindow::OnEditorSizeChanged};
};
} // namespace KorvaExt::StandAlonePlugin
