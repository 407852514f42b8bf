// Skin models whose scripts run on the application's AngelScript engine, the
// one the model factory hands to every top-level model: script sections,
// script actions, triggers and value-changed scripts of a model document,
// and a script loop moving a parameter that another thread moves too (run
// it under ThreadSanitizer).
#include "Korva/AppEngine/AngelScript/CASAppScriptEngine.h"
#include "Korva/AppEngine/CustomActions/GetTypedObject.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinModel/TConnectCommand.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/Objects/Params/CMTCaptureParam.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include "Common/Korva/System/LoopTestCommands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace Korva::AppEngine {
namespace {
class SkinScripts : public ::testing::Test
{
protected:
  bool Build(const std::string& elements)
  {
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    return factory.ParseModelText(("<MODEL>" + elements + "</MODEL>").c_str(), false);
  }
  double Value(const char* id) const
  {
    auto* param = GetTypedObject<DataModel::IConstCaptureParam>(model.GetObjects(), id, false);
    EXPECT_NE(param, nullptr) << id;
    return param != nullptr ? param->GetValue() : -1;
  }
  void Set(const char* id, double value) const
  {
    auto* param = GetTypedObject<DataModel::ICaptureParam>(model.GetObjects(), id, false);
    ASSERT_NE(param, nullptr) << id;
    param->SetValue(value);
  }
  void Run(const char* id) const
  {
    auto* action = GetTypedObject<DataModel::Objects::IConstAction>(model.GetObjects(), id, false);
    ASSERT_NE(action, nullptr) << id;
    action->Execute();
  }
  std::string Messages() const
  {
    std::string text;
    for (int i = 0; i < log.GetMessageCount(); ++i)
      text += std::string(log.GetMessageText(i)) + "\n";
    return text;
  }

  CoreUtilities::CMemMessageLog log;
  CSkinParser parser{&log};
  Testing::CManualTimerProvider timers;
  Testing::CManualInvoker invoker;
  CSkinModel model{&timers, &invoker, nullptr, &log};
};

TEST_F(SkinScripts, AModelsScriptsRunOnTheApplicationEngine)
{
  // Scripts see what the model exports.
  ASSERT_TRUE(Build("<PARAM id='count' max='1000' exposed='true'/><PARAM id='echo' max='1000' exposed='true'/>"
                    "<PARAM id='source' max='1000' exposed='true' on_value_changed_script='echo = source * 2;'/>"
                    "<SCRIPT script='void Bump(int by) { count += by; }'/>"
                    "<ACTION id='bump' type='Script' script='Bump(2);'/>"
                    "<ACTION_TRIGGER event_id='count.value_changed' script='echo += 100;'/>"))
      << Messages();
  EXPECT_NE(dynamic_cast<AppEngineAngelScript::CASAppScriptEngine*>(model.PeekScriptEngine()), nullptr);

  Run("bump");
  EXPECT_EQ(Value("count"), 2);
  EXPECT_EQ(Value("echo"), 100) << "the trigger ran after the action's change";
  Set("source", 21);
  EXPECT_EQ(Value("echo"), 42);
  model.DisconnectAll();
  Set("source", 5);
  EXPECT_EQ(Value("echo"), 42) << "a disconnected model runs no script";
}

TEST_F(SkinScripts, ScriptErrorsGoToTheLogAndFailTheBuild)
{
  const struct
  {
    const char* elements;
    const char* logged; // a piece of some message
  } cases[] = {
      {"<SCRIPT script='void Broken( {'/>", "Expected data type"},
      {"<ACTION id='a' type='Script' script='undeclared = 1;'/>", "undeclared"},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.elements);
    log.Clear();
    CSkinModel fresh{&timers, &invoker, nullptr, &log};
    CSkinModelFactory factory(&log, &parser, &fresh, nullptr);
    EXPECT_FALSE(factory.ParseModelText((std::string("<MODEL>") + test.elements + "</MODEL>").c_str(), false));
    EXPECT_NE(Messages().find(test.logged), std::string::npos) << Messages();
  }
}

// The parameter is a locked one, as the host publishes the objects it
// shares with other threads; the script loop runs on the model's thread.
TEST_F(SkinScripts, AScriptLoopAndAnotherThreadMoveOneParameterTogether)
{
  static System::CCriticalSection lock; // outlives the model, which deletes gain
  auto* gain = new DataModel::Objects::CMTCaptureParam(&lock);
  gain->GetWritableInfo().SetMax(1e12);
  ASSERT_TRUE(model.AddParam("gain", static_cast<DataModel::ICaptureParam*>(gain), nullptr, 1));
  ASSERT_TRUE(Build("<SCRIPT requires='gain' "
                    "script='void Move() { for (int i = 0; i &lt; 5000; i++) { gain += 1; gain -= 1; } }'/>"
                    "<ACTION id='move' type='Script' script='Move();'/>"))
      << Messages();

  std::atomic<bool> stop{false};
  std::atomic<int> moves{0};
  std::thread gui([&] {
    while (!stop.load())
    {
      gain->SetValue(0.5);
      moves.fetch_add(1);
    }
  });
  for (int round = 0; round < 5; ++round)
    Run("move");
  stop.store(true);
  gui.join();
  EXPECT_GT(moves.load(), 0);
  gain->SetValue(3);
  Run("move");
  EXPECT_EQ(gain->GetValue(), 3) << "alone again, every step lands";
  EXPECT_EQ(Messages().find("exception"), std::string::npos) << Messages();
}
// The error of a script thread reaches the log through the model's thread
// soon after, also when the skin runs no other script.
TEST_F(SkinScripts, AScriptThreadsErrorIsSaidWithoutWaitingForAnotherScript)
{
  ASSERT_TRUE(Build("<SCRIPT script='void Fail() { throw(\"the thread failed\"); }'/>"
                    "<ACTION id='start' type='Script' "
                    "script='Thread@ t = Thread::CreateThread(Fail); t.run(); t.wait();'/>"))
      << Messages();
  Run("start");
  EXPECT_EQ(Messages().find("the thread failed"), std::string::npos) << "said on the model's thread";
  invoker.RunQueued();
  EXPECT_NE(Messages().find("Error: Exception in a script thread: the thread failed in "), std::string::npos)
      << Messages();
}

// A value-changed script runs nested in the script that changed the value:
// when it loops, the limit stops it there at every change while its caller
// ends normally, so it is the nested script that runs no more after three
// stops, and the caller goes on.
TEST_F(SkinScripts, AValueChangedScriptThatLoopsUnderAnotherScriptIsDisabled)
{
  const struct
  {
    const char* what;
    const char* handler;
  } cases[] = {
      {"on_value_changed_script",
       "<PARAM id='source' max='1000' exposed='true' on_value_changed_script='while (true) {}'/>"},
      {"a trigger of the change", "<PARAM id='source' max='1000' exposed='true'/>"
                                  "<ACTION_TRIGGER event_id='source.value_changed' script='while (true) {}'/>"},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.what);
    log.Clear();
    CSkinModel fresh{&timers, &invoker, nullptr, &log};
    CSkinModelFactory factory(&log, &parser, &fresh, nullptr);
    const std::string document =
        std::string("<MODEL>") + test.handler + "<ACTION id='move' type='Script' script='source += 1;'/></MODEL>";
    ASSERT_TRUE(factory.ParseModelText(document.c_str(), false)) << Messages();
    auto* engine = dynamic_cast<AppEngineAngelScript::CASAppScriptEngine*>(fresh.PeekScriptEngine());
    ASSERT_NE(engine, nullptr);
    engine->GetEngine().SetTimeLimit(20);
    auto* move = GetTypedObject<DataModel::Objects::IConstAction>(fresh.GetObjects(), "move", false);
    ASSERT_NE(move, nullptr);
    for (unsigned change = 0; change < AngelScriptEngine::CASEngine::CASScript::kMaxStopsInARow; ++change)
      move->Execute();
    const std::size_t stopped = Messages().find("Error: Script stopped: it ran longer than its time limit of 20 ms");
    const std::size_t disabled = Messages().find("Error: Script disabled: the time limit stopped it 3 times in a row");
    ASSERT_NE(disabled, std::string::npos) << Messages();
    EXPECT_LT(stopped, disabled) << Messages();
    const auto start = std::chrono::steady_clock::now();
    for (int change = 0; change < 50; ++change)
      move->Execute();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    auto* source = GetTypedObject<DataModel::IConstCaptureParam>(fresh.GetObjects(), "source", false);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetValue(), 53) << "the action that makes the change goes on";
  }
}
} // namespace
} // namespace Korva::AppEngine
