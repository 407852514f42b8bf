#pragma once

#include "Korva/Core/Values/ICapture.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Events/IDisconnect.h"

namespace Korva::Core {
class IEventProvider;
} // namespace Korva::Core

namespace Korva::GUI {
class ILightWidget;
class ISystemObjectDestroy;
class IWidget;
class IWindow;
} // namespace Korva::GUI

namespace Korva::Layout {
class ILayoutCell;
class ITableLayoutRow;
} // namespace Korva::Layout

namespace Korva::System {
class IThreadInvoker;
} // namespace Korva::System

namespace Korva::AppEngine {
class CSkinModel;
class CGUISubSkinLightWidget;
class ISkinWidgetOpenList;

// The data of one loaded skin that its elements fill: the model, the scale
// factors, and what the skin owns or must undo when it goes (widgets without
// a parent, top-level layout cells, font files, clear commands) and the
// native widgets it opens once it is built.
//
// It is also the skin's capture: it counts the gestures of every control
// registered as a capture source (a sub-skin's data is one of its parent's),
// so that the skin is capturing from the first begin to the last end of
// overlapping gestures. Skin data form a tree: a sub-skin's is active only
// while its parent is. GUI thread only.
class ISkinUI : public virtual Core::ICapture, public virtual Core::IDisconnect
{
public:
  virtual CSkinModel& GetModel() = 0;
  virtual double GetScaleX() const = 0;
  virtual double GetScaleY() const = 0;
  // Takes a light widget that has no parent widget to own it.
  virtual void AddLightWidget(GUI::ILightWidget* widget) = 0;
  // Takes a native widget (an adapter around a light widget, say).
  virtual void AddWidget(GUI::IWidget* widget) = 0;
  // A cell placed at the top of the skin; owned only when it has no parent.
  virtual void AddRootLayoutCell(Layout::ILayoutCell* cell, bool owned) = 0;
  virtual void AddRootTableRow(Layout::ITableLayoutRow* row) = 0;
  // Takes a cell that no container took (a table without a row yet): it
  // takes no part in any layout and goes with the skin.
  virtual void KeepRefusedCell(Layout::ILayoutCell* cell) = 0;
  // A font file the skin registered; unregistered when the skin goes.
  virtual void AddFontFile(const char* path) = 0;
  // Run (and deleted) when the skin is disconnected, before its model
  // lets go of its objects.
  virtual void AddClearCommand(Core::ICommand* command) = 0;
  // Runs once the skin is built and opened (creates a native view, say):
  // a check of the skin's open list.
  virtual void AddOpenCommand(Core::TIReturnCommand<bool>* command) = 0;

  // Takes a native object (a window) whose native side goes at stop.
  virtual void AddSystemObject(GUI::ISystemObjectDestroy* object) = 0;
  // Not owned: disconnected (last first) after the model is cleared.
  virtual void AddClearHandler(Core::IDisconnect* handler) = 0;
  // Owned: disconnected and deleted when the skin disconnects.
  virtual void AddDisconnectHandler(Core::IDisconnect* handler) = 0;
  // A control's gesture counts in the skin's capture (not owned; removed
  // when the skin disconnects). Begin and End apart let a caller register
  // its own listeners between the skin's begin and end listeners.
  virtual void AddCaptureSource(const Core::IConstCapture* source) = 0;
  virtual void RemoveCaptureSource(const Core::IConstCapture* source) = 0;
  virtual void AddCaptureSourceBegin(const Core::IConstCapture* source) = 0;
  virtual void AddCaptureSourceEnd(const Core::IConstCapture* source) = 0;
  virtual ISkinWidgetOpenList& GetOpenList() = 0;
  // With a list: this skin's list joins it as a child; null leaves it.
  virtual void SetParentOpenList(ISkinWidgetOpenList* list) = 0;
  // Run (not owned) when the skin stops, after the native views went.
  virtual void AddStopCommand(Core::ICommand* command) = 0;
  virtual void RemoveStopCommand(Core::ICommand* command) = 0;
  // 0 default, 1 normal, 2 high.
  virtual int GetRefreshPriority() const = 0;
  virtual void SetRefreshPriority(int priority) = 0;
  virtual double GetZoom() const = 0;
  virtual double GetBackingScaleFactor() const = 0;
  // The GUI thread's invoker of the hosting widget; null before it has one.
  virtual System::IThreadInvoker* GetGUIThreadInvoker() const = 0;
  // Started, and the parent (if any) active.
  virtual bool IsActive() const = 0;
  virtual Core::IEventProvider& GetActiveChangedEvent() = 0;
  // Takes a window of the skin; it goes after the skin's widgets.
  virtual void AddWindow(GUI::IWindow* window) = 0;
  // A sub-skin of the skin (not owned: the skin model owns it).
  virtual void AddSubSkin(CGUISubSkinLightWidget* subSkin) = 0;
  ~ISkinUI() override = default;
};
} // namespace Korva::AppEngine
