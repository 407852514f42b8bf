#include "ScriptTestSupport.h"

#include "Korva/AngelScriptEngine/AddOns/MutexWrapper.h"
#include "Korva/AngelScriptEngine/AddOns/StopWatchWrapper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace Korva::AngelScriptEngine {
namespace {
using Testing::CScriptFixture;

double MonotonicMs()
{
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// clock_gettime read around each step bounds what the watch may read: at
// least the time between the readings inside the measured span, at most
// the time between the readings outside it.
TEST(StopWatchWrapper, ElapsedLiesWithinTheMonotonicClocksBounds)
{
  StopWatchWrapper* watch = StopWatchWrapper::Create();
  EXPECT_EQ(watch->GetElapsed(), 0.0);
  const double beforeStart = MonotonicMs();
  watch->Start();
  const double afterStart = MonotonicMs();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const double beforeRead = MonotonicMs();
  const double running = watch->GetElapsed();
  const double afterRead = MonotonicMs();
  EXPECT_GE(running, beforeRead - afterStart);
  EXPECT_LE(running, afterRead - beforeStart);
  EXPECT_GE(running, 100.0);

  const double beforeStop = MonotonicMs();
  watch->Stop();
  const double afterStop = MonotonicMs();
  const double stopped = watch->GetElapsed();
  EXPECT_GE(stopped, beforeStop - afterStart);
  EXPECT_LE(stopped, afterStop - beforeStart);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  watch->Stop(); // a second Stop keeps the first stop time
  EXPECT_EQ(watch->GetElapsed(), stopped);

  // Start again measures anew.
  watch->Start();
  EXPECT_LT(watch->GetElapsed(), stopped);
  watch->Release();
}

class StopWatchAndMutexScriptTest : public ::testing::TestWithParam<EScriptCallForm>
{
protected:
  StopWatchAndMutexScriptTest() : script(GetParam()) {}
  CScriptFixture script;
};

INSTANTIATE_TEST_SUITE_P(CallForms, StopWatchAndMutexScriptTest, ::testing::ValuesIn(Testing::kBothCallForms),
                         Testing::CallFormName);

TEST_P(StopWatchAndMutexScriptTest, ScriptsTimeAndLock)
{
  EXPECT_EQ(script.Evaluate(R"(
    StopWatch watch;
    string fresh = "" + watch.elapsed;
    watch.Start();
    int i = 0; while (watch.elapsed < 2) i++;
    watch.Stop();
    double frozen = watch.elapsed;
    for (int j = 0; j < 100000; j++) i++;
    return fresh + " " + (frozen >= 2) + " " + (watch.elapsed == frozen);)"),
            "0 true true");
  EXPECT_EQ(script.Evaluate(R"(
    Mutex m; m.lock(); m.lock(); m.unlock(); m.unlock();
    Mutex@ shared = m;
    shared.lock(); shared.unlock();
    return "recursive";)"),
            "recursive");
}

// Unlocking a mutex the thread does not hold is a script exception, and
// the mutex stays as it was.
TEST_P(StopWatchAndMutexScriptTest, UnlockWithoutHoldingRaises)
{
  EXPECT_EQ(script.Evaluate(R"(
    Mutex m;
    string caught;
    try { m.unlock(); } catch { caught = getExceptionInfo(); }
    m.lock(); m.unlock();
    return caught;)"),
            MutexWrapper::kNotHeldMessage);
}

TEST(MutexWrapper, ASecondThreadWaitsForEveryUnlock)
{
  MutexWrapper* mutex = MutexWrapper::Create();
  mutex->Lock();
  mutex->Lock();
  std::atomic<bool> acquired{false};
  // Threads that call into the library free its data of the thread when
  // they end, as script threads do.
  std::thread other([&] {
    mutex->Lock();
    acquired = true;
    mutex->Unlock();
    AngelScript::asThreadCleanup();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(acquired);
  mutex->Unlock();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(acquired);
  // An unlock from a thread that does not hold it changes nothing.
  std::thread([&] {
    mutex->Unlock();
    AngelScript::asThreadCleanup();
  }).join();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(acquired);
  mutex->Unlock();
  other.join();
  EXPECT_TRUE(acquired);
  // Released while locked: destroyed like any other.
  mutex->Lock();
  mutex->Release();
}

} // namespace
} // namespace Korva::AngelScriptEngine
