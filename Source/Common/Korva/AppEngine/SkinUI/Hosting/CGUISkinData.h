#pragma once

#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinUI/Hosting/CWidgetOpenList.h"
#include "Korva/AppEngine/SkinUI/ISkinUI.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::DataModel::Objects {
class ICustomPropertyInitFactory;
} // namespace Korva::DataModel::Objects

namespace Korva::AppEngine {

// The runtime registry behind the GUI of one skin: it owns the skin's
// model, counts the gestures of every control of the skin (and of its
// sub-skins), keeps what the element handler made so that it is stopped and
// released in a fixed order, and tracks whether the skin is started.
//
// Stop work (the owner's Stop, and a parent's stop reaching its children):
// the native objects go, then the native views of the system widgets, then
// the stop commands run.
//
// Disconnect: the capture sources are let go, the open list leaves its
// parent and is emptied, the clear commands run, the model disconnects, the
// skin stops counting as started, the top-level cells stop laying out, every
// light widget is forgotten by its input manager and leaves its parent, and
// the disconnect handlers are disconnected and deleted.
//
// ClearAll (after a failed load, at unload, at destruction): stop work,
// Disconnect, the model's objects go, then the top-level cells (last
// first), the clear handlers are disconnected, the native objects, system
// widgets and light widgets are deleted (each list last first) and the font
// files are unregistered. Running it twice is harmless.
//
// GUI thread only. Capture sources are expected to raise their events on
// the GUI thread (the model's proxies marshal them): the count is a plain
// integer.
class CGUISkinData : public ISkinUI
{
public:
  // None is owned; all may be null. With a parent the skin data follows the
  // parent's activity and stops with it, and takes its GUI-thread invoker.
  CGUISkinData(System::ITimerProvider* timers, System::IThreadInvoker* invoker, ISkinUI* parent,
               DataModel::Objects::ICustomPropertyInitFactory* initFactory, Core::IMessageLog* log);
  // Without a parent and an init factory (the former skin data's form).
  CGUISkinData(System::ITimerProvider* timers, System::IThreadInvoker* invoker, Core::IMessageLog* log)
      : CGUISkinData(timers, invoker, nullptr, nullptr, log)
  {}
  CGUISkinData(const CGUISkinData&) = delete;
  CGUISkinData& operator=(const CGUISkinData&) = delete;
  ~CGUISkinData() override;

  // ICapture
  Core::IEventProvider& GetBeginCaptureEvent() override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_endCapture; }
  bool IsCapturing() const override { return m_captureCount > 0; }
  void BeginCapture() override;
  void EndCapture() override;
  int GetCaptureCount() const { return m_captureCount; }

  // ISkinUI
  CSkinModel& GetModel() override { return *m_model; }
  const CSkinModel& GetModel() const { return *m_model; }
  double GetScaleX() const override { return m_scaleX; }
  double GetScaleY() const override { return m_scaleY; }
  void AddLightWidget(GUI::ILightWidget* widget) override;
  void AddWidget(GUI::IWidget* widget) override;
  void AddSystemWidget(GUI::IWidget* widget) { AddWidget(widget); }
  const std::vector<std::unique_ptr<GUI::IWidget>>& GetSystemWidgets() const { return m_systemWidgets; }
  void AddRootLayoutCell(Layout::ILayoutCell* cell, bool owned) override;
  void AddRootTableRow(Layout::ITableLayoutRow* row) override { m_rootRows.push_back(row); }
  void KeepRefusedCell(Layout::ILayoutCell* cell) override;
  void AddFontFile(const char* path) override;
  void AddClearCommand(Core::ICommand* command) override { m_clearCommands.emplace_back(command); }
  void AddOpenCommand(Core::TIReturnCommand<bool>* command) override { m_openList.AddCheck(command); }
  void AddSystemObject(GUI::ISystemObjectDestroy* object) override;
  void AddClearHandler(Core::IDisconnect* handler) override;
  void AddDisconnectHandler(Core::IDisconnect* handler) override;
  void AddCaptureSource(const Core::IConstCapture* source) override;
  void RemoveCaptureSource(const Core::IConstCapture* source) override;
  void AddCaptureSourceBegin(const Core::IConstCapture* source) override;
  void AddCaptureSourceEnd(const Core::IConstCapture* source) override;
  ISkinWidgetOpenList& GetOpenList() override { return m_openList; }
  CWidgetOpenList& GetWidgetOpenList() { return m_openList; }
  void SetParentOpenList(ISkinWidgetOpenList* list) override;
  void AddStopCommand(Core::ICommand* command) override;
  void RemoveStopCommand(Core::ICommand* command) override;
  int GetRefreshPriority() const override { return m_refreshPriority; }
  void SetRefreshPriority(int priority) override { m_refreshPriority = priority; }
  double GetZoom() const override { return m_zoom; }
  double GetBackingScaleFactor() const override { return m_backingScaleFactor; }
  System::IThreadInvoker* GetGUIThreadInvoker() const override { return m_guiInvoker; }
  bool IsActive() const override;
  Core::IEventProvider& GetActiveChangedEvent() override { return m_activeChanged; }
  void AddWindow(GUI::IWindow* window) override;
  void AddSubSkin(CGUISubSkinLightWidget* subSkin) override { m_subSkins.push_back(subSkin); }
  void Disconnect() override;

  void SetGUIThreadInvoker(System::IThreadInvoker* invoker) { m_guiInvoker = invoker; }
  // The zoom is also both scale factors of the skin's elements.
  void SetZoom(double zoom);
  void SetScale(double x, double y);
  void SetBackingScaleFactor(double factor) { m_backingScaleFactor = factor; }
  ISkinUI* GetParent() const { return m_parent; }
  bool IsStarted() const { return m_started; }
  // Sets the started flag; the active-changed event fires when IsActive
  // changed.
  void SetStarted(bool started);

  // The native objects and views go, the stop commands run.
  void StopWork();
  void ClearAll();
  // Former names: evaluates the open list; ClearAll.
  bool OpenWidgets()
  {
    m_openList.SetEnabled(true);
    return m_openList.Execute();
  }
  void Clear() { ClearAll(); }

  const std::vector<Layout::ILayoutCell*>& GetRootLayoutCells() const { return m_rootCells; }
  // The top-level cells went to another owner (a collection item hands
  // them to its container, which deletes them): they are not touched again.
  void ForgetRootLayoutCells()
  {
    m_rootCells.clear();
    m_rootRows.clear();
  }
  const std::vector<std::string>& GetFontFiles() const { return m_fontFiles; }
  const std::vector<std::unique_ptr<GUI::ILightWidget>>& GetLightWidgets() const { return m_lightWidgets; }
  const std::vector<std::unique_ptr<GUI::IWindow>>& GetWindows() const { return m_windows; }
  const std::vector<CGUISubSkinLightWidget*>& GetSubSkins() const { return m_subSkins; }
  std::size_t GetCaptureSourceCount() const { return m_captureSources.size(); }
  std::size_t GetStopCommandCount() const { return m_stopCommands.size(); }

private:
  void OnParentActiveChanged();
  void RunClearCommands();
  void DetachRootCells();
  void DetachLightWidgets();
  void FireActiveChangedIf(bool wasActive);

  double m_scaleX = 1.0;
  double m_scaleY = 1.0;
  std::unique_ptr<CSkinModel> m_model;
  int m_refreshPriority = 0;
  double m_zoom = 1.0;
  double m_backingScaleFactor = 1.0;
  Core::TCommand<CGUISkinData> m_parentActiveCommand{this, &CGUISkinData::OnParentActiveChanged};
  std::vector<std::unique_ptr<GUI::ISystemObjectDestroy>> m_systemObjects;
  std::vector<std::unique_ptr<GUI::IWidget>> m_systemWidgets;
  std::vector<std::unique_ptr<GUI::ILightWidget>> m_lightWidgets;
  std::vector<std::unique_ptr<GUI::IWindow>> m_windows;
  std::vector<CGUISubSkinLightWidget*> m_subSkins; // owned by the model
  std::vector<Layout::ILayoutCell*> m_rootCells;
  std::vector<std::unique_ptr<Layout::ILayoutCell>> m_ownedCells;
  std::vector<Layout::ITableLayoutRow*> m_rootRows;
  std::vector<Core::IDisconnect*> m_clearHandlers;
  std::vector<std::string> m_fontFiles;
  std::vector<const Core::IConstCapture*> m_captureSources;
  std::vector<Core::ICommand*> m_stopCommands;
  std::vector<std::unique_ptr<Core::IDisconnect>> m_disconnectHandlers;
  std::vector<std::unique_ptr<Core::ICommand>> m_clearCommands;
  System::IThreadInvoker* m_guiInvoker = nullptr;
  CWidgetOpenList m_openList{true};
  ISkinWidgetOpenList* m_parentOpenList = nullptr;
  int m_captureCount = 0;
  Core::CEventProvider m_beginCapture;
  Core::CEventProvider m_endCapture;
  Core::TCommand<CGUISkinData> m_beginSourceCommand{this, &CGUISkinData::BeginCapture};
  Core::TCommand<CGUISkinData> m_endSourceCommand{this, &CGUISkinData::EndCapture};
  Core::TCommand<CGUISkinData> m_childStopCommand{this, &CGUISkinData::StopWork};
  ISkinUI* m_parent;
  bool m_started = false;
  Core::CEventProvider m_activeChanged;
};
} // namespace Korva::AppEngine
