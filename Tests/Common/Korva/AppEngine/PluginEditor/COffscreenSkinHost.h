/*
 * Plays the host side of the skin editor in memory, so that loading, zooming, menus and dialogs
 * can be tested without a window. Tests steer it through public fields such as choices, menuChoice
 * and settingsAction, and read back counters, recorded texts and the message log. Loading a skin
 * comes first: only then can a view be created, and the view in turn gives a size. Queued work and
 * timers do not run by themselves; a test runs the queue or calls Tick.
 */
#pragma once

#include "CRecordingMenu.h"
#include "Korva/AppEngine/CustomActions/ICustomActionFactory.h"
#include "Korva/AppEngine/PluginEditor/IEditorSkinHost.h"
#include "Korva/AppEngine/PluginEditor/Settings/CPluginSettingsDialog.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Values/ICapture.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/System/Invokers/ITimerProvider.h"
#include "Support/CQueueInvoker.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Korva::Testing {

// A skin host without a screen: a skin "loads" when its file exists and
// holds no "broken"; the skin model is one parameter, "knob"; the view is a
// flag; timers are kept for the test to tick; dialogs are answered from a
// script of choices and recorded.
class COffscreenSkinHost : public Audio::Plugin::IEditorSkinHost
{
public:
  // A nested capture: only the outermost begin and the matching last end raise events.
  class CCapture : public Core::ICapture
  {
  public:
    Core::IEventProvider& GetBeginCaptureEvent() override { return begin; }
    Core::IEventProvider& GetEndCaptureEvent() override { return end; }
    bool IsCapturing() const override { return depth > 0; }
    void BeginCapture() override
    {
      // Begin, begin, end, end takes depth through 1, 2, 1, 0 and raises one begin event and one
      // end event.
      if (depth++ == 0)
        begin.Notify();
    }
    void EndCapture() override
    {
      // An end without a begin is ignored, so depth never falls below zero.
      if (depth > 0 && --depth == 0)
        end.Notify();
    }
    int depth = 0;
    Core::CEventProvider begin, end;
  };

  class CThreadQueue : public CQueueInvoker
  {
  public:
    bool IsCurrentThread() override { return std::this_thread::get_id() == owner; }
    // The thread that creates the queue counts as its own; calls from others are told they are
    // elsewhere.
    std::thread::id owner = std::this_thread::get_id();
  };

  class CTimers : public System::ITimerProvider
  {
  public:
    void AddTimer(int, Core::ICommand* command) override { commands.push_back(command); }
    void RemoveTimer(Core::ICommand* command, bool) override
    {
      // Removes each entry of the command, so one that was added twice is gone after a single
      // call.
      commands.erase(std::remove(commands.begin(), commands.end(), command), commands.end());
    }
    void Tick()
    {
      // Runs over a copy, because a command may add or remove timers while it executes and that
      // would invalidate the iteration. A command removed during a tick is still run in that tick.
      const auto copy = commands;
      for (Core::ICommand* command : copy)
        command->Execute();
    }
    std::vector<Core::ICommand*> commands;
  };

  bool HoldsSkin(const char* path, double scale) override
  {
    // The scale is compared exactly, so a skin loaded at 1.0 is not held for 1.25 and needs a new
    // load.
    return loaded && path == loadedPath && scale == loadedScale;
  }
  bool LoadSkin(const char* path, double scale, const CDefines& defines,
                const std::vector<AppEngine::CModelState>& states) override
  {
    // Failed attempts count as loads too, and lastDefines is set for them as well.
    ++loads;
    lastDefines = defines;
    const std::string text(path);
    // The word is looked for in the path, not in the contents of the file.
    if (!std::filesystem::exists(text) || text.find("broken") != std::string::npos)
    {
      // A failed load returns before anything is changed, so the skin loaded earlier stays in
      // place.
      log.AddMessage(0, ("Could not load " + text).c_str(), 0);
      return false;
    }
    loaded = true;
    loadedPath = text;
    loadedScale = scale;
    // Reset before the states are applied, so a skin loaded without any starts at 0. With several
    // states holding "knob" the last one wins.
    knob = 0.0;
    for (const AppEngine::CModelState& state : states)
      ApplyModelState(state);
    return true;
  }
  // Path and scale are kept, but HoldsSkin answers false because it checks loaded first.
  void UnloadSkin() override { loaded = false; }
  void SaveModelState(AppEngine::CModelState& state, const Containers::IConstNamedAttributes*) override
  {
    // Cleared first, so saving without a skin gives an empty state and not the caller's old one.
    state.Clear();
    if (loaded)
      state.GetParams().emplace_back("knob", knob);
  }
  void ApplyModelState(const AppEngine::CModelState& state) override
  {
    for (const auto& entry : state.GetParams())
      if (entry.GetName() == "knob")
        knob = entry.GetValue();
  }
  void RefreshSkin() override { ++refreshes; }
  void SetModelActive(bool active) override { modelActive = active; }
  void EnableModel(bool enabled) override { modelEnabled = enabled; }
  Audio::Plugin::SkinInformation GetSkinInformation() override { return {"Test", "", "", "3"}; }
  AppEngine::ISkinUI* GetSkinUI() override { return nullptr; }
  void RegisterActionFactory(const char* name, AppEngine::ICustomActionFactory* factory, bool owned) override
  {
    factories.push_back(name);
    // The name is recorded either way; the factory is deleted by this host only when it was handed
    // over as owned.
    if (owned)
      ownedFactories.emplace_back(factory);
  }
  void RemoveActionFactory(const char*) override {}
  void AddSkinObject(const char*, Runtime::IDynamicObject*, bool) override {}
  void RegisterCustomWidgetFactory(const char* name, const AppEngine::ICustomWidgetFactory*, bool) override
  {
    widgetFactories.push_back(name);
  }
  Core::ICapture& GetCapture() override { return capture; }
  void SetUndoHistory(Serialization::IHistoryManager* set) override { history = set; }
  bool HasNativeView() override { return view; }
  bool CreateView(void*) override
  {
    // A view needs a loaded skin; without one this fails and the shown event is not raised.
    view = loaded;
    if (view)
      shown.Notify();
    return view;
  }
  void DestroyView() override { view = false; }
  void MoveView(void*) override {}
  // Any non-null pointer will do as a handle here, so the host gives its own address while the
  // view exists.
  void* GetNativeView() override { return view ? this : nullptr; }
  void ShowView(bool) override {}
  void SetViewPosition(Core::C2DPoint) override {}
  void SetViewSize(Core::C2DSize) override {}
  // 400 x 300 at 100 %, in proportion at other zooms.
  Core::C2DSize GetViewSize() override
  {
    // Adding 0.5 rounds to the nearest pixel: at 1.003 the sizes 401.2 and 300.9 become 401 and
    // 301, where plain truncation would give 300 for the height.
    const double scale = loadedScale > 0.0 ? loadedScale : 1.0;
    return view ? Core::C2DSize(static_cast<int>(400 * scale + 0.5), static_cast<int>(300 * scale + 0.5))
                : Core::C2DSize(0, 0);
  }
  Core::IEventProvider& GetViewShownEvent() override { return shown; }
  System::IThreadInvoker& GetInvoker() override { return *sharedQueue; }
  System::ITimerProvider& GetTimers() override { return timers; }
  Core::IMessageLog* GetMessageLog() override { return &log; }
  void ShowError(const char* text, const char* title) override { dialogs.push_back(std::string(title) + ": " + text); }
  void ShowInformation(const char* text, const char* title) override
  {
    dialogs.push_back(std::string(title) + ": " + text);
  }
  bool ChooseFile(bool, const char* title, const char*, const char*, const char*, Core::CCharString& chosen) override
  {
    dialogs.push_back(std::string("choose: ") + title);
    // With no choices left the dialog counts as cancelled. An empty string in the list also
    // cancels, but is used up, so a test can cancel one dialog and answer the next.
    if (choices.empty())
      return false;
    chosen = choices.front().c_str();
    choices.erase(choices.begin());
    return !std::string(chosen.GetString()).empty();
  }

  // Plays the user in the settings dialog; its result says whether the dialog was confirmed.
  std::function<bool(Audio::Plugin::CPluginSettingsDialog&)> settingsAction;
  void SetObjectsBuilder(CObjectsBuilder builder) override { objectsBuilder = std::move(builder); }
  // The editor's builder of skin objects; tests run it on a model of theirs.
  CObjectsBuilder objectsBuilder;
  bool ShowAboutSkin(const char* path, double, const Audio::DSP::IConstFilterProductInfo*,
                     const CDefines& variables) override
  {
    aboutVariables = variables;
    dialogs.push_back(std::string("about skin: ") + path);
    return aboutOpens;
  }
  // Opens the dialog off-screen and hands it to settingsAction, which
  // answers for the user (Cancel when there is none).
  bool RunSettingsDialog(Audio::Plugin::CPluginSettingsDialog& dialog, const char* title) override
  {
    dialogs.push_back(std::string("settings: ") + title);
    // A dialog that fails to open is listed in dialogs but never reaches settingsAction.
    if (!dialog.Open(nullptr, title))
      return false;
    const bool confirmed = settingsAction ? settingsAction(dialog) : false;
    dialog.Close();
    return confirmed;
  }
  // The host keeps no pointer to the menu, so whoever asked for it has to look after it.
  GUI::IMenu* MakeMenu(const char* title) override { return new CRecordingMenu(title); }
  // Keeps the menu shown last and runs the entry of menuChoice (a title of
  // its top level) when there is one.
  void PopUpMenu(const std::function<void(GUI::IMenu& menu)>& fill) override
  {
    // Replaces the previous menu, so pointers into that one are invalid from here on. The new one
    // stays for the test to inspect.
    shownMenu = std::make_unique<CRecordingMenu>("popup");
    fill(*shownMenu);
    if (!menuChoice.empty())
      shownMenu->Choose(menuChoice);
  }

  bool aboutOpens = true;
  CDefines aboutVariables;
  std::vector<std::string> factories;
  std::vector<std::string> widgetFactories;
  std::vector<std::unique_ptr<AppEngine::ICustomActionFactory>> ownedFactories;
  std::unique_ptr<CRecordingMenu> shownMenu;
  std::string menuChoice;
  bool modelActive = true;
  bool modelEnabled = true;
  bool loaded = false;
  std::string loadedPath;
  // Zero until the first load; GetViewSize treats that as 100 %.
  double loadedScale = 0.0;
  double knob = 0.0;
  bool view = false;
  int loads = 0;
  int refreshes = 0;
  CDefines lastDefines;
  CCapture capture;
  Serialization::IHistoryManager* history = nullptr;
  // Shared so that a test can run it after the editor is gone.
  std::shared_ptr<CThreadQueue> sharedQueue = std::make_shared<CThreadQueue>();
  // A shorthand for the shared queue. It has to stay declared after sharedQueue, which it
  // dereferences when it is initialised.
  CThreadQueue& queue = *sharedQueue;
  CTimers timers;
  CoreUtilities::CMemMessageLog log;
  Core::CEventProvider shown;
  std::vector<std::string> dialogs;
  std::vector<std::string> choices;
};

} // namespace Korva::Testing
