#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/GUI/Dialogs/CDialogBackground.h"
#include "Korva/GUI/InputTargets.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Platform/NativeGUI/NativeGUITypes.h"

#include <cstdint>
#include <memory>

namespace Korva::Audio::Plugin {
class IPluginEditor;
} // namespace Korva::Audio::Plugin

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::DataModel {
class IConstObjectInfo;
} // namespace Korva::DataModel

namespace Korva::Audio::PluginHost {

// The frame window of one plug-in editor (a hosted plug-in's own, the
// generic skin editor, or the product's skin editor): it opens the editor
// in its content view when the native window is made, fits itself to the
// editor's size whenever that changes, idles the editor every 50 ms, closes
// the editor when it goes, titles itself prefix + plug-in name + suffix, and
// hands the keys typed in it to the skin widget that owns it, so that the
// skin's shortcuts keep working while the editor has the focus.
//
// An editor that refuses to open leaves the window empty (at kEmptySize)
// with a message in the log, when one is set.
//
// Threads: GUI thread only; the idle timer runs on the window's timer
// provider, on the GUI thread. No lock.
class CPluginEditorWindow : public GUI::CWindow
{
public:
  static constexpr int kIdlePeriodMs = 50;
  // Titled, closable, minimisable, of fixed size, with its own background.
  static constexpr std::uint32_t kStyle =
      Platform::NativeGUI::kWindowTitleBar | Platform::NativeGUI::kWindowCloseBox |
      Platform::NativeGUI::kWindowMinimiseBox | Platform::NativeGUI::kWindowCustomBackground;
  static constexpr Core::C2DSize kEmptySize{320, 120};

  // owner: the skin widget the keys go to (null: none); not owned.
  explicit CPluginEditorWindow(GUI::IWidget* owner = nullptr);
  CPluginEditorWindow(const CPluginEditorWindow&) = delete;
  CPluginEditorWindow& operator=(const CPluginEditorWindow&) = delete;
  ~CPluginEditorWindow() override;

  // Shows editor (not owned; null only detaches the current one) in a new
  // native window inside parent (null: top level); info names the plug-in
  // in the title ("Plug-In" without). Answers whether the native window
  // was made; false for a null editor.
  bool SetEditor(Plugin::IPluginEditor* editor, const DataModel::IConstObjectInfo* info,
                 Platform::NativeGUI::INativeWindow* parent);
  // The same with the owner's window as the parent (top level for an owner
  // in a host's window); false, making nothing, when an owner is given that
  // lies in neither.
  bool SetEditorForOwner(Plugin::IPluginEditor* editor, const DataModel::IConstObjectInfo* info, GUI::IWidget* owner);
  Plugin::IPluginEditor* GetEditor() const { return m_editor; }
  bool IsEditorOpen() const { return m_editorOpen; }

  void SetTitlePrefix(const char* prefix);
  void SetTitleParts(const char* prefix, const char* suffix);
  void SetOwner(GUI::IWidget* owner) { m_keyEvents.SetOwner(owner); }
  void SetMessageLog(Core::IMessageLog* log) { m_log = log; }

  // Sizes the content to the editor; nothing when the sizes agree, so that
  // an editor reporting the size its view already has starts no resize.
  void FitToEditor();
  void Idle();
  // The view the editor opens in.
  GUI::IWidget& GetEditorView() { return m_content; }

  // The editor closes while its window is still whole: a plug-in's own
  // window inside ours must not be taken down under it by the server.
  void Close() override;
  bool OnNativeWindowShouldClose(Platform::NativeGUI::INativeWindow& window) override;

  GUI::IWidgetEventsTarget& GetEventsTarget() override { return m_windowEvents; }
  GUI::IKeyboardTarget& GetKeyboardTarget() override { return m_keyEvents; }

protected:
  bool CreateNative(Platform::NativeGUI::INativeWindow* parent) override;

private:
  // The window's life: the editor opens when the window is made and closes
  // when it goes; the idle timer runs in between.
  class CWindowEvents : public GUI::CNativeWidgetEventsHandler
  {
  public:
    explicit CWindowEvents(CPluginEditorWindow& window) : CNativeWidgetEventsHandler(nullptr), m_window(window) {}
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;
    void OnDestroy(const GUI::IEvent& event) override;
    void StopIdle();

  private:
    CPluginEditorWindow& m_window;
    Core::TCommand<CPluginEditorWindow> m_idle{&m_window, &CPluginEditorWindow::Idle};
    bool m_idling = false;
  };

  // Keys go to the owner's view; at most two nested forwards a direction,
  // against an owner that sends the key back.
  class CWindowKeyEvents : public GUI::IKeyboardTarget
  {
  public:
    CWindowKeyEvents() = default;
    CWindowKeyEvents(const CWindowKeyEvents&) = delete;
    CWindowKeyEvents& operator=(const CWindowKeyEvents&) = delete;
    ~CWindowKeyEvents() override { *m_alive = false; }
    void SetOwner(GUI::IWidget* owner) { m_owner = owner; }
    void OnKeyDown(const GUI::IKeyEvent& event) override { Forward(event, m_keyDownDepth); }
    void OnKeyUp(const GUI::IKeyEvent& event) override { Forward(event, m_keyUpDepth); }
    void OnCharacters(const GUI::IKeyEvent&) override {}
    bool HandlesKey(const GUI::IKeyEvent&) override { return m_owner != nullptr; }
    void OnFocusGained(const GUI::IEvent&) override {}
    void OnFocusLost(const GUI::IEvent&) override {}

  private:
    void Forward(const GUI::IKeyEvent& event, int& depth);

    GUI::IWidget* m_owner = nullptr; // not owned
    // False once the window went, which a forwarded key may make happen
    // (an undo that takes the window's plug-in out of its cell).
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    int m_keyUpDepth = 0;
    int m_keyDownDepth = 0;
  };

  bool OpenEditorInContent();
  void CloseEditor();
  void DetachEditor();
  void UpdateTitle();
  void ReportRefusedEditor() const;

  Plugin::IPluginEditor* m_editor = nullptr; // not owned
  bool m_editorOpen = false;
  Core::TCommand<CPluginEditorWindow> m_sizeChanged{this, &CPluginEditorWindow::FitToEditor};
  GUI::Dialogs::CDialogBackground m_content;
  CWindowEvents m_windowEvents{*this};
  CWindowKeyEvents m_keyEvents;
  Core::CCharString m_titlePrefix;
  Core::CCharString m_titleSuffix;
  Core::CCharString m_pluginName;
  Core::IMessageLog* m_log = nullptr; // not owned
};

} // namespace Korva::Audio::PluginHost
