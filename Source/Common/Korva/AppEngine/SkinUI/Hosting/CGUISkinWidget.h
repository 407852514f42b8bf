#pragma once

#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/AppEngine/SkinUI/CSkinUIFactory.h"
#include "Korva/AppEngine/SkinUI/Hosting/CGUISkinData.h"
#include "Korva/AppEngine/SkinUI/Hosting/CInternalSkinLightWidget.h"
#include "Korva/AppEngine/SkinUI/Hosting/CRunningSkinLog.h"
#include "Korva/AppEngine/SkinUI/ISkinWidget.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Lifetime/THolder.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/GUI/LightWidget/CLightWidgetAdapter.h"
#include "Korva/GUI/Resources/CResourcesManager.h"
#include "Korva/Runtime/IDynamicObject.h"
#include "Korva/System/Invokers/CThreadInvokerSerializer.h"
#include "Korva/System/Invokers/CThreadedTimer.h"
#include "Korva/System/Invokers/CTimerSerializer.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Serialization {
class IHistoryManager;
} // namespace Korva::Serialization

namespace Korva::AppEngine {
class CModelState;
class ISkinModelExposure;

// The system widget that shows one skin in a window of the host (the
// plug-in editor, the about box, a settings dialog). It owns what a live
// skin needs: its root light widget, the skin data with the model, the
// parser and the loader, the message log, the timers and the model thread.
//
// Life: created empty → loaded (LoadSkinFile/LoadSkinText; started at once
// when the native view exists, else when it is created) → stopped (view
// destroyed) → unloaded (UnloadSkin, or a failed load, which leaves the
// skin data cleared). A host unloads before it loads again; the same loader
// and model serve the next skin.
//
// A load fails when the loader fails or logged any error: the skin data is
// then cleared, and the load report goes to the user (show messages) and to
// the log file (a log path) as the skin's options say. The log is cleared
// after every load; the messages of the last load stay readable through
// GetLastLoadMessages. Between loads the log takes what the running skin
// reports (its actions' runs, the editor's menus); a load begins by
// dropping those, so it is judged and reported on its own messages (and on
// those of what runs between its pre-pass and its build).
//
// Undo: one user gesture (from the first begin of a capture in the skin to
// its last end) records one step in the undo history when it changed the
// model, none when it did not; restoring a state (LoadModelState) or a
// history's own restore is no edit.
//
// Opacity o maps to the window's alpha 220/255 o + 35/255 and back, so an
// opacity of 0 leaves the window faintly visible; without a window the
// value is only stored.
//
// Threads: the GUI thread, except the timers of a skin with refresh priority
// 1 or 2 (their own clock thread, delivered through the GUI invoker) and the
// model's change notices, which may come from the model thread's commands:
// the edit flag is exchanged atomically.
class CGUISkinWidget : public Core::THolder<CInternalSkinLightWidget, 0>,
                       public GUI::CLightWidgetAdapter,
                       public ISkinWidget
{
public:
  // initFactory (may be null, not owned): how the model's custom
  // properties are made.
  explicit CGUISkinWidget(DataModel::Objects::ICustomPropertyInitFactory* initFactory = nullptr);
  CGUISkinWidget(const CGUISkinWidget&) = delete;
  CGUISkinWidget& operator=(const CGUISkinWidget&) = delete;
  ~CGUISkinWidget() override;

  // state (may be null): saved values restored at the end of the build.
  [[nodiscard]] bool LoadSkinFile(const char* path, CModelState* state, double zoom);
  [[nodiscard]] bool LoadSkinText(const char* text, CModelState* state, double zoom);
  // The model pre-pass alone: the identifiers the skin asks for, or null
  // on failure (reported as a load is). The next load skips its pre-pass.
  const ISkinModelExposure* PreParseSkinFile(const char* path);
  void UnloadSkin();
  bool IsSkinLoaded(const char* pathOrText, double zoom) const;
  bool IsLoaded() const override { return m_loadedZoom != 0.0; }
  void SaveModelState(CModelState& state, const Containers::IConstNamedAttributes* context = nullptr) const;
  // Not an edit: no undo step follows.
  void LoadModelState(const CModelState& state);
  // Creates the native view inside the parent (a widget or a native view).
  using CLightWidgetAdapter::CreateIn;
  bool CreateIn(Platform::NativeGUI::INativeView* parentView);
  void SetCustomPropertyInitFactory(DataModel::Objects::ICustomPropertyInitFactory* factory);
  // A variable the next skin reads ("SOFTWARE_NAME", say).
  void SetSkinVariable(const char* name, const char* value);
  // An object every skin loaded from now on finds in its model under name,
  // as the widget's own script objects are (an owned one lives as long as
  // the widget). An object the editor's builder entered first under that
  // name keeps it; a skin declaring the name fails to load, its duplicate
  // identifier reported as any other.
  void AddExtraObject(const char* name, Runtime::IDynamicObject* object, bool owned);

  // The undo history (not owned, may be null) and the notice of each step.
  void SetUndoHistory(Serialization::IHistoryManager* history) { m_history = history; }
  Serialization::IHistoryManager* GetUndoHistory() const { return m_history; }
  Core::IEventProvider& GetEditedEvent() { return m_edited; }
  // What runs on a right click when the skin sets no command of its own.
  void SetDefaultRightClickCommand(Core::ICommand* command, bool own);

  CGUISkinData& GetSkinData() { return m_skinData; }
  const CGUISkinData& GetSkinData() const { return m_skinData; }
  CSkinModel& GetModel() { return m_skinData.GetModel(); }
  CSkinUIFactory& GetLoader() { return m_loader; }
  CSkinParser& GetParser() { return m_parser; }
  CoreUtilities::CMemMessageLog& GetMessageLog() { return m_log; }
  // "type:text" lines of the last load's messages, errors are type 0.
  const std::vector<std::pair<int, std::string>>& GetLastLoadMessages() const { return m_lastMessages; }
  int GetLastLoadErrorCount() const { return m_lastErrors; }
  CInternalSkinLightWidget& GetRootWidget() { return GetHeld(); }
  double GetLoadedZoom() const { return m_loadedZoom; }
  int GetRefreshPriority() const override { return m_skinData.GetRefreshPriority(); }
  // Which timer provider the model's timers run on now.
  System::ITimerProvider* GetCurrentTimerProvider() const { return m_timerSerializer.GetTimerProvider(); }

  // ISkinWidget
  ISkinUI& GetSkinUI() override { return m_skinData; }
  GUI::IWidget* GetSystemWidget() override { return this; }
  GUI::ILightWidget* GetLightWidget() override { return &GetHeld(); }
  void SetShowInfo(bool show) override { m_showInfo = show; }
  void SetShowWarnings(bool show) override { m_showWarnings = show; }
  void SetShowMessages(bool show) override { m_showMessages = show; }
  void SetLogFilePath(const char* path) override { m_logFilePath = path != nullptr ? path : ""; }
  void SetName(const char* name) override { m_name = name != nullptr ? name : ""; }
  void SetAuthor(const char* author) override { m_author = author != nullptr ? author : ""; }
  void SetComment(const char* comment) override { m_comment = comment != nullptr ? comment : ""; }
  void SetEngineVersion(const char* version) override { m_engineVersion = version != nullptr ? version : ""; }
  void SetLanguageVersion(const char* version) override { m_languageVersion = version != nullptr ? version : ""; }
  const std::string& GetAuthor() const { return m_author; }
  const std::string& GetComment() const { return m_comment; }
  const std::string& GetName() const { return m_name; }
  const std::string& GetLanguageVersion() const { return m_languageVersion; }
  const std::string& GetEngineVersion() const { return m_engineVersion; }
  bool GetShowInfo() const { return m_showInfo; }
  bool GetShowWarnings() const { return m_showWarnings; }
  bool GetShowMessages() const { return m_showMessages; }
  const std::string& GetLogFilePath() const { return m_logFilePath; }
  // 0 default (the GUI timer), 1 normal and 2 high (a clock thread).
  void SetRefreshPriority(int priority) override;
  void SetRightClickAction(const DataModel::Objects::IConstAction* action, bool owned) override;
  const DataModel::Objects::IConstAction* GetRightClickAction() const override { return m_rightClickAction; }
  // Takes the graphics, drawn under the skin at its size (null: nothing).
  void SetBackgroundGraphics(Graphics::I2DGraphics* graphics) override;
  // The skin's root draws the background itself: the loader's root gets
  // none to draw a second time.
  Graphics::I2DGraphics* GetBackgroundGraphics() const override { return nullptr; }
  Graphics::I2DGraphics* GetSkinBackground() const { return m_background; }
  void SetWindowOpacity(double opacity) override;
  double GetWindowOpacity() const override;
  Core::IEventProvider& GetWindowOpacityChangedEvent() override { return m_opacityChanged; }
  Core::IEventProvider& GetLoadedChangedEvent() override { return m_loadedChanged; }
  bool IsActive() const override { return m_skinData.IsActive(); }
  Core::IEventProvider& GetActiveChangedEvent() override { return m_skinData.GetActiveChangedEvent(); }
  using ISkinWidget::SetRightClickCommand;
  void SetRightClickCommand(Core::ICommand* command, bool own) override;
  Core::ICommand* GetRightClickCommand() const override;

  // The adapter's native notices: created, destroyed, shown in a window.
  bool OnCreate(const GUI::IWindowCreateEvent& event) override;
  void OnDestroy(const GUI::IEvent& event) override;
  void OnNativeEvent(const GUI::IEvent& event) override;
  GUI::IWidgetEventsTarget& GetWidgetEventsTarget() { return *this; }

  // The alpha a window shows for an opacity, and back.
  static float AlphaOfOpacity(double opacity);
  static double OpacityOfAlpha(float alpha);

private:
  template <class Load>
  bool RunLoad(Load load, const char* path, const std::string& source, double zoom);
  void RegisterScriptObjects();
  void RegisterExtraObjects();
  int CountErrors() const;
  // What the running skin reported is not the next load's.
  void DropRunningSkinMessages() { m_log.Clear(); }
  // Shows and writes the report, keeps the messages, clears the log.
  void ReportAndClearLog(const char* path);
  void Start();
  void Stop();
  // Timers and model thread off, the skin data cleared.
  void ClearSkin();
  void PurgeResources();
  // Holds the images scripts load by name to the folders the skin's files
  // may come from: the skin's own folder (path's, when loaded from a file)
  // and the parser's data folders.
  void ConfineResources(const char* path);
  void FollowSkinRoot(bool follow);
  void OnSkinRootSizeChanged();
  void OnModelChanged();
  void OnCaptureBegan();
  void OnCaptureEnded();
  void SetLoadedZoom(double zoom);

  struct CExtraObject
  {
    std::string name;
    Runtime::IDynamicObject* object;
    std::unique_ptr<Runtime::IDynamicObject> owned;
  };

  // Before the skin data: each skin's model borrows them until it goes.
  std::vector<CExtraObject> m_extraObjects;
  GUI::CResourcesManagerProxy m_resources;
  CRunningSkinLog m_log;
  Core::TCommand<CGUISkinWidget> m_modelChanged{this, &CGUISkinWidget::OnModelChanged};
  Core::TCommand<CGUISkinWidget> m_captureBegan{this, &CGUISkinWidget::OnCaptureBegan};
  Core::TCommand<CGUISkinWidget> m_captureEnded{this, &CGUISkinWidget::OnCaptureEnded};
  // 1 once the model changed since the gesture began.
  std::atomic<int32_t> m_editFlag{0};
  std::string m_author;
  std::string m_name;
  std::string m_comment;
  std::string m_languageVersion;
  std::string m_engineVersion;
  bool m_showWarnings = true;
  bool m_showInfo = false;
  bool m_showMessages = true;
  std::string m_logFilePath;
  Core::CEventProvider m_opacityChanged;
  Core::CEventProvider m_loadedChanged;
  System::CThreadedTimer m_threadedTimer;
  System::CTimerSerializer m_timerSerializer;
  System::CThreadInvokerSerializer m_modelThread;
  CGUISkinData m_skinData;
  CSkinParser m_parser;
  CSkinUIFactory m_loader;
  std::string m_preParsedPath;
  std::string m_loadedSource;
  double m_loadedZoom = 0.0;
  float m_savedWindowAlpha = 1.0f;
  double m_opacity = 1.0;
  Serialization::IHistoryManager* m_history = nullptr;
  Core::CEventProvider m_edited;
  const DataModel::Objects::IConstAction* m_rightClickAction = nullptr;
  // The graphics the root's wrapper holds (owned there), or null.
  Graphics::I2DGraphics* m_background = nullptr;
  GUI::ILightWidget* m_followedRoot = nullptr;
  Core::TCommand<CGUISkinWidget> m_rootSizeListener{this, &CGUISkinWidget::OnSkinRootSizeChanged};
  std::vector<std::pair<int, std::string>> m_lastMessages;
  int m_lastErrors = 0;
};
} // namespace Korva::AppEngine
