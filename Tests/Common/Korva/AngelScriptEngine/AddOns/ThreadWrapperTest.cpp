#include "Common/Korva/AngelScriptEngine/ScriptTestSupport.h"
#include "Support/CQueueInvoker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace Korva::AngelScriptEngine {
namespace {
using Testing::CScriptFixture;

// Thread functions the cases start. "Echo" answers each message with its
// value plus 1000 until it receives -1; "Spin" loops until "stop" is set;
// "Idle" returns at once.
constexpr const char* kThreadFunctions = R"as(
  bool stop = false;
  Mutex stopLock;
  bool Stopped() { stopLock.lock(); bool s = stop; stopLock.unlock(); return s; }
  void Stop() { stopLock.lock(); stop = true; stopLock.unlock(); }
  void Echo() {
    while (true) {
      any@ message = Thread::ReceiveForever();
      int64 value = 0;
      message.retrieve(value);
      if (value == -1) return;
      Thread::Send(any(value + 1000));
    }
  }
  void Spin() { while (!Stopped()) {} }
  void Idle() {}
  void SpinForever() { while (true) {} }
  void ReceiveForever() { Thread::ReceiveForever(); }
  int64 Value(any@ message) { int64 value = -99; if (message !is null) message.retrieve(value); return value; }
)as";

class ThreadWrapperTest : public ::testing::TestWithParam<EScriptCallForm>
{
protected:
  ThreadWrapperTest() : script(GetParam()) {}

  // The module: the thread functions above and those of the case.
  void Declare(const std::string& more = "")
  {
    ASSERT_TRUE(script.Declare(kThreadFunctions + more)) << script.Messages();
  }

  CScriptFixture script;
};

INSTANTIATE_TEST_SUITE_P(CallForms, ThreadWrapperTest, ::testing::ValuesIn(Testing::kBothCallForms),
                         Testing::CallFormName);

TEST_P(ThreadWrapperTest, MessagesTravelBothWaysInOrder)
{
  Declare();
  EXPECT_EQ(script.Evaluate(R"as(
    Thread@ echo = Thread::CreateThread(Echo);
    bool started = echo.run();
    for (int64 i = 1; i <= 5; i++) echo.send(any(i));
    string answers;
    for (int i = 0; i < 5; i++) answers += " " + Value(echo.receive());
    echo.send(any(-1));
    int waited = echo.wait();
    return "" + started + answers + " " + waited + " " + echo.wait();)as"),
            "true 1001 1002 1003 1004 1005 1 -1");
}

// Handles inside messages share their objects across threads: nodes and
// watches travel to four threads and back while every side drops its
// handles (their counts are atomic; ThreadSanitizer checks them).
TEST_P(ThreadWrapperTest, HandlesInMessagesCrossThreadsUnderLoad)
{
  Declare(R"as(
    void Bounce() {
      while (true) {
        any@ message = Thread::ReceiveForever();
        XmlNode@ node;
        if (!message.retrieve(@node) || node is null) return;
        StopWatch@ watch = StopWatch();
        node.name += "!";
        Thread::Send(any(@node));
        Thread::Send(any(@watch));
      }
    })as");
  EXPECT_EQ(script.Evaluate(R"as(
    array<Thread@> threads;
    for (int t = 0; t < 4; t++) { threads.insertLast(Thread::CreateThread(Bounce)); threads[t].run(); }
    int bounced = 0;
    for (int round = 0; round < 100; round++) {
      for (int t = 0; t < 4; t++) { XmlNode node; node.name = "n"; threads[t].send(any(@node)); }
      for (int t = 0; t < 4; t++) {
        XmlNode@ back; threads[t].receive().retrieve(@back);
        StopWatch@ watch; threads[t].receive().retrieve(@watch);
        if (back !is null && back.name == "n!" && watch !is null) bounced++;
      }
    }
    XmlNode@ none;
    for (int t = 0; t < 4; t++) { threads[t].send(any(@none)); threads[t].wait(); }
    return "" + bounced;)as"),
            "400");
}

// The library hands "send(any &in)" and "Thread::Send(any &in)" a copy of
// the script's object (its rule for non-const input references): a change
// the sender makes after sending does not reach the other thread, and what
// comes back is not the object sent. A handle inside the message still
// shares its object, whose count is atomic.
TEST_P(ThreadWrapperTest, SendQueuesACopyOfTheMessage)
{
  Declare(R"as(
    void ReadAfterGo() {
      any@ first = Thread::Receive();
      Thread::Receive(); // go
      Thread::Send(first);
    })as");
  EXPECT_EQ(script.Evaluate(R"as(
    Thread@ t = Thread::CreateThread(ReadAfterGo);
    t.run();
    any message; message.store(int64(1));
    t.send(message);
    message.store(int64(2));
    t.send(any(0));
    any@ back = t.receive();
    t.wait();
    return "" + Value(back) + " " + (back is message);)as"),
            "1 false");
}

TEST_P(ThreadWrapperTest, ReceiveAndWaitTimeOuts)
{
  Declare();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(script.Evaluate(R"as(
    Thread@ spin = Thread::CreateThread(Spin);
    int never = spin.wait();
    spin.run();
    bool again = spin.run();
    any@ none = spin.receive(0);
    StopWatch watch; watch.Start();
    any@ late = spin.receive(50);
    double waited = watch.elapsed;
    int running = spin.wait(0);
    bool alive = spin.isRunning();
    Stop();
    int finished = spin.wait();
    return never + " " + again + " " + (none is null) + " " + (late is null) + " " + (waited >= 45) + " " +
           running + " " + alive + " " + finished + " " + spin.wait() + " " + spin.isRunning();)as"),
            "-1 false true true true 0 true 1 -1 false");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_P(ThreadWrapperTest, RunAgainAfterAFinishedRun)
{
  Declare();
  EXPECT_EQ(script.Evaluate(R"as(
    Thread@ idle = Thread::CreateThread(Idle);
    string runs;
    for (int i = 0; i < 3; i++) { runs += idle.run() ? "r" : "-"; while (idle.isRunning()) {} }
    Thread@ none = Thread::CreateThread(null);
    return runs + " " + none.run() + " " + idle.wait() + " " + idle.wait();)as"),
            "rrr false 1 -1");
}

// Two script threads wait for one worker: one of them joins it, the other
// finds it joined; neither joins it twice.
TEST_P(ThreadWrapperTest, TwoWaitersNeverJoinOneThreadTwice)
{
  Declare(R"as(
    Thread@ worker;
    void Waiter() { Thread::Send(any(int64(worker.wait()))); }
    )as");
  EXPECT_EQ(script.Evaluate(R"as(
    @worker = Thread::CreateThread(Spin);
    worker.run();
    Thread@ a = Thread::CreateThread(Waiter);
    Thread@ b = Thread::CreateThread(Waiter);
    a.run(); b.run();
    StopWatch watch; watch.Start(); while (watch.elapsed < 20) {}
    Stop();
    int64 sum = Value(a.receive()) + Value(b.receive());
    a.wait(); b.wait();
    @worker = null;
    return "" + sum;)as"),
            "0");
}

TEST_P(ThreadWrapperTest, MessagingOutsideAThreadFunctionRaises)
{
  Declare();
  EXPECT_EQ(script.Evaluate(R"as(
    string caught;
    try { Thread::Send(any(1)); } catch { caught = getExceptionInfo(); }
    try { any@ received = Thread::Receive(0); } catch { caught += "|" + getExceptionInfo(); }
    return caught;)as"),
            "Cannot call global thread messaging in the main thread|"
            "Cannot call global thread messaging in the main thread");
}

// Script threads may run compiled code and print, but not compile; what
// they print reaches the log on the owner's thread.
TEST_P(ThreadWrapperTest, ScriptThreadsPrintButDoNotCompile)
{
  Declare(R"as(
    bytecode@ shared = compile("print(\"bytecode ran\");");
    void Worker() {
      print("from the thread");
      exec(shared);
      string caught;
      try { exec("int a = 1;"); } catch { caught = getExceptionInfo(); }
      Thread::Send(any(caught));
    })as");
  EXPECT_EQ(script.Evaluate(R"as(
    Thread@ t = Thread::CreateThread(Worker);
    t.run();
    any@ answer = t.receive();
    string caught; answer.retrieve(caught);
    t.wait();
    return caught;)as"),
            "Script code cannot be compiled in a script thread");
  script.engine.DeliverThreadMessages();
  EXPECT_NE(script.Messages().find("2 from the thread\n2 bytecode ran\n"), std::string::npos) << script.Messages();
}

// What a thread raises or prints reaches the log through the owner's
// thread soon after, not at the owner's next script: one delivery posted
// for what came meanwhile. A delivery left when the engine went does
// nothing.
TEST_P(ThreadWrapperTest, WhatAThreadReportsIsPostedToTheOwnersThread)
{
  Korva::Testing::CQueueInvoker invoker;
  script.engine.SetThreadMessagesInvoker(&invoker);
  Declare(R"as(void Throws() { print("going"); throw("lost in the thread"); })as");
  EXPECT_EQ(script.Evaluate(R"as(Thread@ t = Thread::CreateThread(Throws); t.run(); t.wait(); return "";)as"), "");
  EXPECT_EQ(script.Messages().find("lost in the thread"), std::string::npos) << script.Messages();
  ASSERT_EQ(invoker.GetQueuedCount(), 1u);
  invoker.RunAll();
  EXPECT_NE(script.Messages().find("2 going\n0 Error: Exception in a script thread: lost in the thread in "),
            std::string::npos)
      << script.Messages();

  auto gone = std::make_unique<CScriptFixture>(GetParam());
  gone->engine.SetThreadMessagesInvoker(&invoker);
  ASSERT_TRUE(gone->Declare(R"as(void Throws() { throw("late"); })as"));
  EXPECT_EQ(gone->Evaluate(R"as(Thread@ t = Thread::CreateThread(Throws); t.run(); t.wait(); return "";)as"), "");
  ASSERT_EQ(invoker.GetQueuedCount(), 1u);
  gone.reset();
  invoker.RunAll();
}

// A thread that prints while the owner's thread is idle queues a bounded
// number of messages.
TEST_P(ThreadWrapperTest, MessagesOfScriptThreadsAreBounded)
{
  Declare(R"as(void Chatter() { for (int i = 0; i < 1500; i++) print("m" + i); })as");
  EXPECT_EQ(script.Evaluate(R"as(Thread@ t = Thread::CreateThread(Chatter); t.run(); t.wait(); return "done";)as"),
            "done");
  script.engine.DeliverThreadMessages();
  EXPECT_EQ(script.log.GetMessageCount(Core::IMessageLog::kInfo), 1000);
  EXPECT_STREQ(script.log.GetMessageText(script.log.GetMessageCount() - 1),
               "Warning: 500 messages of script threads were dropped");
}

// An engine does not go while its script threads run: Reset stops them,
// wherever they loop or wait, and the owner's own wait ends at its time
// limit.
TEST_P(ThreadWrapperTest, ResetStopsRunningScriptThreads)
{
  Declare();
  script.engine.SetTimeLimit(100);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(script.Evaluate(R"as(
    Thread@ a = Thread::CreateThread(SpinForever); a.run();
    Thread@ b = Thread::CreateThread(ReceiveForever); b.run();
    Thread@ c = Thread::CreateThread(SpinForever); c.run();
    return "started";)as"),
            "started");
  EXPECT_NE(script.Evaluate(R"as(
    Thread@ d = Thread::CreateThread(SpinForever); d.run();
    d.wait();
    return "never";)as"),
            "never");
  EXPECT_NE(script.Messages().find("Script stopped"), std::string::npos) << script.Messages();
  script.engine.Reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(script.engine.Setup(nullptr, true, false));
}

// The last handle dropped while the function still runs: the thread object
// goes when its function returns, on its own OS thread.
TEST_P(ThreadWrapperTest, DroppedThreadsEndOnTheirOwn)
{
  Declare();
  EXPECT_EQ(script.Evaluate(R"as(
    for (int i = 0; i < 4; i++) { Thread@ t = Thread::CreateThread(Idle); t.run(); }
    Thread@ spinning = Thread::CreateThread(Spin); spinning.run(); @spinning = null;
    Stop();
    return "dropped";)as"),
            "dropped");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  script.engine.GarbageCollectFull();
}

} // namespace
} // namespace Korva::AngelScriptEngine
