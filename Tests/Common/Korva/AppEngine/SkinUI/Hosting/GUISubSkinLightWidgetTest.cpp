// A skin inside another skin: sources and their events, deferred and posted
// reloads, the fallback to the default file, state kept across a rebuild,
// reloads posted before the widget went, and what its actions report while
// it runs, which stays out of the next load's report.
#include "Korva/AppEngine/ModelState/CModelState.h"
#include "Korva/AppEngine/SkinUI/Hosting/CGUISubSkinLightWidget.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/DataModelIds.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"
#include "Korva/Runtime/TInterfaceTraits.h"
#include "Korva/System/Invokers/IThreadInvoker.h"
#include "Korva/System/Processes/CDesktopPortal.h"
#include "Korva/System/Processes/IProcessOwner.h"
#include "Platform/NativeGUI/Offscreen/COffscreenGUI.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
namespace NG = Platform::NativeGUI;

// The enclosing skin's model thread: commands wait until the test runs them.
class CQueueInvoker : public System::IThreadInvoker
{
public:
  // Runs the command on the spot, ahead of whatever is still queued, and never deletes it.
  bool InvokeAndWait(Core::ICommand& command, bool) override
  {
    command.Execute();
    return true;
  }
  // Stores only the pointer and its ownership flag. A command posted with deleteAfter false must
  // therefore stay alive until RunAll has reached it.
  bool InvokeAsync(Core::ICommand* command, bool deleteAfter) override
  {
    m_queue.emplace_back(command, deleteAfter);
    return true;
  }
  bool IsCurrentThread() override { return true; }
  // Returns how many commands ran. The loop goes on until the queue is empty, so commands posted
  // by a running command are run and counted too.
  int RunAll()
  {
    int ran = 0;
    while (!m_queue.empty())
    {
      auto [command, owned] = m_queue.front();
      // The entry is copied out and erased before it runs, because a command may post another one
      // and make the vector reallocate.
      m_queue.erase(m_queue.begin());
      command->Execute();
      if (owned)
        delete command;
      ++ran;
    }
    return ran;
  }
  // Draining here runs leftover commands as well as deleting the owned ones. In the fixture this
  // happens after the widget and the parent are gone, so a command left in the queue must cope
  // with that.
  ~CQueueInvoker() override { RunAll(); }

private:
  std::vector<std::pair<Core::ICommand*, bool>> m_queue;
};

// Counts how often an event fired. It is registered by reference and lives on the test's stack, so
// each test removes it before returning.
class CCounter : public Core::ICommand
{
public:
  void Execute() override { ++count; }
  int count = 0;
};

// The two skins differ in size, so a widget's size tells which one is loaded: 40x30 for this one,
// 50x20 for kSkinB. Both declare "level", while only kSkinB has "extra".
constexpr char kSkinA[] =
    "<SKIN width='40' height='30'><MODEL><PARAM id='level' persistent='true' max='1'/></MODEL></SKIN>";
constexpr char kSkinB[] = "<SKIN width='50' height='20'><MODEL><PARAM id='level' persistent='true' max='1'/>"
                          "<PARAM id='extra' persistent='true'/></MODEL></SKIN>";

// Each test gets a folder with one good and one broken skin file, and a sub-skin inside a parent
// that is not started. In that state sources load at once; after StartParent they go through
// modelThread.
class GUISubSkin : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The offscreen GUI is one shared instance, so alerts from earlier tests in this process would
    // otherwise be counted.
    NG::COffscreenGUI::GetInstance().ClearShownAlerts();
    // The process id keeps test processes running at the same time out of each other's folder.
    folder = std::filesystem::temp_directory_path() / ("subskin-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "default.xml") << kSkinB;
    std::ofstream(folder / "broken.xml") << "<SKIN><TEXT";
  }
  void TearDown() override
  {
    // The widget goes first, while its parent, the invoker and its source files still exist.
    sub.reset();
    std::filesystem::remove_all(folder);
  }
  // The enclosing skin started, its model enabled: reloads are posted.
  void StartParent()
  {
    parent.SetStarted(true);
    parent.GetModel().SetEnabled(true);
  }
  // Looks the object up in the current model at each call and gives null when the id is missing.
  // Tests call it again after a reload instead of keeping the pointer.
  DataModel::ICaptureParam* Param(const char* id)
  {
    Runtime::IDynamicObject* object = sub->GetSkinData().GetModel().GetObjects().GetObject(id);
    return object != nullptr ? static_cast<DataModel::ICaptureParam*>(object->GetInterface(
                                   Runtime::TInterfaceTraits<DataModel::ICaptureParam>::GetInterfaceId()))
                             : nullptr;
  }

  std::filesystem::path folder;
  // Declaration order matters: the parent holds the invoker's address and the widget holds the
  // parent's, so destruction has to run from the widget back to the invoker.
  CQueueInvoker modelThread;
  CGUISkinData parent{nullptr, &modelThread, nullptr};
  std::unique_ptr<CGUISubSkinLightWidget> sub =
      std::make_unique<CGUISubSkinLightWidget>(&parent, nullptr, CSkinUIElementsHandler::CHandlerState(), nullptr);
};

TEST_F(GUISubSkin, SourcesLoadAtOnceWhileStoppedAndTheirEventsFollowTheKind)
{
  CCounter sourceChanged;
  CCounter textChanged;
  sub->GetSourceChangedEvent().AddListener(sourceChanged);
  sub->GetTextChangedEvent().AddListener(textChanged);
  sub->SetTextSource(kSkinA);
  EXPECT_TRUE(sub->IsSubSkinLoaded()) << sub->GetMessageLog().GetMessageCount();
  EXPECT_EQ(sub->GetSize(), Core::C2DSize(40, 30)) << "the widget takes its skin's size";
  EXPECT_EQ(textChanged.count, 1);
  EXPECT_EQ(sourceChanged.count, 1) << "the kind changed from file to text";
  // The same text again, without a state: nothing at all.
  sub->SetTextSource(kSkinA);
  EXPECT_EQ(textChanged.count, 1);
  // Text to file: both events.
  sub->SetFileSource((folder / "default.xml").c_str());
  EXPECT_TRUE(sub->IsSubSkinLoaded());
  EXPECT_EQ(sub->GetSize(), Core::C2DSize(50, 20));
  // Running totals: the first text made both counts 1, its repeat added nothing, and the switch to
  // a file makes both 2.
  EXPECT_EQ(sourceChanged.count, 2);
  EXPECT_EQ(textChanged.count, 2);
  EXPECT_EQ(sub->GetTextSource(), nullptr);
  // The same file spelt another way is the same source.
  const std::string sameFile = (folder / "." / "default.xml").string();
  sub->SetFileSource(sameFile.c_str());
  EXPECT_EQ(sourceChanged.count, 2);
  // The fixture's widget outlives this function, so its events must not keep pointers to the local
  // counters.
  sub->GetSourceChangedEvent().RemoveListener(&sourceChanged);
  sub->GetTextChangedEvent().RemoveListener(&textChanged);
}

TEST_F(GUISubSkin, WhileLoadingIsDisabledOnlyTheLastSourceWaitsAndLoadsOnce)
{
  sub->SetLoadEnabled(false);
  CCounter loadedChanged;
  sub->GetLoadedChangedEvent().AddListener(loadedChanged);
  sub->SetTextSource("<SKIN width='1' height='1'/>");
  sub->SetTextSource("<SKIN width='2' height='2'/>");
  sub->SetTextSource(kSkinA);
  EXPECT_TRUE(sub->HasDeferredReload());
  EXPECT_FALSE(sub->IsSubSkinLoaded());
  EXPECT_EQ(loadedChanged.count, 0);
  // The parent is not started, so enabling loads within this call and no queue has to be run. The
  // 40x30 size below shows that the last of the three texts won.
  sub->SetLoadEnabled(true);
  EXPECT_FALSE(sub->HasDeferredReload());
  EXPECT_TRUE(sub->IsSubSkinLoaded());
  EXPECT_EQ(loadedChanged.count, 1) << "one rebuild";
  EXPECT_EQ(sub->GetSize(), Core::C2DSize(40, 30));
  sub->GetLoadedChangedEvent().RemoveListener(&loadedChanged);
}

TEST_F(GUISubSkin, AFailedSourceFallsBackToTheDefaultFileWhenAllowed)
{
  struct CCase
  {
    const char* name;
    bool text;
    // Matters for text sources only: the file cases below leave it false and still get the default
    // file.
    bool fallback;
    bool defaultSet;
    bool loaded;
    // Counts the alerts shown. Broken content shows one even when the default then loads, whereas
    // a missing file shows none.
    int alerts;
  };
  for (const CCase& test : {CCase{"text, no fallback", true, false, true, false, 1},
                            CCase{"text, fallback", true, true, true, true, 1},
                            CCase{"broken file, default", false, false, true, true, 1},
                            CCase{"missing file, default", false, false, true, true, 0},
                            CCase{"missing file, no default", false, false, false, false, 0}})
  {
    NG::COffscreenGUI::GetInstance().ClearShownAlerts();
    // A new widget for each case, so no source or loaded skin carries over from the case before.
    sub = std::make_unique<CGUISubSkinLightWidget>(&parent, nullptr, CSkinUIElementsHandler::CHandlerState(), nullptr);
    // Has to come before the source is set, since the load, and with it the fallback, happens
    // inside that call.
    if (test.defaultSet)
      sub->SetDefaultSourcePath((folder / "default.xml").c_str());
    sub->SetFallbackToDefault(test.fallback);
    // For files, the case's name picks the path: a name starting with "missing" gives none.xml,
    // which SetUp never creates, and other names give broken.xml. Renaming a case can change what
    // it tests.
    if (test.text)
      sub->SetTextSource("<SKIN><TEXT");
    else
      sub->SetFileSource((folder / (std::string(test.name).find("missing") == 0 ? "none.xml" : "broken.xml")).c_str());
    EXPECT_EQ(sub->IsSubSkinLoaded(), test.loaded) << test.name;
    if (test.loaded)
    {
      // 50x20 is kSkinB's size, which is what default.xml holds, so the default was loaded and not
      // the failed source.
      EXPECT_EQ(sub->GetSize(), Core::C2DSize(50, 20)) << test.name;
    }
    EXPECT_EQ(static_cast<int>(NG::COffscreenGUI::GetInstance().GetShownAlerts().size()), test.alerts) << test.name;
  }
}

TEST_F(GUISubSkin, AValueSurvivesASourceChangeThatKeepsItsObject)
{
  StartParent();
  sub->SetTextSource(kSkinA);
  EXPECT_FALSE(sub->IsSubSkinLoaded()) << "an active skin's reload is posted";
  EXPECT_EQ(modelThread.RunAll(), 1);
  ASSERT_TRUE(sub->IsSubSkinLoaded());
  EXPECT_TRUE(sub->IsActive());
  ASSERT_NE(Param("level"), nullptr);
  // 0.625 lies below the parameter's max of 1 and is exact in binary.
  Param("level")->SetValue(0.625);
  sub->SetTextSource(kSkinB);
  modelThread.RunAll();
  ASSERT_TRUE(sub->IsSubSkinLoaded());
  ASSERT_NE(Param("level"), nullptr);
  EXPECT_DOUBLE_EQ(Param("level")->GetValue(), 0.625);
  EXPECT_NE(Param("extra"), nullptr);
  // A gesture in the sub-skin counts in the enclosing skin's capture.
  Param("level")->BeginCapture();
  // The sub-skin's data is given the capture, yet the parent is the one asked, which shows that
  // the gesture is passed outwards.
  sub->GetSkinData().AddCaptureSource(Param("level"));
  sub->GetSkinData().BeginCapture();
  EXPECT_TRUE(parent.IsCapturing());
  sub->GetSkinData().EndCapture();
  EXPECT_FALSE(parent.IsCapturing());
  // Stopping the enclosing skin makes the sub-skin inactive.
  parent.SetStarted(false);
  EXPECT_FALSE(sub->IsActive());
}

TEST_F(GUISubSkin, ReloadsPostedBeforeDisconnectOrDestructionDoNothing)
{
  StartParent();
  sub->SetTextSource(kSkinA);
  EXPECT_EQ(sub->GetPendingReloadCount(), 1u);
  sub->Disconnect();
  // Disconnecting does not withdraw the posted command. It is still run and counted, but loads
  // nothing.
  EXPECT_EQ(modelThread.RunAll(), 1);
  EXPECT_FALSE(sub->IsSubSkinLoaded());
  // A new sub-skin loads its first source at once (its model still off);
  // once it runs, two reloads are queued, then the widget goes: the queued
  // commands run later and touch nothing (ASan watches).
  sub = std::make_unique<CGUISubSkinLightWidget>(&parent, nullptr, CSkinUIElementsHandler::CHandlerState(), nullptr);
  sub->SetTextSource(kSkinA);
  EXPECT_TRUE(sub->IsActive());
  sub->SetTextSource(kSkinB);
  sub->SetTextSource(kSkinA);
  EXPECT_EQ(sub->GetPendingReloadCount(), 2u);
  sub.reset();
  EXPECT_EQ(modelThread.RunAll(), 2);
  // The enclosing skin's open list no longer reaches the widget.
  EXPECT_TRUE(parent.GetOpenList().Execute());
}

// Inside a host the sub-skin's OpenUrl action opens nothing and its log says
// why; the next source's load, which went well, shows no report for it.
TEST_F(GUISubSkin, WhatItsActionsReportedStaysOutOfTheNextLoadsReport)
{
  sub->SetTextSource("<SKIN width='40' height='30'><MODEL>"
                     "<ACTION id='open' type='OpenUrl' url='https://example.org/' exposed='true'/></MODEL></SKIN>");
  ASSERT_TRUE(sub->IsSubSkinLoaded());
  {
    // Limited to this block, so the load of the next source further down happens outside the
    // scope.
    const System::CProcessOwnerScope guest(nullptr);
    Runtime::IDynamicObject* object = sub->GetSkinData().GetModel().GetObjects().GetObject("open");
    ASSERT_NE(object, nullptr);
    static_cast<DataModel::Objects::IConstAction*>(object->GetInterface(DataModel::Ids::kIConstAction))->Execute();
  }
  // An assertion that stops the test, because the next line reads message 0 and needs it to exist.
  ASSERT_EQ(sub->GetMessageLog().GetMessageCount(Core::IMessageLog::kError), 1);
  EXPECT_NE(std::string(sub->GetMessageLog().GetMessageText(0)).find(System::kNoDesktopPortal), std::string::npos);
  // Cleared just before the second load, so an alert found afterwards can only come from that
  // load.
  NG::COffscreenGUI::GetInstance().ClearShownAlerts();
  sub->SetTextSource(kSkinA);
  EXPECT_TRUE(sub->IsSubSkinLoaded());
  EXPECT_TRUE(NG::COffscreenGUI::GetInstance().GetShownAlerts().empty());
}

TEST_F(GUISubSkin, SetSourceAndCheckRunsOnlyThePrePassIntoTheGivenLog)
{
  // Separate from the widget's own log, so the two can be compared at the end: errors in this one,
  // nothing in the other.
  CoreUtilities::CMemMessageLog log;
  EXPECT_TRUE(sub->SetSourceAndCheck("", CGUISubSkinLightWidget::kTextSource, &log));
  EXPECT_TRUE(sub->SetSourceAndCheck(kSkinA, CGUISubSkinLightWidget::kTextSource, &log));
  EXPECT_FALSE(sub->IsSubSkinLoaded()) << "checked, not loaded";
  EXPECT_EQ(sub->GetSource(), kSkinA);
  EXPECT_FALSE(sub->SetSourceAndCheck("<SKIN><TEXT", CGUISubSkinLightWidget::kTextSource, &log));
  EXPECT_GT(log.GetMessageCount(Core::IMessageLog::kError), 0);
  EXPECT_EQ(sub->GetMessageLog().GetMessageCount(), 0) << "the sub-skin's own log stays out of it";
}

TEST_F(GUISubSkin, TheEnclosingOpenListLoadsAPendingSubSkin)
{
  StartParent();
  // Holds the source back until loading is enabled again. As the parent is running, enabling then
  // posts the reload instead of loading at once.
  sub->SetLoadEnabled(false);
  sub->SetTextSource(kSkinA);
  EXPECT_FALSE(sub->IsSubSkinLoaded());
  sub->SetLoadEnabled(true);
  // Posted, not run yet: the window's open list loads it before showing.
  EXPECT_TRUE(parent.GetOpenList().Execute());
  EXPECT_TRUE(sub->IsSubSkinLoaded());
  EXPECT_EQ(modelThread.RunAll(), 1) << "the posted reload still runs, once";
  EXPECT_TRUE(sub->IsSubSkinLoaded());
}
} // namespace
} // namespace Korva::AppEngine
