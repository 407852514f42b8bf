#pragma once

#include "Korva/AppEngine/SkinUI/CustomWidgets/ICustomWidget.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"

#include <memory>
#include <string>

namespace Korva::AppEngine {
class IAppGuiNotifier;
} // namespace Korva::AppEngine

namespace Korva::Audio::Plugin {
class CPluginSkinEditor;
class IAudioPlugin;
class IPluginEditor;
} // namespace Korva::Audio::Plugin

namespace Korva::Core {
template <typename X>
class IRefCountItem;
} // namespace Korva::Core

namespace Korva::GUI {
class IWidget;
} // namespace Korva::GUI

namespace Korva::System {
class ITimerProvider;
} // namespace Korva::System

namespace Korva::Audio::PluginHost {

// The editor of a cell's hosted plug-in shown inside a skin: it follows the
// cell's plug-in property, opens the plug-in's editor (or a skin-based
// generic one) in the native view of the skin, keeps its scale at the
// skin's zoom ("gui.actual_zoom"), shows and hides it with a skin
// parameter, gives it its idle time every 50 ms and reports its size to the
// layout, so that its place always has the editor's size.
//
// The editor is chosen from the plug-in each time: its own editor, unless
// the generic one is asked for ("use_generic_editor" with a skin path);
// without an own editor the generic one when a skin path is given; else
// none, and the place is 0 x 0. An editor that refuses to open leaves the
// place empty and says so in the log the widget was connected with.
//
// Threads: GUI thread only; the bound objects are the skin's GUI-side
// objects and the timers are the GUI's. No lock.
class CPluginEditorWidget : public AppEngine::ICustomWidget, public AppEngine::ICustomNative2DRenderer
{
public:
  struct SSettings
  {
    std::string pluginPropertyId;
    std::string showPluginParamId;
    std::string genericEditorSkinPath;
    bool useGenericEditor = false;
    bool keepOpen = false;
  };
  static constexpr int kIdlePeriodMs = 50;
  static constexpr const char kCurrentWidgetId[] = "korvaUI.current_widget";
  static constexpr const char kZoomParamId[] = "gui.actual_zoom";

  explicit CPluginEditorWidget(SSettings settings);
  CPluginEditorWidget(const CPluginEditorWidget&) = delete;
  CPluginEditorWidget& operator=(const CPluginEditorWidget&) = delete;
  ~CPluginEditorWidget() override;

  // ICustomWidget
  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;
  // True when the plug-in property was found as a custom property.
  bool Connect(AppEngine::IAppGuiConnect& connection) override;
  void Disconnect() override;
  AppEngine::ICustomNative2DRenderer* GetRenderer() override { return this; }
  // The editor's view takes its input natively.
  AppEngine::ICustomKeyboardHandler* GetKeyboardHandler() override { return nullptr; }
  AppEngine::ICustomMouseHandler* GetMouseHandler() override { return nullptr; }

  // ICustomNative2DRenderer: the editor's size; the editor draws itself.
  int GetWidth() const override { return static_cast<int>(m_width); }
  int GetHeight() const override { return static_cast<int>(m_height); }
  void SetWidth(int width) override { m_width = width; }
  void SetHeight(int height) override { m_height = height; }
  void Draw(cairo_t*, double, double) override {}
  bool IsTransparent() const override { return false; }
  bool IsOpaqueAt(int, int) const override { return true; }

  const SSettings& GetSettings() const { return m_settings; }
  // The editor open in the skin's view now, or null.
  Plugin::IPluginEditor* GetOpenEditor() const { return m_openEditor; }
  // The generic editor, once one was needed.
  Plugin::CPluginSkinEditor* GetGenericEditor() const { return m_generic.get(); }

private:
  Plugin::IAudioPlugin* GetHeldPlugin() const;
  // The choosing rule; attaches the plug-in to the generic editor when that
  // is the one.
  Plugin::IPluginEditor* ChooseEditor();
  Plugin::IPluginEditor* GetGenericEditorFor(Plugin::IAudioPlugin& plugin);
  bool IsHiddenByParam() const;

  void OnPluginChanged();
  void OnShowChanged();
  void OnZoomChanged();
  void OnIdle();
  void OnNativeViewChanged();
  void OnNativeViewDestroyed();

  // Disconnect without forgetting the log (Connect's first step).
  void Unbind();
  void UpdateVisibility();
  void UpdateSize();
  void OpenEditor(Plugin::IPluginEditor& editor);
  void CloseOpenEditor();
  void CloseEditor();
  void ListenToSize(Plugin::IPluginEditor& editor);
  void StopListeningToSize();
  void ReleaseHolder();
  void WatchWidget(bool watch);

  const SSettings m_settings;
  using Command = Core::TCommand<CPluginEditorWidget>;
  Command m_onPluginChanged{this, &CPluginEditorWidget::OnPluginChanged};
  Command m_onShowChanged{this, &CPluginEditorWidget::OnShowChanged};
  Command m_onZoomChanged{this, &CPluginEditorWidget::OnZoomChanged};
  Command m_onIdle{this, &CPluginEditorWidget::OnIdle};
  Command m_onNativeViewChanged{this, &CPluginEditorWidget::OnNativeViewChanged};
  Command m_onNativeViewDestroyed{this, &CPluginEditorWidget::OnNativeViewDestroyed};
  Command m_onSizeChanged{this, &CPluginEditorWidget::UpdateSize};

  System::ITimerProvider* m_timers = nullptr;     // not owned
  Core::IMessageLog* m_log = nullptr;             // not owned
  // The log of the connection, kept for the editors that refuse to open later.
  Core::IMessageLog* m_connectedLog = nullptr;    // not owned
  AppEngine::IAppGuiNotifier* m_notifier = nullptr; // not owned
  double m_width = 0;
  double m_height = 0;

  DataModel::IConstCaptureCustomProperty* m_property = nullptr; // not owned
  DataModel::IConstCaptureParam* m_show = nullptr;                    // not owned
  DataModel::IConstCaptureParam* m_zoom = nullptr;                    // not owned
  GUI::IWidget* m_widget = nullptr;                                    // not owned

  // One reference to the followed plug-in while it is followed.
  Core::IRefCountItem<Plugin::IAudioPlugin*>* m_holder = nullptr;
  // The editor whose size event m_onSizeChanged listens to, and the one
  // open in m_openView; both belong to the held plug-in (or are the
  // generic editor), which outlives them while it is held.
  Plugin::IPluginEditor* m_sizeSource = nullptr;
  Plugin::IPluginEditor* m_openEditor = nullptr;
  void* m_openView = nullptr;
  std::unique_ptr<Plugin::CPluginSkinEditor> m_generic;
};

} // namespace Korva::Audio::PluginHost
