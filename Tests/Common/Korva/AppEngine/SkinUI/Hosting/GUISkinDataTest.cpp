// The skin data of a hosted skin: the capture count across sources, the
// activity of a child under its parent, the open list, and the order in which
// a skin is stopped, disconnected and cleared.
#include "Korva/AppEngine/SkinUI/Hosting/CGUISkinData.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/GUI/Interfaces/ISystemObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {

class CFunctionCommand : public Core::ICommand
{
public:
  explicit CFunctionCommand(std::function<void()> run) : m_run(std::move(run)) {}
  void Execute() override { m_run(); }

private:
  std::function<void()> m_run;
};

class CFunctionCheck : public Core::TIReturnCommand<bool>
{
public:
  explicit CFunctionCheck(std::function<bool()> run) : m_run(std::move(run)) {}
  bool Execute() override { return m_run(); }

private:
  std::function<bool()> m_run;
};

// A capture source whose gestures the test makes.
class CSource : public Core::IConstCapture
{
public:
  Core::IEventProvider& GetBeginCaptureEvent() override { return m_begin; }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_end; }
  bool IsCapturing() const override { return false; }
  void Begin() { m_begin.Notify(); }
  void End() { m_end.Notify(); }

private:
  Core::CEventProvider m_begin;
  Core::CEventProvider m_end;
};

// Records what goes when, under a name.
class CRecorded : public GUI::ISystemObjectDestroy, public Core::IDisconnect
{
public:
  CRecorded(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
  ~CRecorded() override { m_log.push_back("delete " + m_name); }
  void DestroyNative() override { m_log.push_back("native " + m_name); }
  void Disconnect() override { m_log.push_back("disconnect " + m_name); }

private:
  std::vector<std::string>& m_log;
  std::string m_name;
};

struct CCounts
{
  int begins = 0;
  int ends = 0;
};

TEST(GUISkinData, OverlappingGesturesOfSeveralSourcesCountAsOne)
{
  CGUISkinData skin(nullptr, nullptr, nullptr);
  CCounts counts;
  CFunctionCommand begin([&] { ++counts.begins; });
  CFunctionCommand end([&] { ++counts.ends; });
  skin.GetBeginCaptureEvent().AddListener(begin);
  skin.GetEndCaptureEvent().AddListener(end);
  CSource a;
  CSource b;
  skin.AddCaptureSource(&a);
  skin.AddCaptureSource(&b);
  a.Begin();
  b.Begin();
  EXPECT_TRUE(skin.IsCapturing());
  a.End();
  EXPECT_TRUE(skin.IsCapturing());
  b.End();
  EXPECT_FALSE(skin.IsCapturing());
  EXPECT_EQ(counts.begins, 1);
  EXPECT_EQ(counts.ends, 1);
  // An end without a begin changes nothing.
  skin.EndCapture();
  EXPECT_EQ(skin.GetCaptureCount(), 0);
  EXPECT_EQ(counts.ends, 1);
  // A removed source counts no more; the other one still does.
  skin.RemoveCaptureSource(&a);
  a.Begin();
  EXPECT_FALSE(skin.IsCapturing());
  b.Begin();
  EXPECT_TRUE(skin.IsCapturing());
  b.End();
  // Disconnected, the skin listens to no source.
  skin.Disconnect();
  EXPECT_EQ(skin.GetCaptureSourceCount(), 0u);
  b.Begin();
  EXPECT_FALSE(skin.IsCapturing());
}

TEST(GUISkinData, AChildIsActiveOnlyWhileItsParentIsAndStopsWithIt)
{
  CGUISkinData parent(nullptr, nullptr, nullptr);
  int childChanges = 0;
  std::vector<std::string> log;
  {
    CGUISkinData child(nullptr, nullptr, &parent, nullptr, nullptr);
    CFunctionCommand changed([&] { ++childChanges; });
    child.GetActiveChangedEvent().AddListener(changed);
    child.SetStarted(true);
    EXPECT_FALSE(child.IsActive()) << "the parent is stopped";
    EXPECT_EQ(childChanges, 0);
    parent.SetStarted(true);
    EXPECT_TRUE(child.IsActive());
    EXPECT_EQ(childChanges, 1);
    // The parent's stop reaches the child's native objects.
    child.AddSystemObject(new CRecorded(log, "window"));
    parent.StopWork();
    EXPECT_EQ(log, (std::vector<std::string>{"native window"}));
    // A child counts in its parent's capture once registered as a source.
    parent.AddCaptureSource(&child);
    child.BeginCapture();
    EXPECT_TRUE(parent.IsCapturing());
    child.EndCapture();
    EXPECT_FALSE(parent.IsCapturing());
    parent.RemoveCaptureSource(&child);
    child.GetActiveChangedEvent().RemoveListener(&changed);
  }
  // The child left the parent's stop commands when it went.
  EXPECT_EQ(parent.GetStopCommandCount(), 0u);
  parent.StopWork();
}

TEST(GUISkinData, OpenListAsksPendingEntriesUntilTheyAreReady)
{
  CWidgetOpenList list(false);
  int asked = 0;
  bool ready = false;
  list.AddCheck(new CFunctionCheck([&] {
    ++asked;
    return ready;
  }));
  EXPECT_FALSE(list.Execute()) << "disabled";
  EXPECT_EQ(asked, 0);
  list.SetEnabled(true);
  EXPECT_FALSE(list.Execute());
  ready = true;
  EXPECT_TRUE(list.Execute());
  EXPECT_TRUE(list.Execute());
  EXPECT_EQ(asked, 2) << "an entry answered true is not asked again";
  list.Reset();
  EXPECT_TRUE(list.Execute());
  EXPECT_EQ(asked, 3);

  // A child skin's list joins the parent's and is evaluated with it.
  CGUISkinData parent(nullptr, nullptr, nullptr);
  CGUISkinData child(nullptr, nullptr, &parent, nullptr, nullptr);
  int childAsked = 0;
  child.AddOpenCommand(new CFunctionCheck([&] { return ++childAsked > 1; }));
  child.SetParentOpenList(&parent.GetOpenList());
  EXPECT_EQ(childAsked, 1) << "added to an enabled list, the child runs at once";
  EXPECT_TRUE(parent.GetOpenList().Execute());
  EXPECT_EQ(childAsked, 2);
  // An entry with neither check nor child is never ready.
  CWidgetOpenList empty(true);
  empty.AddChild(nullptr);
  EXPECT_FALSE(empty.Execute());
  EXPECT_FALSE(empty.ExecuteNext());
  child.Disconnect();
  EXPECT_TRUE(parent.GetOpenList().Execute());
}

TEST(GUISkinData, ClearAllStopsDisconnectsAndDeletesInItsOrder)
{
  std::vector<std::string> log;
  {
    CGUISkinData skin(nullptr, nullptr, nullptr);
    skin.AddSystemObject(new CRecorded(log, "object"));
    CRecorded clearHandler(log, "clear-handler");
    skin.AddClearHandler(&clearHandler);
    skin.AddDisconnectHandler(new CRecorded(log, "handler"));
    CFunctionCommand stop([&] { log.push_back("stop command"); });
    skin.AddStopCommand(&stop);
    skin.AddClearCommand(new CFunctionCommand([&] { log.push_back("clear command"); }));
    skin.SetStarted(true);
    skin.ClearAll();
    EXPECT_FALSE(skin.IsStarted());
    EXPECT_EQ(log, (std::vector<std::string>{"native object", "stop command", "clear command", "disconnect handler",
                                             "delete handler", "disconnect clear-handler", "delete object"}));
    // A second run finds everything empty (the stop command is not owned
    // and stays registered).
    log.clear();
    skin.RemoveStopCommand(&stop);
    skin.ClearAll();
    EXPECT_TRUE(log.empty());
  }
  // Only the test's own handler went with the scope.
  EXPECT_EQ(log, (std::vector<std::string>{"delete clear-handler"}));
}
} // namespace
} // namespace Korva::AppEngine
