// The skin widget on the off-screen back end: a load and its report, start
// with the native view, stop and unload; the extra objects every skin finds; one undo step per gesture that
// changed the model; what the running skin's actions report, in the log
// and out of the next load; the right click; the refresh priority's timers;
// the window opacity both ways.
#include "Korva/AppEngine/ModelState/CModelState.h"
#include "Korva/AppEngine/SkinUI/Hosting/CGUISkinWidget.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/DataModelIds.h"
#include "Korva/DataModel/Exposure/CDynamicObjectBuilder.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/System/NativeUtilities.h"
#include "Korva/GUI/System/PlatformEvents.h"
#include "Korva/Runtime/TInterfaceTraits.h"
#include "Korva/Serialization/History/CIncrementalHistoryManager.h"
#include "Korva/System/Processes/CDesktopPortal.h"
#include "Korva/System/Processes/IProcessOwner.h"
#include "Korva/System/Threads/CThread.h"
#include "Platform/NativeGUI/Offscreen/COffscreenGUI.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>

namespace Korva::AppEngine {
namespace {
namespace NG = Platform::NativeGUI;

class CTestWindow : public GUI::CWindow
{
protected:
  bool CreateNative(NG::INativeWindow* parent) override
  {
    return CreateNativeWindow(parent, NG::kWindowTitleBar | NG::kWindowCloseBox);
  }
};

class CCountingCommand : public Core::ICommand
{
public:
  explicit CCountingCommand(int& count, bool* deleted = nullptr) : m_count(count), m_deleted(deleted) {}
  ~CCountingCommand() override
  {
    if (m_deleted != nullptr)
      *m_deleted = true;
  }
  void Execute() override { ++m_count; }

private:
  int& m_count;
  bool* m_deleted;
};

// A click as the platform hands it to a mouse target.
struct CClick
{
  explicit CClick(bool control)
  {
    data.kind = NG::EMouseEventKind::kButtonUp;
    data.modifiers = control ? NG::ModifierBit(GUI::Keys::kModifierCtrl) : 0u;
  }
  operator const GUI::IMouseEvent&() const { return event; }
  NG::SMouseEvent data;
  GUI::Private::CPlatformMouseEvent event{data};
};

constexpr char kSkin[] =
    "<SKIN name='Test skin' author='Someone' comment='For tests' width='120' height='80' background_color='#204060'>"
    "<MODEL><PARAM id='gain' persistent='true' max='1'/><PARAM id='other' persistent='true' max='1'/></MODEL>"
    "<TEXT value='hello'/></SKIN>";

class GUISkinWidget : public ::testing::Test
{
protected:
  void SetUp() override { NG::COffscreenGUI::GetInstance().ClearShownAlerts(); }
  void TearDown() override
  {
    skin.reset();
    if (window.HasNativeWindow())
      window.Close();
  }

  DataModel::ICaptureParam* Param(const char* id)
  {
    Runtime::IDynamicObject* object = skin->GetModel().GetObjects().GetObject(id);
    return object != nullptr ? static_cast<DataModel::ICaptureParam*>(object->GetInterface(
                                   Runtime::TInterfaceTraits<DataModel::ICaptureParam>::GetInterfaceId()))
                             : nullptr;
  }
  bool Open()
  {
    window.SetSize(Core::C2DSize(300, 200));
    return window.Create(static_cast<NG::INativeWindow*>(nullptr)) &&
           skin->Create(static_cast<GUI::IWindow&>(window));
  }

  CTestWindow window;
  std::unique_ptr<CGUISkinWidget> skin = std::make_unique<CGUISkinWidget>();
};

TEST_F(GUISkinWidget, LoadsStartsWithItsViewStopsAndUnloads)
{
  ASSERT_TRUE(skin->LoadSkinText(kSkin, nullptr, 1.0));
  EXPECT_EQ(skin->GetName(), "Test skin");
  EXPECT_EQ(skin->GetAuthor(), "Someone");
  EXPECT_EQ(skin->GetComment(), "For tests");
  EXPECT_FALSE(skin->GetEngineVersion().empty());
  EXPECT_TRUE(skin->IsSkinLoaded(kSkin, 1.0));
  EXPECT_FALSE(skin->IsSkinLoaded(kSkin, 2.0));
  EXPECT_FALSE(skin->IsActive()) << "no native view yet";
  EXPECT_FALSE(skin->GetModel().IsEnabled());
  EXPECT_EQ(skin->GetSize(), Core::C2DSize(120, 80)) << "the widget takes the skin's size";
  EXPECT_NE(skin->GetModel().GetObjects().GetObject("korvaUI.widget"), nullptr);
  EXPECT_NE(skin->GetModel().GetObjects().GetObject("korvaUI.model_thread"), nullptr);
  EXPECT_TRUE(skin->GetMessageLog().GetMessageCount() == 0) << "the log is cleared after every load";
  EXPECT_TRUE(NG::COffscreenGUI::GetInstance().GetShownAlerts().empty()) << "a clean load shows nothing";

  ASSERT_TRUE(Open());
  EXPECT_TRUE(skin->IsActive());
  EXPECT_TRUE(skin->GetModel().IsEnabled());
  skin->DestroyNativeView();
  EXPECT_FALSE(skin->IsActive());
  EXPECT_FALSE(skin->GetModel().IsEnabled());
  EXPECT_TRUE(skin->IsLoaded()) << "stopped, not unloaded";
  ASSERT_TRUE(skin->Create(static_cast<GUI::IWindow&>(window)));
  EXPECT_TRUE(skin->IsActive()) << "started again with its new view";
  skin->UnloadSkin();
  EXPECT_FALSE(skin->IsActive());
  EXPECT_FALSE(skin->IsLoaded());
  EXPECT_EQ(skin->GetModel().GetObjects().GetObject("gain"), nullptr);
  // The same widget loads the next skin.
  ASSERT_TRUE(skin->LoadSkinText(kSkin, nullptr, 1.0));
  EXPECT_TRUE(skin->IsActive()) << "the view exists: started at once";
}

// An object whose end the test sees.
class CCountedObject : public Runtime::CDynamicObject
{
public:
  explicit CCountedObject(int& destroyed) : m_destroyed(destroyed) {}
  ~CCountedObject() override { ++m_destroyed; }

private:
  int& m_destroyed;
};

// Extra objects are added before any skin: each load, a reload of the same
// skin and another skin bind to them, and the widget frees an owned one
// once, when it goes, never with a skin.
TEST_F(GUISkinWidget, ExtraObjectsReachEverySkinAndOwnedOnesGoOnceWithTheWidget)
{
  DataModel::Objects::CCaptureParam hostValue;
  hostValue.SetClip(false);
  int ownedDestroyed = 0;
  int borrowedDestroyed = 0;
  auto borrowed = std::make_unique<CCountedObject>(borrowedDestroyed);
  skin->AddExtraObject("host_value", DataModel::CDynamicObjectBuilder().CreateForParam(hostValue, false), true);
  skin->AddExtraObject("host_owned", new CCountedObject(ownedDestroyed), true);
  skin->AddExtraObject("host_borrowed", borrowed.get(), false);
  const std::string linked = "<SKIN width='60' height='40'><MODEL><PARAM id='TARGET' max='1'/>"
                             "<PARAM_LINK from='host_value' to='TARGET'/></MODEL></SKIN>";
  const std::string first = std::regex_replace(linked, std::regex("TARGET"), "gain");
  const std::string second = std::regex_replace(linked, std::regex("TARGET"), "level");
  ASSERT_TRUE(Open());
  auto expectBound = [&](const std::string& text, const char* target, double value) {
    SCOPED_TRACE(target);
    ASSERT_TRUE(skin->LoadSkinText(text.c_str(), nullptr, 1.0));
    EXPECT_NE(skin->GetModel().GetObjects().GetObject("host_owned"), nullptr);
    EXPECT_NE(skin->GetModel().GetObjects().GetObject("host_borrowed"), nullptr);
    hostValue.SetValue(value);
    ASSERT_NE(Param(target), nullptr);
    // The link runs on the model's thread, served by the GUI loop.
    const double deadline = NG::CRunLoop::NowMs() + 2000;
    while (Param(target)->GetValue() != value && NG::CRunLoop::NowMs() < deadline)
      NG::CRunLoop::GetMain().RunOnce(NG::kRunLoopDefaultMode, 10);
    EXPECT_DOUBLE_EQ(Param(target)->GetValue(), value) << "the skin's link follows the extra object";
  };
  expectBound(first, "gain", 0.25);
  skin->UnloadSkin();
  expectBound(first, "gain", 0.5);
  skin->UnloadSkin();
  expectBound(second, "level", 0.75);
  EXPECT_EQ(ownedDestroyed, 0) << "a skin's end leaves the extra objects";
  skin->UnloadSkin();
  skin.reset();
  EXPECT_EQ(ownedDestroyed, 1);
  EXPECT_EQ(borrowedDestroyed, 0) << "a borrowed object stays its owner's";
}

// A skin declaring an extra object's name is refused for its duplicate
// identifier; the next skin finds the extra object. Nameless and null
// objects are not kept.
TEST_F(GUISkinWidget, ASkinDeclaringAnExtraObjectsNameIsRefusedAndTheNextFindsIt)
{
  DataModel::Objects::CCaptureParam hostValue;
  Runtime::IDynamicObject* extra = DataModel::CDynamicObjectBuilder().CreateForParam(hostValue, false);
  skin->AddExtraObject("gain", extra, true);
  skin->AddExtraObject(nullptr, new Runtime::CDynamicObject(), true);
  skin->AddExtraObject("nothing", nullptr, true);
  EXPECT_FALSE(skin->LoadSkinText(kSkin, nullptr, 1.0)) << "the skin's duplicate identifier is its error";
  ASSERT_TRUE(skin->LoadSkinText("<SKIN width='60' height='40'/>", nullptr, 1.0));
  EXPECT_EQ(skin->GetModel().GetObjects().GetObject("gain"), extra);
  EXPECT_EQ(skin->GetModel().GetObjects().GetObject("nothing"), nullptr);
}

// The report is an alert, gone once answered: the process's log (the
// standalone's session log) keeps one line of each failed load.
TEST_F(GUISkinWidget, ALoadThatLogsAnErrorFailsClearsTheSkinAndReportsIt)
{
  CoreUtilities::CMemMessageLog processLog;
  System::SetThreadMessageLog(&processLog);
  processLog.Clear();
  struct CCase
  {
    const char* text;
    bool showMessages;
  };
  for (const CCase& test : {CCase{"<SKIN><MODEL><PARAM id='a' persistent='true'/><PARAM id='a' persistent='true'/></MODEL></SKIN>", true},
                            CCase{"<SKIN><TEXT", true},
                            CCase{"<SKIN><TEXT", false}})
  {
    NG::COffscreenGUI::GetInstance().ClearShownAlerts();
    skin->SetShowMessages(test.showMessages);
    EXPECT_FALSE(skin->LoadSkinText(test.text, nullptr, 1.0)) << test.text;
    EXPECT_GT(skin->GetLastLoadErrorCount(), 0) << test.text;
    EXPECT_FALSE(skin->IsLoaded());
    EXPECT_FALSE(skin->IsActive());
    EXPECT_TRUE(skin->GetSkinData().GetLightWidgets().empty()) << "the skin data is cleared";
    const auto& alerts = NG::COffscreenGUI::GetInstance().GetShownAlerts();
    if (test.showMessages)
    {
      ASSERT_EQ(alerts.size(), 1u) << test.text;
      EXPECT_EQ(alerts[0].title, "TESSL Loading Error");
    }
    else
      EXPECT_TRUE(alerts.empty());
    ASSERT_EQ(processLog.GetMessageCount(), 1) << test.text;
    EXPECT_EQ(processLog.GetMessageType(0), Core::IMessageLog::kError);
    EXPECT_EQ(std::string(processLog.GetMessageText(0)).rfind("The skin did not load: ", 0), 0u)
        << processLog.GetMessageText(0);
    processLog.Clear();
  }
  EXPECT_TRUE(skin->LoadSkinText(kSkin, nullptr, 1.0));
  EXPECT_EQ(processLog.GetMessageCount(), 0) << "a load without errors is only its report's";
  System::SetThreadMessageLog(nullptr);
}

// A shared skin with a damaged image still loads, without that image, and
// the process's log says which image and why in one line (its report shows
// no warnings).
TEST_F(GUISkinWidget, ADamagedImageIsLeftOutAndTheProcessLogSaysWhich)
{
  CoreUtilities::CMemMessageLog processLog;
  System::SetThreadMessageLog(&processLog);
  processLog.Clear();
  Korva::Testing::CTestFolder folder;
  std::ofstream(folder.Join("bad.png"), std::ios::binary) << std::string("\x89PNG\r\n\x1a\ndamaged", 15);
  std::ofstream(folder.Join("skin.xml")) << "<SKIN width='60' height='40'><IMAGE image='bad.png'/></SKIN>";
  EXPECT_TRUE(skin->LoadSkinFile(folder.Join("skin.xml").c_str(), nullptr, 1.0));
  ASSERT_EQ(processLog.GetMessageCount(), 1);
  EXPECT_EQ(processLog.GetMessageType(0), Core::IMessageLog::kWarning);
  const std::string line = processLog.GetMessageText(0);
  EXPECT_EQ(line, "The skin " + folder.Join("skin.xml") + " loaded with warnings: IMAGE: the image '" +
                      folder.Join("bad.png") + "' could not be read (damaged or not an image); it is not drawn");
  System::SetThreadMessageLog(nullptr);
}

// Inside a host with no desktop portal a skin's OpenUrl action opens
// nothing: the refusal reaches the widget's log, the one the editor hands
// the user, and the next load of the skin is judged on its own messages, not
// failed by that refusal.
TEST_F(GUISkinWidget, WhatARunningSkinsActionReportsReachesTheLogAndNotTheNextLoad)
{
  constexpr char kWithAction[] =
      "<SKIN width='60' height='40'><MODEL>"
      "<ACTION id='open' type='OpenUrl' url='https://example.org/' exposed='true'/></MODEL></SKIN>";
  // Shown: the model's thread is the view's.
  ASSERT_TRUE(Open());
  ASSERT_TRUE(skin->LoadSkinText(kWithAction, nullptr, 1.0));
  {
    const System::CProcessOwnerScope guest(nullptr);
    Runtime::IDynamicObject* object = skin->GetModel().GetObjects().GetObject("open");
    ASSERT_NE(object, nullptr);
    static_cast<DataModel::Objects::IConstAction*>(object->GetInterface(DataModel::Ids::kIConstAction))->Execute();
  }
  ASSERT_EQ(skin->GetMessageLog().GetMessageCount(Core::IMessageLog::kError), 1);
  EXPECT_EQ(std::string(skin->GetMessageLog().GetMessageText(0)),
            std::string("OpenUrl: 'https://example.org/' was not opened: ") + System::kNoDesktopPortal);

  NG::COffscreenGUI::GetInstance().ClearShownAlerts();
  skin->UnloadSkin();
  EXPECT_TRUE(skin->LoadSkinText(kWithAction, nullptr, 2.0));
  EXPECT_EQ(skin->GetLastLoadErrorCount(), 0);
  for (const auto& [type, text] : skin->GetLastLoadMessages())
    EXPECT_EQ(text.find("OpenUrl"), std::string::npos) << text;
  EXPECT_TRUE(NG::COffscreenGUI::GetInstance().GetShownAlerts().empty());
}

// Nothing shows the widget's log once a load's report is made: what the
// running skin reports goes on to the process's log (the standalone's
// session log), a bounded number of lines for each load. A script of the
// running skin that never ends is stopped by the model engine's time limit,
// and says so there.
TEST_F(GUISkinWidget, WhatARunningSkinReportsReachesTheProcessLogAndANeverEndingScriptIsStopped)
{
  CoreUtilities::CMemMessageLog processLog;
  System::SetThreadMessageLog(&processLog);
  processLog.Clear();
  constexpr char kSkinWithActions[] =
      "<SKIN width='60' height='40'><MODEL>"
      "<ACTION id='open' type='OpenUrl' url='https://example.org/' exposed='true'/>"
      "<ACTION id='spin' type='Script' script='int i = 0; while (true) { i++; }' exposed='true'/></MODEL></SKIN>";
  ASSERT_TRUE(Open());
  ASSERT_TRUE(skin->LoadSkinText(kSkinWithActions, nullptr, 1.0));
  EXPECT_EQ(processLog.GetMessageCount(), 0) << "the load's messages are its report's";
  const auto run = [this](const char* id) {
    Runtime::IDynamicObject* object = skin->GetModel().GetObjects().GetObject(id);
    ASSERT_NE(object, nullptr);
    static_cast<DataModel::Objects::IConstAction*>(object->GetInterface(DataModel::Ids::kIConstAction))->Execute();
  };

  const auto started = std::chrono::steady_clock::now();
  run("spin");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  ASSERT_EQ(processLog.GetMessageCount(Core::IMessageLog::kError), 1);
  EXPECT_NE(std::string(processLog.GetMessageText(0)).find("Script stopped: it ran longer than its time limit"),
            std::string::npos)
      << processLog.GetMessageText(0);

  {
    const System::CProcessOwnerScope guest(nullptr);
    for (int index = 0; index < CRunningSkinLog::kMaxForwarded + 10; ++index)
      run("open");
  }
  ASSERT_EQ(processLog.GetMessageCount(), CRunningSkinLog::kMaxForwarded + 1);
  EXPECT_EQ(std::string(processLog.GetMessageText(1)),
            std::string("Skin: OpenUrl: 'https://example.org/' was not opened: ") + System::kNoDesktopPortal);
  EXPECT_NE(std::string(processLog.GetMessageText(CRunningSkinLog::kMaxForwarded)).find("the rest are not logged"),
            std::string::npos);
  // The next load's skin has a bound of its own.
  skin->UnloadSkin();
  ASSERT_TRUE(skin->LoadSkinText(kSkinWithActions, nullptr, 2.0));
  {
    const System::CProcessOwnerScope guest(nullptr);
    run("open");
  }
  EXPECT_EQ(processLog.GetMessageCount(), CRunningSkinLog::kMaxForwarded + 2);
  System::SetThreadMessageLog(nullptr);
}

TEST_F(GUISkinWidget, OneUndoStepPerGestureThatChangedTheModel)
{
  ASSERT_TRUE(skin->LoadSkinText(kSkin, nullptr, 1.0));
  ASSERT_TRUE(Open());
  Serialization::CIncrementalHistoryManager history(&skin->GetModel());
  history.AddState();
  skin->SetUndoHistory(&history);
  int edits = 0;
  CCountingCommand edited(edits);
  skin->GetEditedEvent().AddListener(edited);
  DataModel::ICaptureParam* gain = Param("gain");
  DataModel::ICaptureParam* other = Param("other");
  ASSERT_NE(gain, nullptr);
  ASSERT_NE(other, nullptr);
  skin->GetSkinData().AddCaptureSource(gain);
  skin->GetSkinData().AddCaptureSource(other);

  // A drag of many moves: one step.
  gain->BeginCapture();
  for (double value : {0.1, 0.2, 0.3})
    gain->SetValue(value);
  gain->EndCapture();
  EXPECT_EQ(edits, 1);
  EXPECT_EQ(history.GetCount(), 2);
  // A gesture that changes nothing: no step.
  gain->BeginCapture();
  gain->SetValue(0.3);
  gain->EndCapture();
  EXPECT_EQ(edits, 1);
  // Two overlapping gestures are one.
  gain->BeginCapture();
  other->BeginCapture();
  gain->SetValue(0.9);
  gain->EndCapture();
  EXPECT_EQ(edits, 1) << "the skin still captures";
  other->EndCapture();
  EXPECT_EQ(edits, 2);
  // Restoring a state is no edit.
  CModelState state;
  skin->SaveModelState(state);
  gain->SetValue(0.0);
  other->BeginCapture();
  skin->LoadModelState(state);
  other->EndCapture();
  EXPECT_DOUBLE_EQ(gain->GetValue(), 0.9);
  EXPECT_EQ(edits, 2);
  // Undo restores without recording.
  history.Undo();
  EXPECT_EQ(edits, 2);
  skin->GetEditedEvent().RemoveListener(&edited);
}

TEST_F(GUISkinWidget, RightClickRunsTheCommandElseTheDefault)
{
  int commandRuns = 0;
  int defaultRuns = 0;
  bool defaultDeleted = false;
  GUI::IMouseTarget& mouse = *skin->GetRootWidget().GetMouseTarget();
  mouse.OnRightClick(CClick(false));
  skin->SetDefaultRightClickCommand(new CCountingCommand(defaultRuns, &defaultDeleted), true);
  mouse.OnRightClick(CClick(false));
  mouse.OnLeftClick(CClick(true));
  mouse.OnLeftClick(CClick(false));
  EXPECT_EQ(defaultRuns, 2) << "a right click and a left click with Control";
  CCountingCommand command(commandRuns);
  skin->SetRightClickCommand(&command);
  EXPECT_EQ(skin->GetRightClickCommand(), &command);
  mouse.OnLeftClick(CClick(true));
  EXPECT_EQ(commandRuns, 1);
  EXPECT_EQ(defaultRuns, 2);
  skin->SetRightClickCommand(nullptr);
  EXPECT_NE(skin->GetRightClickCommand(), nullptr) << "the default again";
  skin.reset();
  EXPECT_TRUE(defaultDeleted) << "an owned default goes with the widget";
}

TEST_F(GUISkinWidget, WorkPostedForAWidgetThatWentNeverRuns)
{
  ASSERT_TRUE(skin->LoadSkinText(kSkin, nullptr, 1.0));
  ASSERT_TRUE(Open());
  ASSERT_TRUE(skin->IsActive());
  // Work for the model thread, whose flush is posted to the GUI thread.
  int runs = 0;
  ASSERT_TRUE(skin->GetModel().GetThreadInvoker()->InvokeAsync(new CCountingCommand(runs), true));
  skin->DestroyNativeView();
  EXPECT_EQ(runs, 1) << "a stop runs what is pending";
  // Posted again, then the widget goes before the GUI thread gets to it.
  ASSERT_TRUE(skin->Create(static_cast<GUI::IWindow&>(window)));
  ASSERT_TRUE(skin->GetModel().GetThreadInvoker()->InvokeAsync(new CCountingCommand(runs), true));
  skin.reset();
  NG::CRunLoop::GetMain().DispatchPending();
  EXPECT_EQ(runs, 1) << "discarded with the widget, and nothing ran on freed memory";
}

TEST_F(GUISkinWidget, RefreshPriorityPicksTheTimerProvider)
{
  System::ITimerProvider* gui = skin->GetCurrentTimerProvider();
  skin->SetRefreshPriority(1);
  System::ITimerProvider* threaded = skin->GetCurrentTimerProvider();
  EXPECT_NE(threaded, gui);
  skin->SetRefreshPriority(2);
  EXPECT_EQ(skin->GetCurrentTimerProvider(), threaded);
  skin->SetRefreshPriority(0);
  EXPECT_EQ(skin->GetCurrentTimerProvider(), gui);
}

TEST_F(GUISkinWidget, OpacityMapsToTheWindowAlphaBothWays)
{
  // Without a window the value is only stored.
  skin->SetWindowOpacity(0.25);
  EXPECT_DOUBLE_EQ(skin->GetWindowOpacity(), 0.25);
  ASSERT_TRUE(skin->LoadSkinText(kSkin, nullptr, 1.0));
  ASSERT_TRUE(Open());
  NG::INativeWindow* native = window.GetNativeWindow();
  ASSERT_NE(native, nullptr);
  EXPECT_NEAR(GUI::NativeUtilities::GetWindowAlpha(native), 0.25 * 220 / 255 + 35.0 / 255, 1e-6);
  int changes = 0;
  CCountingCommand changed(changes);
  skin->GetWindowOpacityChangedEvent().AddListener(changed);
  for (const double opacity : {0.0, 1.0, 0.5})
  {
    skin->SetWindowOpacity(opacity);
    EXPECT_NEAR(GUI::NativeUtilities::GetWindowAlpha(native), CGUISkinWidget::AlphaOfOpacity(opacity), 1e-7);
    EXPECT_NEAR(skin->GetWindowOpacity(), opacity, 1e-6);
  }
  EXPECT_FLOAT_EQ(CGUISkinWidget::AlphaOfOpacity(0.0), 35.0f / 255.0f);
  skin->SetWindowOpacity(0.5);
  EXPECT_EQ(changes, 3) << "the same value again is no change";
  skin->SetWindowOpacity(std::nan(""));
  EXPECT_EQ(changes, 4) << "NaN counts as a change";
  skin->GetWindowOpacityChangedEvent().RemoveListener(&changed);
  // The window's own alpha comes back when the view goes.
  skin->DestroyNativeView();
  EXPECT_FLOAT_EQ(GUI::NativeUtilities::GetWindowAlpha(native), 1.0f);
}
} // namespace
} // namespace Korva::AppEngine
