#pragma once

#include "Korva/AppEngine/ModelState/CModelState.h"
#include "Korva/AppEngine/PluginEditor/AboutText.h"
#include "Korva/Core/Geometry/C2DPoint.h"
#include "Korva/Core/Geometry/C2DSize.h"
#include "Korva/Core/Text/CCharString.h"

#include <functional>
#include <utility>
#include <vector>

namespace Korva::AppEngine {
class CSkinModel;
class ICustomActionFactory;
class ICustomWidgetFactory;
class ISkinModelExposure;
class ISkinUI;
} // namespace Korva::AppEngine

namespace Korva::Containers {
class IConstNamedAttributes;
} // namespace Korva::Containers

namespace Korva::Core {
class ICapture;
class IEventProvider;
class IMessageLog;
} // namespace Korva::Core

namespace Korva::Audio::DSP {
class IConstFilterProductInfo;
} // namespace Korva::Audio::DSP

namespace Korva::GUI {
class IMenu;
} // namespace Korva::GUI

namespace Korva::Runtime {
class IDynamicObject;
} // namespace Korva::Runtime

namespace Korva::Serialization {
class IHistoryManager;
} // namespace Korva::Serialization

namespace Korva::System {
class IThreadInvoker;
class ITimerProvider;
} // namespace Korva::System

namespace Korva::Audio::Plugin {

class CPluginSettingsDialog;

// What the editor needs of the widget that shows its skin: loading and
// unloading a skin with its model state, the skin's gesture capture, the
// native view in a parent, the GUI thread's invoker and timers, and the
// modal dialogs over the view. The skin widget of the skin UI layer stands
// behind it in the product; tests give an off-screen one.
//
// Every member runs on the GUI thread, except GetInvoker, whose invoker
// takes commands from any thread.
class IEditorSkinHost
{
public:
  using CDefines = std::vector<std::pair<std::string, std::string>>;
  // Whether that file is loaded at that scale.
  virtual bool HoldsSkin(const char* path, double scale) = 0;
  // Parses and builds the skin at scale with the defines given to its
  // preprocessor, applying states to its model in order; false (with the
  // reasons in the message log) when it could not be loaded.
  virtual bool LoadSkin(const char* path, double scale, const CDefines& defines,
                        const std::vector<AppEngine::CModelState>& states) = 0;
  virtual void UnloadSkin() = 0;
  // The skin model's persistent values, for context (may be null).
  virtual void SaveModelState(AppEngine::CModelState& state, const Containers::IConstNamedAttributes* context) = 0;
  virtual void ApplyModelState(const AppEngine::CModelState& state) = 0;
  virtual void RefreshSkin() = 0;
  // The skin model's activity (its timers, scripts and links run while
  // active) and its objects' enabled state.
  virtual void SetModelActive(bool active) = 0;
  virtual void EnableModel(bool enabled) = 0;
  virtual SkinInformation GetSkinInformation() = 0;
  // The skin data of the widget: its model, captures and light widgets
  // (null for a host without a skin widget).
  virtual AppEngine::ISkinUI* GetSkinUI() = 0;
  // Skin vocabulary: action types (owned when owned is set) and objects.
  virtual void RegisterActionFactory(const char* name, AppEngine::ICustomActionFactory* factory, bool owned) = 0;
  virtual void RemoveActionFactory(const char* name) = 0;
  // An object each skin loaded from then on finds under name (owned ones
  // live as long as the host).
  virtual void AddSkinObject(const char* name, Runtime::IDynamicObject* object, bool owned) = 0;
  // An element name of the skins whose widgets the factory makes (deleted
  // with the host when owned); it takes part in the loads that follow.
  virtual void RegisterCustomWidgetFactory(const char* name, const AppEngine::ICustomWidgetFactory* factory,
                                           bool owned) = 0;
  // The skin's user gestures; its levels nest.
  virtual Core::ICapture& GetCapture() = 0;
  // Where each gesture that changed the skin's model records its undo step
  // (not owned; null records none).
  virtual void SetUndoHistory(Serialization::IHistoryManager* history) = 0;

  virtual bool HasNativeView() = 0;
  // Creates the view of the loaded skin inside parent.
  virtual bool CreateView(void* parent) = 0;
  virtual void DestroyView() = 0;
  virtual void MoveView(void* parent) = 0;
  virtual void* GetNativeView() = 0;
  virtual void ShowView(bool visible) = 0;
  virtual void SetViewPosition(Core::C2DPoint position) = 0;
  virtual void SetViewSize(Core::C2DSize size) = 0;
  // 0 x 0 without a view.
  virtual Core::C2DSize GetViewSize() = 0;
  // Notified when the view is shown.
  virtual Core::IEventProvider& GetViewShownEvent() = 0;

  // The GUI thread, with or without a view.
  virtual System::IThreadInvoker& GetInvoker() = 0;
  virtual System::ITimerProvider& GetTimers() = 0;
  virtual Core::IMessageLog* GetMessageLog() = 0;

  // Modal dialogs over the view.
  virtual void ShowError(const char* text, const char* title) = 0;
  virtual void ShowInformation(const char* text, const char* title) = 0;
  // A file-open (or, with forSaving, file-save) dialog of one file type;
  // false when cancelled.
  virtual bool ChooseFile(bool forSaving, const char* title, const char* proposed, const char* typeName,
                          const char* pattern, Core::CCharString& chosen) = 0;
  // The about box drawn by the about skin at path, run modally, with the
  // product's information (may be null) and the given skin variables; false
  // when its window could not be made (the skin did not load).
  virtual bool ShowAboutSkin(const char* path, double zoom, const DSP::IConstFilterProductInfo* product,
                             const CDefines& variables) = 0;
  // Run by LoadSkin after the skin was parsed and before it is built, with
  // the skin's model and the identifiers the skin asks for; null removes it.
  using CObjectsBuilder =
    std::function<void(AppEngine::CSkinModel& model, const AppEngine::ISkinModelExposure* exposure)>;
  virtual void SetObjectsBuilder(CObjectsBuilder builder) = 0;
  // The settings dialog, titled, made over the view and run modally; true
  // when the user confirmed it with "Ok".
  virtual bool RunSettingsDialog(CPluginSettingsDialog& dialog, const char* title) = 0;
  // A menu to fill and add as a sub-menu.
  virtual GUI::IMenu* MakeMenu(const char* title) = 0;
  // Fills a pop-up menu and shows it at the mouse over the view; the
  // chosen entry has run when this returns.
  virtual void PopUpMenu(const std::function<void(GUI::IMenu& menu)>& fill) = 0;
  virtual ~IEditorSkinHost() = default;
};

} // namespace Korva::Audio::Plugin
