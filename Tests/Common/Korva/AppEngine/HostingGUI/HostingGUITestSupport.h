#pragma once

// What the editor widget and window tests share: an editor that records how
// it is driven, a cell value over a test plug-in that offers it, the skin's
// GUI connection over the hosting actions' test model, timers the test
// ticks, and the light widget's notifier.

#include "../HostingActions/HostingActionsTestSupport.h"
#include "Korva/AppEngine/CustomActions/IAppGuiNotifier.h"
#include "Korva/AppEngine/CustomActions/IAppModelConnect.h"
#include "Korva/AppEngine/ObjectsDictionary/AppObjectIds.h"
#include "Korva/AppEngine/SkinUI/CustomWidgets/ICustomWidget.h"
#include "Korva/Audio/Plugin/Editor/IPluginEditor.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/GUI/Dialogs/CDialogBackground.h"
#include "Korva/GUI/Native/CGenericWindow.h"
#include "Korva/Runtime/CDynamicObject.h"
#include "Korva/System/Invokers/ITimerProvider.h"
#include "Platform/NativeGUI/INativeView.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace Korva::Audio::PluginHost::Testing {

class CLambdaCommand : public virtual Core::ICommand
{
public:
  explicit CLambdaCommand(std::function<void()> run) : m_run(std::move(run)) {}
  void Execute() override { m_run(); }

private:
  std::function<void()> m_run;
};

// A hosted plug-in's editor: a size it reports, the views it opened in.
class CFakeHostedEditor : public Plugin::IPluginEditor
{
public:
  Core::C2DSize GetSize() const override { return isOpen ? size : Core::C2DSize(0, 0); }
  Core::IEventProvider& GetSizeChangedEvent() override { return sizeChanged; }
  bool Open(void* parentView) override
  {
    ++opens;
    if (refuses || parentView == nullptr)
      return false;
    isOpen = true;
    parent = parentView;
    sizeChanged.Notify();
    return true;
  }
  void Close() override
  {
    if (!isOpen)
      return;
    ++closes;
    isOpen = false;
    parent = nullptr;
  }
  bool SetScaleFactor(double factor) override
  {
    scale = factor;
    return true;
  }
  void Idle() override { ++idles; }
  // The plug-in asks for a new size, as its editor does.
  void Resize(int width, int height)
  {
    size = Core::C2DSize(width, height);
    sizeChanged.Notify();
  }

  Core::C2DSize size{400, 300};
  bool refuses = false;
  bool isOpen = false;
  void* parent = nullptr;
  int opens = 0;
  int closes = 0;
  int idles = 0;
  double scale = 0;
  Core::CEventProvider sizeChanged;
};

// A parameters test plug-in with that editor (null: none of its own).
class CEditorTestPlugin : public Korva::Testing::CParamsTestPlugin
{
public:
  CEditorTestPlugin(std::shared_ptr<Korva::Testing::STestPluginLog> log, CFakeHostedEditor* editor)
      : CParamsTestPlugin(AppEngine::HostingActions::Testing::CParamsPluginValue::Infos(2), std::move(log)),
        m_editor(editor)
  {}
  Plugin::IPluginEditor* GetEditor() override { return m_editor; }

private:
  CFakeHostedEditor* m_editor;
};

// A cell value holding such a plug-in; clones share it.
class CEditorCellValue : public CAudioPluginPropertyValue
{
public:
  CEditorCellValue(std::shared_ptr<Korva::Testing::STestPluginLog> log, CFakeHostedEditor* editor)
  {
    AttachPlugin(new CEditorTestPlugin(std::move(log), editor));
  }
  DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CEditorCellValue(*this); }
  const char* GetTypeId() const override { return "{6A1F0C37-2E9B-4D55-8C11-4B7E93D0A2F8}"; }
  const char* GetPluginName() const override { return "Editor Test"; }
  const char* GetPluginId() const override { return "editor"; }
  const char* GetPluginPath() const override { return ""; }
  void ConnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void DisconnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void ReloadPlugin() override {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return WriteOptions(stream); }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }

private:
  CEditorCellValue(const CEditorCellValue&) = default;
};

// Timers that run when the test ticks them.
class CTickedTimers : public System::ITimerProvider
{
public:
  void AddTimer(int periodMs, Core::ICommand* command) override { timers.push_back({periodMs, command}); }
  void RemoveTimer(Core::ICommand* command, bool deleteIt) override
  {
    timers.erase(std::remove_if(timers.begin(), timers.end(), [command](const auto& t) { return t.second == command; }),
                 timers.end());
    if (deleteIt)
      delete command;
  }
  void Tick()
  {
    for (const auto& timer : std::vector<std::pair<int, Core::ICommand*>>(timers))
      timer.second->Execute();
  }
  std::vector<std::pair<int, Core::ICommand*>> timers;
};

// The light widget hosting the custom widget: it reads the renderer's size
// when told to, as the skin's wrapper does.
class CRecordingNotifier : public AppEngine::IAppGuiNotifier
{
public:
  void InvalidateRect(int, int, int, int) override {}
  void UpdateSize() override
  {
    ++updates;
    if (renderer != nullptr)
      sizes.emplace_back(renderer->GetWidth(), renderer->GetHeight());
  }
  AppEngine::ICustomNative2DRenderer* renderer = nullptr;
  int updates = 0;
  std::vector<Core::C2DSize> sizes;
};

// The skin's view in an off-screen window, published as
// "korvaUI.current_widget" the way the skin model does during a connection.
struct SSkinView
{
  SSkinView()
  {
    window.SetStyle(Platform::NativeGUI::kWindowTitleBar);
    window.SetSize(Core::C2DSize(800, 600));
    EXPECT_TRUE(window.Create(static_cast<Platform::NativeGUI::INativeWindow*>(nullptr)));
    view.SetSize(Core::C2DSize(800, 600));
    EXPECT_TRUE(view.Create(static_cast<GUI::IWindow&>(window)));
  }
  ~SSkinView() { window.Close(); }
  GUI::CGenericWindow window;
  GUI::Dialogs::CDialogBackground view;
};

// The GUI connection of a skin over the hosting test model.
class CGuiConnection : public AppEngine::IAppGuiConnect
{
public:
  explicit CGuiConnection(AppEngine::Testing::CActionTestModel& model) : m_model(model) {}
  Runtime::IDynamicObject* GetObject(const char* id) override { return m_model.GetObject(id); }
  System::IThreadInvoker* GetThreadInvoker() override { return m_model.GetThreadInvoker(); }
  System::ITimerProvider* GetTimerProvider() override { return &timers; }
  GUI::IWidget* GetWidget() override { return widget; }
  AppEngine::IAppGuiNotifier* GetNotifier() override { return &notifier; }

  void PublishWidget(GUI::IWidget& host)
  {
    widget = &host;
    auto* current = new Runtime::CDynamicObject();
    current->AddInterface(new Core::TOwnership<GUI::IWidget>(&host, Core::TOwnership<GUI::IWidget>::Borrowed),
                          Runtime::TInterfaceTraits<GUI::IWidget>::GetInterfaceId());
    EXPECT_TRUE(m_model.objects.AddObject("korvaUI.current_widget", current, true));
  }
  // Lends the model's log for Connect only, as the skin model does.
  bool Connect(AppEngine::ICustomWidget& custom)
  {
    notifier.renderer = custom.GetRenderer();
    Core::IMessageLog* previous = custom.SetMessageLog(&m_model.log);
    const bool connected = custom.Connect(*this);
    custom.SetMessageLog(previous);
    return connected;
  }

  CTickedTimers timers;
  CRecordingNotifier notifier;
  GUI::IWidget* widget = nullptr;

private:
  AppEngine::Testing::CActionTestModel& m_model;
};

} // namespace Korva::Audio::PluginHost::Testing
