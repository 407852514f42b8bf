/*
 * Builds small models from skin text and checks the actions, triggers and timers that result.
 * Timers and queued calls advance only when a test calls Tick or RunQueued, and the script engine
 * records a script's text instead of running it. An event thus goes from a parameter or timer to a
 * trigger, through its condition and, if asynchronous, through the invoker's queue, and ends as an
 * entry in runs. The tests read that list, the count of open captures and the error log; the last
 * one drives the command that opens addresses directly.
 */
#include "Korva/AppEngine/CustomActions/CCustomActionType.h"
#include "Korva/AppEngine/ScriptEngine/IAppScriptEngine.h"
#include "Korva/AppEngine/ScriptEngine/IAppScriptEngineFactory.h"
#include "Korva/AppEngine/SkinModel/CAppEngineTimer.h"
#include "Korva/AppEngine/SkinModel/COpenUrlFunctionWrapperCommand.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinModel/TConnectCommand.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/System/Processes/CDesktopPortal.h"
#include "Korva/System/Processes/IProcessOwner.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"

#include "Common/Korva/System/LoopTestCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
using DataModel::Objects::CCaptureParam;

// Compiles every script into a command that appends the script's text to
// the journal when it runs; "broken" does not compile.
class CJournalEngine : public IAppScriptEngine
{
public:
  explicit CJournalEngine(std::vector<std::string>& runs) : m_runs(runs) {}
  // Keeps its own copy of the script text, so the text passed to CompileCommand need not outlive
  // the command. The journal is a reference and has to.
  struct CRun : Core::ICommand
  {
    CRun(std::vector<std::string>& runs, std::string text) : runs(runs), text(std::move(text)) {}
    void Execute() override { runs.push_back(text); }
    std::vector<std::string>& runs;
    std::string text;
  };
  void Disconnect() override {}
  bool AddScriptFile(const char*, Core::IMessageLog*) override { return true; }
  bool AddScriptCode(const char*, const char*, Core::IMessageLog*, int) override { return true; }
  Core::ICommand* CompileCommand(const char* text, const char*, const char*, int) override
  {
    return std::string(text) == "broken" ? nullptr : new CRun(m_runs, text);
  }
  bool Build(Core::IMessageLog*) override { return true; }
  bool PreCompileModel(const IConstAppObjectsDictionary&, Core::IMessageLog*) override { return true; }
  bool BuildScriptModel(IConstAppObjectsDictionary&, Core::IMessageLog*) override { return true; }
  bool SetObjectClass(const char*, const char*) override { return true; }

private:
  std::vector<std::string>& m_runs;
};

class CJournalEngineFactory : public IAppScriptEngineFactory
{
public:
  // Every engine made here writes into this factory's runs, so the factory must outlive the
  // engines and their commands.
  IAppScriptEngine* CreateEngine(const ScriptEngineOptions&) override { return new CJournalEngine(runs); }
  std::vector<std::string> runs;
};

// The GUI's gesture state, counting the captures others open on it.
class CFakeGuiCapture : public Core::ICapture
{
public:
  Core::IEventProvider& GetBeginCaptureEvent() override { return m_begin; }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_end; }
  // The user's drag and the captures opened by others are kept apart, so a test can read from
  // depth what a trigger holds while a drag is going on.
  bool IsCapturing() const override { return userDragging || depth > 0; }
  void BeginCapture() override { ++depth; }
  void EndCapture() override { --depth; }
  bool userDragging = false;
  int depth = 0;

private:
  Core::CEventProvider m_begin, m_end;
};

// A model on a manual invoker and manual timers, with a parameter a (0..1)
// whose value_changed event the triggers may listen to, and a script engine
// whose commands journal their runs.
class CSkinModelFactoryActionsTest : public ::testing::Test
{
protected:
  // The model gets the address of the fixture's own parameter, so a test can change the value
  // directly and the triggers built later hear of it.
  void SetUp() override
  {
    a.GetWritableInfo().SetMax(1);
    ASSERT_TRUE(model.AddParam("a", &a, nullptr, 0));
  }
  // The factory lives only for this call, and what it builds stays in the model. A test may call
  // this more than once on the same model. The result is false when some element failed; Errors
  // gives the texts.
  bool Build(const std::string& elements, bool withEngine = true)
  {
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    // Without the journal: a model whose owner gave it no script engine.
    factory.SetScriptEngineFactory(withEngine ? &engines : nullptr);
    factory.SetGUICaptureObject(&gui);
    return factory.ParseModelText(("<MODEL>" + elements + "</MODEL>").c_str(), false);
  }
  // Returns the errors alone, in the order logged, so other kinds of message do not disturb a test
  // that expects none.
  std::vector<std::string> Errors() const
  {
    std::vector<std::string> texts;
    for (int i = 0; i < log.GetMessageCount(); ++i)
      if (log.GetMessageType(i) == Core::IMessageLog::kError)
        texts.emplace_back(log.GetMessageText(i));
    return texts;
  }
  DataModel::ICaptureParam& Param(const char* id) const
  {
    auto* param = GetTypedObject<DataModel::ICaptureParam>(model.GetObjects(), id, false);
    EXPECT_NE(param, nullptr) << id;
    return *param;
  }
  // The assertion leaves this function only, not the test that called it; such a test goes on
  // without the action having run.
  void RunAction(const char* id) const
  {
    auto* action = GetTypedObject<DataModel::Objects::IConstAction>(model.GetObjects(), id, false);
    ASSERT_NE(action, nullptr) << id;
    action->Execute();
  }

  // The order of these members matters. They are destroyed from the last to the first, so the
  // model goes while the parameter, log, timers, invoker, capture and engines it may refer to
  // still exist. The parser and the model also take the addresses of members declared above them.
  CCaptureParam a;
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser{&log};
  Testing::CManualTimerProvider timers;
  Testing::CManualInvoker invoker;
  CFakeGuiCapture gui;
  CJournalEngineFactory engines;
  CSkinModel model{&timers, &invoker, nullptr, &log};
  std::vector<std::string>& runs = engines.runs;
};

// Each row is one faulty element with the first error it must log and the result of the whole
// build. Errors that follow the first are not compared. A row can also take the script engine
// away, which changes the message for the same kind of element.
TEST_F(CSkinModelFactoryActionsTest, EachElementReportsWhatItLacks)
{
  struct Case
  {
    const char* element;
    bool withEngine;
    bool result; // of the whole build
    const char* message;
  } cases[] = {
      {"<FUNCTION_INVOKE_ACTION function='OpenUrl' arg_url=''/>", true, false, "Cannot create action, id field is empty."},
      {"<FUNCTION_INVOKE_ACTION id='o' arg_url=''/>", true, false, "Cannot create action, 'function' field is empty."},
      {"<FUNCTION_INVOKE_ACTION id='o' function='Print' arg_url=''/>", true, false, "Print: unkown function"},
      {"<FUNCTION_INVOKE_ACTION id='o' function='OpenUrl'/>", true, false,
       "Cannot create action, 'arg_url' field is empty."},
      {"<ACTION type='Script' id='s' script='1'/>", false, false,
       "no script engine available, cannot use script actions."},
      {"<ACTION type='Script' script='1'/>", true, false, "cannot create script action, id field is empty"},
      {"<ACTION id='s' script=''/>", true, false, ": unkown action type"},
      {"<ACTION id='s' type='Teleport'/>", true, false, "Teleport: unkown action type"},
      {"<ACTION_TRIGGER event_id='a.value_changed'/>", true, false,
       "Cannot create action trigger: empty 'action_id' and 'script' attributes."},
      {"<ACTION_TRIGGER script='1'/>", true, false, "Cannot create action trigger: 'event_id' field is empty."},
      // The handler goes on; the trigger, left with neither script nor
      // action, then fails at the link stage on its empty action_id.
      {"<ACTION_TRIGGER script='1' event_id='a.value_changed'/>", false, false,
       "no script engine available, cannot use script actions."},
      {"<ACTION_TRIGGER script='1' event_id='a.value_changed' condition_formula='a+'/>", true, false,
       "Cannot create action trigger, invalid condition formula."},
      {"<TIMER refresh_time_ms='5'/>", true, false, "Cannot create timer, id field is empty."},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.element);
    // The log is shared by all rows, and the first error is read below, so what the row before
    // left must go.
    log.Clear();
    // A model of its own: the engine a case creates stays with its model.
    CSkinModel fresh{&timers, &invoker, nullptr, &log};
    CSkinModelFactory factory(&log, &parser, &fresh, nullptr);
    factory.SetScriptEngineFactory(test.withEngine ? &engines : nullptr);
    const bool built = factory.ParseModelText((std::string("<MODEL>") + test.element + "</MODEL>").c_str(), false);
    const std::vector<std::string> errors = Errors();
    // An empty list has no front, so the row stops here if nothing was logged.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), test.message);
    EXPECT_EQ(built, test.result);
  }
}

// Every action type a skin may declare is in the factory's built-in table:
// the skin names it and nobody registers it first.
TEST_F(CSkinModelFactoryActionsTest, EveryActionTypeIsBuiltIn)
{
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  // The names are looked up exactly as written; LoadURL and LoadUrl are both listed, so either
  // spelling has to be found.
  for (const char* name :
       {"DisplayColorDialog", "DisplayFileOpenDialog", "DisplayFileSaveDialog", "DisplayFolderSelectDialog",
        "DisplayMessageBox", "OpenUrl", "OpenDirectory", "RemoveDirectory", "DisplayObjectLoadDialog",
        "DisplayObjectSaveDialog", "CopyObject", "PasteObject", "LoadObject", "SaveObject", "Sequence",
        "ScanDirectory", "LoadURL", "LoadUrl", "PCAnalyze", "PCSynthesize", "PCProject"})
  {
    const CCustomActionType* type = factory.FindActionType(name);
    ASSERT_NE(type, nullptr) << name;
    EXPECT_NE(type->GetFactory(), nullptr) << name;
  }
  // No custom action was registered, so the types found above came from the factory itself.
  EXPECT_TRUE(factory.GetCustomActions().empty());
}

TEST_F(CSkinModelFactoryActionsTest, ASkinsFileAndSequenceActionsRunWithoutRegistration)
{
  const std::string path = ::testing::TempDir() + "CSkinModelFactoryActionsTest-a.xml";
  // A file left by an earlier run could make the load succeed even if this save wrote nothing.
  std::remove(path.c_str());
  a.SetValue(0.75);
  // The path goes into an attribute between single quotes, so it must not contain one. The
  // sequence names the save action by its id, and running "both" is what writes the file.
  ASSERT_TRUE(Build("<ACTION id='save' type='SaveObject' object_id='a' file_path='" + path +
                    "'/><ACTION id='both' type='Sequence' action_ids='save'/>"));
  // The message after the check is evaluated only when the check fails, so front is not called on
  // an empty list.
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  RunAction("both");
  // The value moves away from the saved 0.75, so finding 0.75 at the end can only come from the
  // file.
  a.SetValue(0.25);
  ASSERT_TRUE(Build("<ACTION id='load' type='LoadObject' object_id='a' file_path='" + path + "'/>"));
  RunAction("load");
  EXPECT_EQ(a.GetValue(), 0.75) << "the saved file came back";
  std::remove(path.c_str());
}

TEST_F(CSkinModelFactoryActionsTest, ATriggerRunsItsActionOnEveryEventItListensTo)
{
  // An action with a script needs no type. The list in event_ids takes the place of event_id,
  // whose value names no object here and still causes no error.
  ASSERT_TRUE(Build("<ACTION id='act' script='run act'/>"
                    "<TIMER id='t' refresh_time_ms='20'/><TIMER id='u' refresh_time_ms='30'/>"
                    "<ACTION_TRIGGER action_id='act' event_id='ignored' event_ids='t.elapsed;u.elapsed'/>"));
  EXPECT_TRUE(Errors().empty());
  // Tick counts rounds, not milliseconds: both timers fire in each round whatever their period, so
  // 2 timers and 2 rounds give 4 runs.
  timers.Tick(2);
  EXPECT_EQ(runs, std::vector<std::string>(4, "run act"));
}

TEST_F(CSkinModelFactoryActionsTest, AConditionOfExactlyZeroHoldsTheTriggerAndNaNLetsItRun)
{
  ASSERT_TRUE(Build("<ACTION_TRIGGER event_id='a.value_changed' script='on a' condition_formula='a*2-1'/>"));
  a.SetValue(0.5); // 0: held
  EXPECT_TRUE(runs.empty());
  // The formula gives 1*2-1 = 1 here, which is not zero, so the script runs.
  a.SetValue(1.0);
  EXPECT_EQ(runs.size(), 1u);
  // The formula of NaN is NaN, which does not compare equal to zero, so the trigger is not held.
  a.SetValue(std::nan(""));
  EXPECT_EQ(runs.size(), 2u);
}

TEST_F(CSkinModelFactoryActionsTest, EventsOfAPauseCollapseIntoOneRun)
{
  ASSERT_TRUE(Build("<ACTION_TRIGGER event_id='a.value_changed' script='on a'/>"));
  // While the model is disabled the three changes are only noted. Enabling it again gives one run
  // for all of them, not three.
  model.SetEnabled(false);
  for (double value : {0.1, 0.2, 0.3})
    a.SetValue(value);
  EXPECT_TRUE(runs.empty());
  model.SetEnabled(true);
  EXPECT_EQ(runs.size(), 1u);
}

TEST_F(CSkinModelFactoryActionsTest, AnAsyncTriggerHoldsTheUsersGestureUntilItsActionRanOnTheModelThread)
{
  ASSERT_TRUE(Build("<ACTION_TRIGGER event_id='a.value_changed' script='later' async='true'/>"));
  // The event arrives during a drag. The trigger opens a capture of its own, so the gesture stays
  // open until the queued script has run, even if the user lets go before that.
  gui.userDragging = true;
  a.SetValue(0.5);
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(gui.depth, 1) << "the trigger's capture is open";
  // Running the queue executes the script and then closes the capture, which brings depth back to
  // 0.
  invoker.RunQueued();
  EXPECT_EQ(runs, std::vector<std::string>{"later"});
  EXPECT_EQ(gui.depth, 0);

  // The invoker now turns the post away, so no later call will come to end the capture. The
  // trigger has to end it at once, or depth would stay at 1.
  invoker.SetRefuse(true);
  a.SetValue(0.75);
  EXPECT_EQ(gui.depth, 0) << "a refused post ends the capture it began";

  invoker.SetRefuse(false);
  // This post is accepted and still waiting when the model is disconnected. The capture is closed
  // straight away, and the queued call later finds no action, so runs keeps its single entry from
  // before.
  a.SetValue(1.0);
  model.DisconnectAll();
  EXPECT_EQ(gui.depth, 0) << "disconnecting ends what the trigger holds";
  invoker.RunQueued();
  EXPECT_EQ(runs.size(), 1u) << "a disconnected trigger has no action";
}

TEST_F(CSkinModelFactoryActionsTest, ARunPostedBeforeTheModelIsClearedDoesNothing)
{
  ASSERT_TRUE(Build("<ACTION_TRIGGER event_id='a.value_changed' script='later' async='true'/>"));
  // The posted call outlives its trigger here, so it must be able to tell that the trigger is gone
  // instead of reaching into a deleted object.
  a.SetValue(0.5);
  model.Clear(); // deletes the trigger with its run still queued
  invoker.RunQueued();
  EXPECT_TRUE(runs.empty());
}

TEST_F(CSkinModelFactoryActionsTest, ATimerThatDoesNotRepeatTicksOnceUntilItIsEnabledAgain)
{
  // The trigger names the timer before the timer is declared. Events are resolved once all
  // elements are read, so the order in the skin is free.
  ASSERT_TRUE(Build("<ACTION_TRIGGER event_id='t.elapsed' script='tick'/>"
                    "<TIMER id='t' refresh_time_ms='40' repeats='false'/>"));
  timers.Tick(3);
  EXPECT_EQ(runs.size(), 1u);
  // Enabling the timer again grants one more tick: the next three rounds add 1 run, for a total of
  // 2.
  Param("t.enabled").SetValue(1.0);
  timers.Tick(3);
  EXPECT_EQ(runs.size(), 2u);
}

TEST_F(CSkinModelFactoryActionsTest, ADisabledTimerWaitsForItsEnabledSettingAndAPeriodChangeReRegistersIt)
{
  ASSERT_TRUE(Build("<ACTION_TRIGGER event_id='t.elapsed' script='tick'/><TIMER id='t' enabled='false'/>"));
  // A timer built as disabled is not to fire, so two rounds leave the journal empty.
  timers.Tick(2);
  EXPECT_TRUE(runs.empty());
  Param("t.enabled").SetValue(1.0);
  // No period given: the timer runs at its minimum rather than spinning.
  EXPECT_EQ(timers.m_added.back(), CAppEngineTimer::kMinPeriodMs);
  // A running timer takes a new period by registering again. m_added lists the periods registered,
  // the latest last, while m_timers holds the timers still registered.
  Param("t.refresh_time_ms").SetValue(250.0);
  EXPECT_EQ(timers.m_added.back(), 250);
  // One entry means that the old registration was withdrawn. Had it stayed, the next round would
  // run the script twice.
  EXPECT_EQ(timers.m_timers.size(), 1u);
  timers.Tick();
  EXPECT_EQ(runs.size(), 1u);
}

TEST_F(CSkinModelFactoryActionsTest, TimerPeriodsBelowTheMinimumAreRaisedToIt)
{
  for (int period : {0, -5, 1, CAppEngineTimer::kMinPeriodMs, 500})
  {
    SCOPED_TRACE(period);
    // The timer ends with each pass of the loop and has to leave the provider by then; the check
    // after the loop finds none left.
    CAppEngineTimer timer(&timers);
    timer.SetRefreshTime(period);
    timer.SetEnabled(true);
    // The minimum applies to the registration and not to the setting: -5 is registered as
    // kMinPeriodMs but still reads back as -5.
    EXPECT_EQ(timers.m_added.back(), std::max(period, CAppEngineTimer::kMinPeriodMs));
    EXPECT_EQ(timer.GetRefreshTime(), period) << "the setting reads as given";
  }
  EXPECT_TRUE(timers.m_timers.empty()) << "each timer left the provider as it died";
}

// A value between two quotes is a literal, so '' is an empty address. A single quote is too short
// for that and is looked up as an object, which fails the build. The address itself is checked
// when the action runs, so the actions "local" and "empty" exist and report their errors then,
// even though the build returned false.
TEST_F(CSkinModelFactoryActionsTest, OpenUrlTakesAQuotedLiteralOrAStringAndOpensOnlyWebAddresses)
{
  EXPECT_FALSE(Build("<STRING id='where' default='file:///etc/passwd'/>"
                    "<FUNCTION_INVOKE_ACTION id='local' function='OpenUrl' arg_url='where'/>"
                    "<FUNCTION_INVOKE_ACTION id='empty' function='OpenUrl' arg_url=\"''\"/>"
                    "<FUNCTION_INVOKE_ACTION id='quote' function='OpenUrl' arg_url=\"'\"/>"));
  const std::vector<std::string> buildErrors = Errors();
  ASSERT_FALSE(buildErrors.empty());
  EXPECT_EQ(buildErrors.front(), "': Unknown identifier (object does not exist).")
      << "a lone quote is an identifier";
  // Drops the build errors so that the comparison below sees those of the two actions alone.
  log.Clear();
  RunAction("local");
  RunAction("empty");
  EXPECT_EQ(Errors(), (std::vector<std::string>{
                          "OpenUrl: 'file:///etc/passwd' is not an http or https address, not opened.",
                          "OpenUrl: '' is not an http or https address, not opened.",
                      }));
}

// The opener is a plain function that carries no state of its own, so the addresses it receives
// are gathered in a global that each case clears.
std::vector<std::string> g_opened;
System::COpenReport RecordOpen(const char* url)
{
  g_opened.emplace_back(url);
  // An address ending in "!" plays one that could not be opened. The last character is read
  // without a length check, so the address must not be empty; the command passes on only web
  // addresses, which are not.
  return {url[std::char_traits<char>::length(url) - 1] != '!', {}};
}

TEST_F(CSkinModelFactoryActionsTest, TheOpenerSeesOnlyWebAddressesAndItsFailureIsReported)
{
  struct Case
  {
    const char* url;
    bool opened;
  } cases[] = {
      {"https://example.org/a b", true}, {"HTTP://example.org", true},      {"http://", false},
      {"-http://example.org", false},     {"javascript:alert(1)", false},    {"/usr/bin/xterm", false},
      {"--help", false},                  {"ftp://example.org", false},      {"http://fails!", true},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.url);
    g_opened.clear();
    log.Clear();
    DataModel::Objects::CCaptureString url;
    url.SetValue(test.url);
    // The second argument puts RecordOpen in the place of the real opener, so the cases start no
    // browser.
    COpenUrlFunctionWrapperCommand command(&log, &RecordOpen);
    command.Connect(url);
    command.Execute();
    EXPECT_EQ(g_opened, test.opened ? std::vector<std::string>{test.url} : std::vector<std::string>{});
    const bool reported = !Errors().empty();
    // An error is due in two cases: the address was refused, or the opener returned false.
    EXPECT_EQ(reported, !test.opened || std::string(test.url).back() == '!');
  }

  // Inside a host with no desktop portal on the session bus nothing opens,
  // and the message says why.
  log.Clear();
  // The scope lasts to the end of the test and starts after the loop, so the cases above ran
  // without it.
  const System::CProcessOwnerScope guest(nullptr);
  DataModel::Objects::CCaptureString url;
  url.SetValue("https://example.org/");
  // With no opener given the command uses its default one, which has to return the reason that
  // ends up in the message.
  COpenUrlFunctionWrapperCommand command(&log);
  command.Connect(url);
  command.Execute();
  EXPECT_EQ(Errors(), std::vector<std::string>{
                          std::string("OpenUrl: 'https://example.org/' was not opened: ") + System::kNoDesktopPortal});
}
} // namespace
} // namespace Korva::AppEngine
