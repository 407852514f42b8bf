#pragma once

#include "Korva/AppEngine/PluginEditor/IEditorSkinHost.h"
#include "Korva/AppEngine/SkinUI/Hosting/CGUISkinWidget.h"

#include <string>
#include <utility>
#include <vector>

namespace Korva::Audio::Plugin {

// The editor's skin host over the skin widget of the skin UI layer: the
// widget loads and draws the skin in a native view, its skin data counts
// the gestures, its root gives the GUI thread's invoker and timers, and the
// toolkit's alerts and file dialogs stand over it.
//
// Not given by the widget, and so not done here: an explicit refresh of the
// skin (the skin follows its model's events).
class CSkinWidgetEditorHost : public IEditorSkinHost
{
public:
  CSkinWidgetEditorHost() = default;

  AppEngine::CGUISkinWidget& GetWidget() { return m_widget; }
  // The messages (type, text) of the last LoadSkin: its pre-parse's, then
  // its build's.
  const std::vector<std::pair<int, std::string>>& GetLastLoadMessages() const { return m_lastMessages; }

  bool HoldsSkin(const char* path, double scale) override;
  bool LoadSkin(const char* path, double scale, const CDefines& defines,
                const std::vector<AppEngine::CModelState>& states) override;
  void UnloadSkin() override { m_widget.UnloadSkin(); }
  void SetObjectsBuilder(CObjectsBuilder builder) override { m_objectsBuilder = std::move(builder); }
  void SaveModelState(AppEngine::CModelState& state, const Containers::IConstNamedAttributes* context) override;
  void ApplyModelState(const AppEngine::CModelState& state) override { m_widget.LoadModelState(state); }
  void RefreshSkin() override {}
  void SetModelActive(bool active) override { m_widget.GetModel().SetActive(active); }
  void EnableModel(bool enabled) override { m_widget.GetModel().EnableAll(enabled); }
  SkinInformation GetSkinInformation() override;
  AppEngine::ISkinUI* GetSkinUI() override { return &m_widget.GetSkinUI(); }
  void RegisterActionFactory(const char* name, AppEngine::ICustomActionFactory* factory, bool owned) override;
  void RemoveActionFactory(const char* name) override;
  void AddSkinObject(const char* name, Runtime::IDynamicObject* object, bool owned) override;
  void RegisterCustomWidgetFactory(const char* name, const AppEngine::ICustomWidgetFactory* factory,
                                   bool owned) override;
  Core::ICapture& GetCapture() override { return m_widget.GetSkinData(); }
  void SetUndoHistory(Serialization::IHistoryManager* history) override { m_widget.SetUndoHistory(history); }

  bool HasNativeView() override { return m_widget.HasNativeView(); }
  bool CreateView(void* parent) override;
  void DestroyView() override;
  void MoveView(void* parent) override;
  void* GetNativeView() override { return m_widget.GetNativeView(); }
  void ShowView(bool visible) override { m_widget.Show(visible); }
  void SetViewPosition(Core::C2DPoint position) override { m_widget.SetPosition(position); }
  void SetViewSize(Core::C2DSize size) override { m_widget.SetSize(size); }
  Core::C2DSize GetViewSize() override { return m_widget.GetSize(); }
  Core::IEventProvider& GetViewShownEvent() override { return m_widget.GetVisibilityChangedEvent(); }

  System::IThreadInvoker& GetInvoker() override { return m_widget.GetThreadInvoker(); }
  System::ITimerProvider& GetTimers() override { return m_widget.GetTimerProvider(); }
  Core::IMessageLog* GetMessageLog() override { return &m_widget.GetMessageLog(); }

  void ShowError(const char* text, const char* title) override;
  void ShowInformation(const char* text, const char* title) override;
  bool ChooseFile(bool forSaving, const char* title, const char* proposed, const char* typeName, const char* pattern,
                  Core::CCharString& chosen) override;

  bool ShowAboutSkin(const char* path, double zoom, const DSP::IConstFilterProductInfo* product,
                     const CDefines& variables) override;
  bool RunSettingsDialog(CPluginSettingsDialog& dialog, const char* title) override;
  GUI::IMenu* MakeMenu(const char* title) override;
  void PopUpMenu(const std::function<void(GUI::IMenu& menu)>& fill) override;

private:
  AppEngine::CGUISkinWidget m_widget;
  CObjectsBuilder m_objectsBuilder;
  std::vector<std::pair<int, std::string>> m_lastMessages;
};

} // namespace Korva::Audio::Plugin
