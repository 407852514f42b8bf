#include "Korva/Core/Lifetime/TSingletonInstance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using Korva::Core::TSingletonInstance;

class KORVA_CAPABILITY("mutex") CRecursiveLock
{
public:
  void Lock() KORVA_ACQUIRE() { m_mutex.lock(); }
  void Unlock() KORVA_RELEASE() { m_mutex.unlock(); }

private:
  std::recursive_mutex m_mutex;
};

struct CShared
{
  CShared() { ++created; }
  ~CShared() { ++deleted; }
  static inline int created = 0;
  static inline int deleted = 0;
};

struct COwnerA;
struct COwnerB;
using CHolderA = TSingletonInstance<CShared, COwnerA, CRecursiveLock>;
using CHolderB = TSingletonInstance<CShared, COwnerB, CRecursiveLock>;

TEST(TSingletonInstanceTest, OwnersOfOneClassShareOneInstanceUntilTheLastLetsGo)
{
  CShared::created = CShared::deleted = 0;
  {
    CHolderA first;
    EXPECT_FALSE(first.HasInstance());
    CShared* shared = first.Get();
    EXPECT_EQ(first.Get(), shared);
    EXPECT_EQ(CHolderA::GetUsers(), 1);
    {
      CHolderA second;
      EXPECT_EQ(second.Get(), shared);
      EXPECT_EQ(CHolderA::GetUsers(), 2);
    }
    EXPECT_EQ(CShared::deleted, 0);

    // Another owner class has its own instance.
    CHolderB other;
    EXPECT_NE(other.Get(), shared);
    EXPECT_EQ(CShared::created, 2);
  }
  EXPECT_EQ(CShared::deleted, 2);
  EXPECT_EQ(CHolderA::GetUsers(), 0);

  // A holder that never asked counts for nothing; a new first user creates
  // a fresh instance.
  CHolderA unused;
  CHolderA again;
  again.Get();
  EXPECT_EQ(CShared::created, 3);
  again.Release();
  again.Release();
  EXPECT_EQ(CShared::deleted, 3);
}

// Slow to create, so that a second thread reaches the same holder while the
// first is still creating the instance.
struct CSlowShared
{
  CSlowShared()
  {
    constructing = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ~CSlowShared() { ++deleted; }
  static inline std::atomic<bool> constructing{false};
  static inline std::atomic<int> deleted{0};
};

struct COwnerC;
using CSlowHolder = TSingletonInstance<CSlowShared, COwnerC, CRecursiveLock>;

TEST(TSingletonInstanceTest, AHolderAskedFromTwoThreadsAtOnceCountsOnce)
{
  // Fresh counts, so the test also holds when repeated in one process.
  CSlowShared::constructing = false;
  CSlowShared::deleted = 0;
  {
    CSlowHolder holder;
    CSlowShared* seen[2] = {};
    std::thread first([&] { seen[0] = holder.Get(); });
    while (!CSlowShared::constructing)
      std::this_thread::yield();
    std::thread second([&] { seen[1] = holder.Get(); });
    first.join();
    second.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(CSlowHolder::GetUsers(), 1);
  }
  EXPECT_EQ(CSlowShared::deleted, 1) << "the holder's release deletes the instance";
}

} // namespace

namespace {

// Runs body on another thread; false when it has not finished within the
// patience (the thread is left behind, blocked, as a deadlocked caller would be).
// The patience is long, so that a busy machine that is slow to start the
// thread is not taken for a deadlock; a thread that finishes ends the wait.
bool FinishesOnAnotherThread(std::function<void()> body)
{
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread([body = std::move(body), done] {
    body();
    done->store(true);
  }).detach();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done->load() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done->load();
}

struct COwnerC;
struct CAsksOnDelete;
using CHolderC = TSingletonInstance<CAsksOnDelete, COwnerC, CRecursiveLock>;

// Like a message loop whose delete joins a thread that asks for the instance.
struct CAsksOnDelete
{
  ~CAsksOnDelete() { otherThreadFinished = FinishesOnAnotherThread([] { CHolderC::GetUsers(); }); }
  static inline bool otherThreadFinished = false;
};

TEST(TSingletonInstanceTest, TheLastReleaseDeletesOutsideTheLock)
{
  CAsksOnDelete::otherThreadFinished = false;
  {
    CHolderC holder;
    holder.Get();
  }
  EXPECT_TRUE(CAsksOnDelete::otherThreadFinished);
}

struct COwnerD;
struct CThrowsOnce
{
  CThrowsOnce()
  {
    if (throwNext)
    {
      throwNext = false;
      throw std::runtime_error("refused");
    }
  }
  static inline bool throwNext = true;
};
using CHolderD = TSingletonInstance<CThrowsOnce, COwnerD, CRecursiveLock>;

TEST(TSingletonInstanceTest, AThrowingConstructorLeavesTheLockFreeAndNoUserCounted)
{
  CThrowsOnce::throwNext = true;
  CHolderD holder;
  EXPECT_THROW(holder.Get(), std::runtime_error);
  EXPECT_FALSE(holder.HasInstance());
  EXPECT_TRUE(FinishesOnAnotherThread([] {
    CHolderD other;
    EXPECT_NE(other.Get(), nullptr);
  }));
  EXPECT_EQ(CHolderD::GetUsers(), 0);
}

} // namespace
