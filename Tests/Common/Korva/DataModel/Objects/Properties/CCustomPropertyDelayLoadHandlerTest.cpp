#include "Korva/DataModel/Objects/Properties/CCustomPropertyDelayLoadHandler.h"

#include "Common/Korva/DataModel/ProxyTestSupport.h"
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Korva/DataModel/Objects/Properties/IDelayLoadedPropertyValue.h"
#include "Korva/System/Invokers/CMTEventProvider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Korva::DataModel::Objects {
namespace {
using Testing::CThreadCounter;

// A value whose content is on the way: it keeps the completion command
// until the request is deleted. With deliverAtOnce it delivers a loaded
// value from inside StartDelayedLoad.
class CLoadingValue : public CEmptyDynamicPropertyValue, public IDelayLoadedPropertyValue
{
public:
  explicit CLoadingValue(int number = 0, bool delayed = true) : number(number), delayed(delayed) {}
  const void* GetInterface(const char* id) const override { return const_cast<CLoadingValue*>(this)->GetInterface(id); }
  void* GetInterface(const char* id) override
  {
    if (delayed && std::strcmp(id, IDelayLoadedPropertyValue::GetInterfaceId()) == 0)
      return static_cast<IDelayLoadedPropertyValue*>(this);
    return CEmptyDynamicPropertyValue::GetInterface(id);
  }
  IDynamicPropertyValue* Clone() const override { return new CLoadingValue(number, false); }
  bool IsEqual(const IDynamicPropertyValue& other) const override
  {
    const auto* value = dynamic_cast<const CLoadingValue*>(&other);
    return value != nullptr && value->number == number;
  }

  class CRequest : public Core::IDestroy
  {
  public:
    explicit CRequest(CLoadingValue& value) : m_value(value) { ++m_value.openRequests; }
    ~CRequest() override
    {
      --m_value.openRequests;
      m_value.completed = nullptr;
    }

  private:
    CLoadingValue& m_value;
  };
  Core::IDestroy* StartDelayedLoad(Core::TIArgCommand<IDynamicPropertyValue*>* command) override
  {
    completed = command;
    auto* request = new CRequest(*this);
    if (deliverAtOnce)
      command->Execute(new CLoadingValue(number + 1, false));
    return request;
  }
  bool IsLoading() const override { return completed != nullptr; }

  int number;
  bool delayed;
  bool deliverAtOnce = false;
  int openRequests = 0;
  Core::TIArgCommand<IDynamicPropertyValue*>* completed = nullptr;
};

// Where delivered values go: keeps the number and the thread of each set.
class CTarget : public CCustomPropertyDelayLoadHandler::Target
{
public:
  IDynamicPropertyValue* CreateValue() const override { return nullptr; }
  void SetValue(const IDynamicPropertyValue& value) override
  {
    const std::lock_guard<std::mutex> guard(m_mutex);
    ++sets;
    number = dynamic_cast<const CLoadingValue&>(value).number;
    thread = std::this_thread::get_id();
  }
  Core::IEventProvider& GetValueChangedEvent() override { return m_changed; }
  int Sets()
  {
    const std::lock_guard<std::mutex> guard(m_mutex);
    return sets;
  }

  int sets = 0;
  int number = -1;
  std::thread::id thread;

private:
  std::mutex m_mutex;
  System::CMTEventProvider m_changed;
};

TEST(CCustomPropertyDelayLoadHandlerTest, WatchesOnlyValuesWithALoadPending)
{
  CTarget target;
  CCustomPropertyDelayLoadHandler handler(&target);
  CLoadingValue loaded(1, /*delayed=*/false);
  EXPECT_FALSE(handler.WatchDelayedLoad(&loaded));
  EXPECT_FALSE(handler.WatchDelayedLoad(nullptr));
  CLoadingValue first(1);
  CLoadingValue second(2);
  EXPECT_TRUE(handler.WatchDelayedLoad(&first));
  // A new watch cancels the earlier one.
  EXPECT_TRUE(handler.WatchDelayedLoad(&second));
  EXPECT_EQ(first.openRequests, 0);
  EXPECT_EQ(second.openRequests, 1);
  handler.Disconnect();
  EXPECT_EQ(second.openRequests, 0);
  EXPECT_FALSE(handler.IsWatching());
}

TEST(CCustomPropertyDelayLoadHandlerTest, DeliversAtOnceOnTheInvokersThread)
{
  Testing::CThisThreadInvoker here;
  CTarget target;
  for (System::IThreadInvoker* invoker : {static_cast<System::IThreadInvoker*>(nullptr),
                                          static_cast<System::IThreadInvoker*>(&here)})
  {
    CCustomPropertyDelayLoadHandler handler(&target, invoker);
    CThreadCounter loaded(handler.GetLoadedEvent());
    CLoadingValue value(4);
    ASSERT_TRUE(handler.WatchDelayedLoad(&value));
    target.sets = 0;
    value.completed->Execute(new CLoadingValue(5, false));
    EXPECT_EQ(target.sets, 1);
    EXPECT_EQ(target.number, 5);
    EXPECT_EQ(loaded.Count(), 1);
    EXPECT_TRUE(handler.HasLoadedValue());
    // The finished load needs no request any more.
    EXPECT_EQ(value.openRequests, 0);
    EXPECT_FALSE(handler.IsWatching());
  }
}

TEST(CCustomPropertyDelayLoadHandlerTest, ADeliveryOnAnotherThreadIsPostedAndHandledOnce)
{
  System::CMessageLoopThread model;
  CTarget target;
  CCustomPropertyDelayLoadHandler handler(&target, &model);
  CThreadCounter loaded(handler.GetLoadedEvent());
  CLoadingValue value(7);
  std::thread::id modelThread;
  Testing::RunOn(model, [&] {
    modelThread = std::this_thread::get_id();
    ASSERT_TRUE(handler.WatchDelayedLoad(&value));
  });
  {
    // Held busy, the model thread cannot handle the delivery before the
    // delivering thread is done.
    Testing::CLoopBlocker blocker(model);
    blocker.WaitStarted();
    std::thread system([&] { value.completed->Execute(new CLoadingValue(8, false)); });
    system.join();
    EXPECT_EQ(target.Sets(), 0);
    blocker.Release();
    Testing::Drain(model);
  }
  EXPECT_EQ(target.Sets(), 1);
  EXPECT_EQ(target.number, 8);
  EXPECT_EQ(target.thread, modelThread);
  EXPECT_EQ(loaded.Count(), 1);
  EXPECT_EQ(loaded.Thread(), modelThread);
  EXPECT_TRUE(handler.HasLoadedValue());
  Testing::RunOn(model, [&] { EXPECT_EQ(value.openRequests, 0); });
}

// The plug-in watches on the thread that reads its state while the
// completions run on the model's thread: the two meet on the connection.
TEST(CCustomPropertyDelayLoadHandlerTest, WatchingWhileACompletionRunsOnTheInvokersThreadIsSafe)
{
  System::CMessageLoopThread model;
  CTarget target;
  CCustomPropertyDelayLoadHandler handler(&target, &model);
  constexpr int kRounds = 200;
  std::vector<std::unique_ptr<CLoadingValue>> values;
  for (int i = 0; i < kRounds; ++i)
    values.push_back(std::make_unique<CLoadingValue>(i));
  for (int i = 0; i + 1 < kRounds; ++i)
  {
    ASSERT_TRUE(handler.WatchDelayedLoad(values[size_t(i)].get()));
    std::thread system([&, i] { values[size_t(i)]->completed->Execute(new CLoadingValue(i, false)); });
    system.join();
    // The completion may be running on the model thread right now.
    handler.Disconnect();
  }
  Testing::Drain(model);
  EXPECT_GE(target.Sets(), 1);
  for (const auto& value : values)
    EXPECT_LE(value->openRequests, 1);
}

// The plug-in hands the handler a new model thread when it connects, while
// a value may be delivering on a thread of its own.
TEST(CCustomPropertyDelayLoadHandlerTest, ANewInvokerWhileAValueIsDeliveredIsSafe)
{
  System::CMessageLoopThread first, second;
  CTarget target;
  CCustomPropertyDelayLoadHandler handler(&target, &first);
  std::atomic<bool> done{false};
  std::thread system([&] {
    for (int i = 0; i < 200; ++i)
      handler.Execute(new CLoadingValue(i, false));
    done = true;
  });
  for (int i = 0; !done; ++i)
    handler.SetThreadInvoker(i % 2 == 0 ? &second : &first);
  system.join();
  handler.SetThreadInvoker(&first);
  Testing::Drain(first);
  Testing::Drain(second);
  handler.Execute(new CLoadingValue(500, false));
  Testing::Drain(first);
  EXPECT_EQ(target.number, 500);
}

TEST(CCustomPropertyDelayLoadHandlerTest, AStaleLoadNeverReplacesANewerOne)
{
  System::CMessageLoopThread model;
  CTarget target;
  CCustomPropertyDelayLoadHandler handler(&target, &model);
  CThreadCounter loaded(handler.GetLoadedEvent());
  CLoadingValue first(1);
  CLoadingValue second(2);
  ASSERT_TRUE(handler.WatchDelayedLoad(&first));
  auto* firstCompletion = first.completed;
  {
    // The first value's completion is posted while the model thread is busy;
    // the owner puts the second value in the cell before it runs.
    Testing::CLoopBlocker blocker(model);
    blocker.WaitStarted();
    std::thread system([&] { firstCompletion->Execute(new CLoadingValue(10, false)); });
    system.join();
    ASSERT_TRUE(handler.WatchDelayedLoad(&second));
    blocker.Release();
    Testing::Drain(model);
  }
  EXPECT_EQ(target.Sets(), 0) << "the first load came too late";
  EXPECT_EQ(loaded.Count(), 0);
  EXPECT_TRUE(handler.IsWatching());

  // A delivery racing its own cancellation, through the first watch's
  // command, is dropped at once.
  std::thread late([&] { firstCompletion->Execute(new CLoadingValue(11, false)); });
  late.join();
  Testing::Drain(model);
  EXPECT_EQ(target.Sets(), 0);

  std::thread system([&] { second.completed->Execute(new CLoadingValue(20, false)); });
  system.join();
  Testing::Drain(model);
  EXPECT_EQ(target.Sets(), 1);
  EXPECT_EQ(target.number, 20);
  EXPECT_EQ(loaded.Count(), 1);
}

TEST(CCustomPropertyDelayLoadHandlerTest, NullDeliveriesAndEarlyDeliveriesLeaveNothingBehind)
{
  CTarget target;
  CCustomPropertyDelayLoadHandler handler(&target);
  CThreadCounter loaded(handler.GetLoadedEvent());
  CLoadingValue value(1);
  ASSERT_TRUE(handler.WatchDelayedLoad(&value));
  value.completed->Execute(nullptr);
  EXPECT_EQ(target.sets, 0);
  EXPECT_EQ(loaded.Count(), 1);
  EXPECT_FALSE(handler.HasLoadedValue());

  // A value that finishes inside StartDelayedLoad: delivered, not watched.
  CLoadingValue quick(10);
  quick.deliverAtOnce = true;
  EXPECT_FALSE(handler.WatchDelayedLoad(&quick));
  EXPECT_EQ(quick.openRequests, 0);
  EXPECT_EQ(target.number, 11);

  // Without a target the value is dropped; the event still fires.
  CCustomPropertyDelayLoadHandler alone;
  CThreadCounter aloneLoaded(alone.GetLoadedEvent());
  CLoadingValue other(3);
  ASSERT_TRUE(alone.WatchDelayedLoad(&other));
  other.completed->Execute(new CLoadingValue(4, false));
  EXPECT_EQ(aloneLoaded.Count(), 1);
}

TEST(CCustomPropertyDelayLoadHandlerTest, ADeliveryQueuedForAHandlerThatIsGoneDoesNothing)
{
  System::CMessageLoopThread model;
  CTarget target;
  CLoadingValue value(1);
  {
    Testing::CLoopBlocker blocker(model);
    blocker.WaitStarted();
    {
      CCustomPropertyDelayLoadHandler handler(&target, &model);
      ASSERT_TRUE(handler.WatchDelayedLoad(&value));
      auto* command = value.completed;
      std::thread system([&] { command->Execute(new CLoadingValue(2, false)); });
      system.join();
    }
    blocker.Release();
    Testing::Drain(model);
  }
  EXPECT_EQ(target.Sets(), 0);
}

} // namespace
} // namespace Korva::DataModel::Objects
