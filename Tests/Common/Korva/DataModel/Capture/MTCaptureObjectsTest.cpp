/*
 * Checks the capture objects that are shared between threads: a parameter, string, curve, surface
 * and custom property, most of them built on a lock supplied by their owner. Setters work under
 * that lock and then notify, while a parameter's value can be read without it. The earlier tests
 * fix the rules for clamping, NaN, captures and events on one thread. The later ones race begins,
 * hold values across another thread's write, and run a writer, a reader and a saver at once.
 */
#include "Korva/DataModel/Capture/CMTCapture.h"
#include "Korva/DataModel/Objects/Params/CMTCaptureObjects.h"
#include "Korva/DataModel/Objects/Params/CMTCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"

#include "Common/Korva/DataModel/DataModelTestSupport.h"
#include "Support/ModelObjectsTestSupport.h"

#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/DataModel/CDataModelPersistencyPolicy.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/DataModel/NamedObjectPersistence.h"
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Korva/DataModel/Objects/Factories/StoredObjectExposure.h"
#include "Korva/Runtime/CDynamicObjectsDictionary.h"
#include "Support/CountingAllocator.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Streams/CWriteDataStreamAttribute.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Korva::DataModel::Objects {
namespace {
using Testing::CEventCounter;

// Holds a lock on another thread until told to let go.
class CLockHolder
{
public:
  // The lock is taken on a separate thread because a recursive lock would let its own thread in
  // again, and a failed try could then not be provoked.
  explicit CLockHolder(Core::ILock& lock)
      : m_thread([this, &lock] {
          lock.Lock();
          m_held.store(true);
          while (!m_release.load())
            std::this_thread::yield();
          lock.Unlock();
        })
  {
    // Returns only once the lock is really held; otherwise the caller's try could come first and
    // succeed.
    while (!m_held.load())
      std::this_thread::yield();
  }
  // Joining after the release guarantees that the lock is free again when the holder's scope ends.
  ~CLockHolder()
  {
    m_release.store(true);
    m_thread.join();
  }

private:
  std::atomic<bool> m_held{false};
  std::atomic<bool> m_release{false};
  // Must stay the last member: members are initialized in declaration order, and the thread uses
  // both flags as soon as it starts.
  std::thread m_thread;
};

// A lock that may not be taken twice by one thread.
class CPlainTryLock : public virtual Core::ITryLock
{
public:
  void Lock() override { m_mutex.lock(); }
  void Unlock() override { m_mutex.unlock(); }
  bool TryLock() override { return m_mutex.try_lock(); }

private:
  std::mutex m_mutex;
};

TEST(MTCaptureParam, ClampsOnSetAndNotOnSetUnclamped)
{
  System::CCriticalSection lock;
  CMTCaptureParam param(&lock);
  EXPECT_EQ(param.GetValue(), 0.0);
  param.GetWritableInfo().SetMax(1.0);
  CEventCounter changed(param.GetValueChangedEvent());
  CEventCounter set(param.GetValueSetEvent());

  // Clamped from 1.5 to 1.0, which differs from the 0 before, so both events fire.
  param.SetValue(1.5);
  EXPECT_EQ(param.GetValue(), 1.0);
  EXPECT_EQ(changed.Take(), 1);
  EXPECT_EQ(set.Take(), 1);
  // Setting an equal value still counts as a set, but not as a change.
  param.SetValue(1.0);
  EXPECT_EQ(changed.Take(), 0);
  EXPECT_EQ(set.Take(), 1);
  // Stores 1.5 above the maximum of 1.0. This path reports the change but does not fire the set
  // event.
  param.SetValueUnclamped(1.5);
  EXPECT_EQ(param.GetValue(), 1.5);
  EXPECT_EQ(changed.Take(), 1);
  EXPECT_EQ(set.Take(), 0);
}

// Every setter keeps the value when given a NaN, and nothing is told of a
// change; infinities still clamp.
TEST(MTCaptureParam, RefusesNaNFromEverySetterAndClampsInfinities)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  System::CCriticalSection lock;
  CMTCaptureParam param(&lock);
  param.GetWritableInfo().SetMin(-1.0);
  param.GetWritableInfo().SetMax(1.0);
  param.SetValue(0.25);
  CEventCounter changed(param.GetValueChangedEvent());

  param.SetValue(nan);
  EXPECT_EQ(param.GetValue(), 0.25);
  // The result is true although the value is refused, so it cannot be read as "the value was
  // stored".
  EXPECT_TRUE(param.TrySetValue(nan));
  EXPECT_EQ(param.GetValue(), 0.25);
  param.SetValueUnclamped(nan);
  EXPECT_EQ(param.GetValue(), 0.25);
  param.SetValueUnclamped(-nan);
  EXPECT_EQ(param.GetValue(), 0.25);
  param.GetWritableInfo().SetMax(0.5); // re-applies the stored value
  EXPECT_EQ(param.GetValue(), 0.25);
  EXPECT_EQ(changed.Take(), 0);

  param.SetValue(infinity);
  EXPECT_EQ(param.GetValue(), 0.5);
  EXPECT_TRUE(param.TrySetValue(-infinity));
  EXPECT_EQ(param.GetValue(), -1.0);
  // From 0.25 to 0.5 and from there to -1.0; the refused NaNs add nothing.
  EXPECT_EQ(changed.Take(), 2);
}

// Capturing is a state and not a count: the second begin is ignored, the first end closes the
// capture, and the second end has no effect.
TEST(MTCaptureParam, CapturesDoNotNest)
{
  CMTCaptureParam param;
  CEventCounter begun(param.GetBeginCaptureEvent());
  CEventCounter ended(param.GetEndCaptureEvent());
  param.BeginCapture();
  param.BeginCapture();
  EXPECT_TRUE(param.IsCapturing());
  param.EndCapture();
  param.EndCapture();
  EXPECT_FALSE(param.IsCapturing());
  EXPECT_EQ(begun.Count(), 1);
  EXPECT_EQ(ended.Count(), 1);
}

TEST(MTCaptureParam, TrySetValueNeverWaitsForTheOwnersLock)
{
  System::CCriticalSection lock;
  CMTCaptureParam param(&lock);
  param.GetWritableInfo().SetMax(10.0);
  CEventCounter set(param.GetValueSetEvent());
  {
    const CLockHolder holder(lock);
    // With the lock held elsewhere the call gives up at once, leaving the value as it was and
    // firing no set event.
    EXPECT_FALSE(param.TrySetValue(3.0));
    EXPECT_EQ(param.GetValue(), 0.0); // reading needs no lock
  }
  EXPECT_EQ(set.Take(), 0);
  // Once the lock is free the same call succeeds and clamps 30 to 10.
  EXPECT_TRUE(param.TrySetValue(30.0));
  EXPECT_EQ(param.GetValue(), 10.0);
  EXPECT_EQ(set.Take(), 1);

  // A lock that is not recursive is taken once, not twice.
  CPlainTryLock plain;
  CMTCaptureParam other(&plain);
  other.GetWritableInfo().SetMax(10.0);
  EXPECT_TRUE(other.TrySetValue(4.0));
  EXPECT_EQ(other.GetValue(), 4.0);
  {
    const CLockHolder holder(plain);
    EXPECT_FALSE(other.TrySetValue(5.0));
  }
  EXPECT_EQ(other.GetValue(), 4.0);
  // Without an owner's lock there is nothing to wait for.
  CMTCaptureParam free;
  free.GetWritableInfo().SetMax(1.0);
  EXPECT_TRUE(free.TrySetValue(0.5));
  EXPECT_EQ(free.GetValue(), 0.5);
}

TEST(MTCaptureParam, TheAudioThreadPathAllocatesNothing)
{
  System::CCriticalSection lock;
  CMTCaptureParam param(&lock);
  // Keeps 0 to 999 inside the range, so no value is clamped and the sum below comes out exactly.
  param.GetWritableInfo().SetMax(1000.0);
  CEventCounter changed(param.GetValueChangedEvent());
  CEventCounter set(param.GetValueSetEvent());
  (void)param.TrySetValue(0.5); // first notification warms the listener lists
  // Created after the first notification, so that the allocations of that warm-up are not counted.
  const Korva::Testing::CAllocationCounter counter;
  double sum = 0.0;
  for (int i = 0; i < 1000; ++i)
  {
    EXPECT_TRUE(param.TrySetValue(i));
    sum += param.GetValue();
  }
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
  // The sum of 0 to 999 is 499500, which shows that each read returned the value just set.
  EXPECT_EQ(sum, 999.0 * 1000.0 / 2.0);
  // The 1000 sets of the loop plus the one that warmed the lists.
  EXPECT_EQ(set.Count(), 1001);
}

TEST(MTCapture, RacingBeginsNotifyOnce)
{
  constexpr int kThreads = 4;
  constexpr int kRounds = 200;
  CMTCapture capture;
  std::atomic<int> begins{0};
  std::atomic<int> ends{0};
  struct CCount : Core::ICommand
  {
    // Atomic because the listener runs on whichever thread wins the race.
    std::atomic<int>& count;
    explicit CCount(std::atomic<int>& count) : count(count) {}
    void Execute() override { count.fetch_add(1); }
  } onBegin(begins), onEnd(ends);
  capture.GetBeginCaptureEvent().AddListener(onBegin);
  capture.GetEndCaptureEvent().AddListener(onEnd);

  std::barrier sync(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int round = 0; round < kRounds; ++round)
      {
        // Releases all threads into BeginCapture together, and also keeps this round's begins
        // behind the last round's ends.
        sync.arrive_and_wait();
        capture.BeginCapture();
        // Separates begins from ends. Without it one thread could end the capture before another
        // begins, which would start a second capture in the same round.
        sync.arrive_and_wait();
        capture.EndCapture();
      }
    });
  for (auto& thread : threads)
    thread.join();
  // Each round has four calls but one winner, so 200 notifications are expected and not 800.
  EXPECT_EQ(begins.load(), kRounds);
  EXPECT_EQ(ends.load(), kRounds);
  EXPECT_FALSE(capture.IsCapturing());
  // The listeners are destroyed before capture, being declared after it, so they leave its events
  // first.
  capture.GetBeginCaptureEvent().RemoveListener(&onBegin);
  capture.GetEndCaptureEvent().RemoveListener(&onEnd);
}

TEST(MTCaptureObjects, StartValuesAndNotifications)
{
  System::CCriticalSection lock;
  CMTCaptureString string(&lock);
  EXPECT_EQ(string.GetValue(), nullptr);
  CEventCounter changed(string.GetValueChangedEvent());
  CEventCounter set(string.GetValueSetEvent());
  // Null on null is no change, but it still counts as a set.
  string.SetValue(nullptr);
  EXPECT_EQ(changed.Take(), 0);
  EXPECT_EQ(set.Take(), 1);
  string.SetValue("a");
  string.SetValue("a");
  EXPECT_EQ(changed.Take(), 1);
  EXPECT_EQ(set.Take(), 2);
  string.SetValueFromText("x");
  EXPECT_STREQ(string.GetValue(), "x");

  CMTCaptureCurve curve(&lock);
  // A new curve returns its input at this point, and the text "2" set below does not alter that.
  EXPECT_EQ(curve.GetValue().Evaluate(0.25), 0.25);
  curve.SetValueFromText("2");
  EXPECT_EQ(curve.GetValue().Evaluate(0.25), 0.25);
  CEventCounter curveChanged(curve.GetValueChangedEvent());
  // Clone hands over a new object, which the unique_ptr frees.
  const std::unique_ptr<Math::IFunction> identity(Math::FunctionsLibrary::IdentityInstance().Clone());
  curve.SetValue(*identity); // equal behaviour, another object: a change
  EXPECT_EQ(curveChanged.Take(), 1);

  CMTCaptureSurface surface(&lock);
  EXPECT_EQ(surface.GetValue().Evaluate(0.5, 0.5), 0.0);

  CMTCaptureCustomProperty property(&lock);
  CEventCounter propertyChanged(property.GetValueChangedEvent());
  // The property already starts out empty, so an empty value changes nothing.
  property.SetValue(CEmptyDynamicPropertyValue());
  EXPECT_EQ(propertyChanged.Count(), 0);
}

TEST(MTCaptureObjects, SameFunctionObjectIsNoChange)
{
  CMTCaptureCurve curve; // without a lock GetValue is the stored object itself
  CEventCounter changed(curve.GetValueChangedEvent());
  // Hands the setter a reference to the object it already stores. The same object is recognized as
  // no change, unlike the clone in the test before.
  curve.SetValue(curve.GetValue());
  EXPECT_EQ(changed.Count(), 0);
}

TEST(MTCaptureObjects, ReadValueOutlivesAnotherThreadsSet)
{
  System::CCriticalSection lock;
  CMTCaptureString string(&lock);
  string.SetValue("first value");
  CMTCaptureCurve curve(&lock);
  // Both reads are kept across the other thread's writes: what GetValue returned must stay valid
  // on this thread even after the stored value is replaced.
  const char* text = string.GetValue();
  const Math::IFunction& function = curve.GetValue();
  std::thread writer([&] {
    string.SetValue("second value");
    curve.SetValue(Math::FunctionsLibrary::IdentityInstance());
  });
  // After the join both writes are certain to have happened, so the old results are checked
  // against replaced values.
  writer.join();
  // Freed memory here would be a use after free under ASan.
  EXPECT_STREQ(text, "first value");
  EXPECT_EQ(function.Evaluate(0.5), 0.5);
  EXPECT_STREQ(string.GetValue(), "second value");
  // The text is a new array that the caller has to free with delete[].
  const std::unique_ptr<char[]> shown(string.GetValueAsText());
  EXPECT_STREQ(shown.get(), "second value");
}

// One thread sets and captures, one reads, one saves the model (values and
// metadata blocks); ThreadSanitizer (the KORVA_TSAN build) reports any access
// that the locks and atomics leave open.
TEST(MTCaptureObjects, SetReadAndSaveFromThreeThreads)
{
  constexpr int kWrites = 1000;
  // Declared first, so it outlives the model and the objects in it that use this lock.
  System::CCriticalSection lock;
  auto* param = new CMTCaptureParam(&lock);
  // Every value up to kWrites fits the range, so the final value is exactly 1000.
  param->GetWritableInfo().SetMax(double(kWrites));
  auto* metadata = new CMTSharedMetadata();
  metadata->AddLockedParam(false);
  param->GetWritableInfo().AttachMetadata(metadata, /*owned=*/true);
  auto* string = new CMTCaptureString(&lock);
  Runtime::CDynamicObjectsDictionary model;
  ASSERT_TRUE(model.AddObject("param", ExposeStoredObject<IConstCaptureParam, ICaptureParam>(param, true), true));
  ASSERT_TRUE(model.AddObject("string", ExposeStoredObject<IConstCaptureString, ICaptureString>(string, true), true));
  Containers::CNamedAttributes context;
  // In "Undo" the default lock context does not match, so the policy lets the "locked" item be
  // saved while the writer is toggling it.
  context.SetValue(kApplicativeContextAttribute, "Undo");
  std::atomic<bool> done{false};

  std::thread writer([&] {
    // Fetched once and given back after the loop; the release happens before done is set.
    ICaptureParam* locked = GetLockedParam(metadata);
    for (int i = 1; i <= kWrites; ++i)
    {
      param->BeginCapture();
      param->SetValue(i);
      string->BeginCapture();
      string->SetValue(std::to_string(i).c_str());
      string->EndCapture();
      param->EndCapture();
      // Alternates between 1 and 0, so the metadata changes on every pass along with the values.
      locked->SetValue(i % 2);
    }
    ReleaseMetadataItem<ICaptureParam>(metadata, locked, Ids::kICaptureParam);
    done.store(true);
  });
  std::thread reader([&] {
    double last = 0.0;
    while (!done.load())
    {
      const double value = param->GetValue();
      // Holds because a single writer counts upwards; a second writer would break it.
      EXPECT_GE(value, last); // values only grow
      last = value;
      const char* text = string->GetValue();
      // The string is null until the writer's first set. After that it holds a number's digits and
      // is not empty.
      if (text != nullptr)
      {
        EXPECT_GT(std::strlen(text), 0u);
      }
      const std::unique_ptr<char[]> shown(param->GetValueAsText());
      (void)param->IsCapturing();
      (void)string->IsCapturing();
    }
  });
  std::thread saver([&] {
    const IDataModelPersistencyPolicy* policy = &CDataModelPersistencyPolicy::GetInstance();
    // Saves at least once, even if the writer has finished before this thread starts.
    do
    {
      Serialization::CMemDataObject data(&context);
      EXPECT_TRUE(SerializeDictionaryObjects(data, model, policy));
      double saved = -1.0;
      EXPECT_TRUE(data.ReadDouble("param", saved));
      EXPECT_TRUE(data.HasValue("param.meta"));
    } while (!done.load());
  });
  writer.join();
  reader.join();
  saver.join();
  EXPECT_EQ(param->GetValue(), double(kWrites));
  EXPECT_STREQ(string->GetValue(), std::to_string(kWrites).c_str());
  EXPECT_FALSE(param->IsCapturing());
}
} // namespace
} // namespace Korva::DataModel::Objects
