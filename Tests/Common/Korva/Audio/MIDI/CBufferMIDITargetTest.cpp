#include "Korva/Audio/MIDI/CBufferMIDITarget.h"

#include "Korva/System/Locks/CCriticalSection.h"
#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Korva::Audio::MIDI;

CMIDIEvent MakeNote(double time, int note = 60, int port = -1)
{
  CMIDIEvent event;
  event.GetWritableData()[0] = 0x90;
  event.GetWritableData()[1] = static_cast<uint8_t>(note);
  event.GetWritableData()[2] = 100;
  event.SetTime(time);
  event.SetPort(port);
  return event;
}

std::vector<double> Times(const Korva::Containers::IConstVector<IConstMIDIEvent>& events)
{
  std::vector<double> times;
  for (int index = 0; index < events.GetCount(); ++index)
    times.push_back(events.GetAt(index)->GetTime());
  return times;
}

std::vector<double> StoredTimes(CBufferMIDITarget& buffer)
{
  const auto& events = buffer.GetWritableEvents();
  std::vector<double> times;
  for (int index = 0; index < events.GetCount(); ++index)
    times.push_back(events.GetAt(index)->GetTime());
  return times;
}

enum class EStep
{
  Add,
  Sort,
  Seek,
  Remove,
  Clear,
};

struct SStep
{
  EStep step;
  double value = 0.0;
};

struct SCycleCase
{
  const char* name;
  std::vector<SStep> steps;
  std::vector<double> visible;
  std::vector<double> stored;
};

// The block cycle of a reader: add, lazy sort, SeekTime, RemoveEventsBefore,
// rebase, and the limits that Clear and refilling leave behind.
TEST(CBufferMIDITargetTest, BlockCycleTable)
{
  using enum EStep;
  const double nan = std::nan("");
  const SCycleCase cases[] = {
      {"unsorted until asked", {{Add, 30}, {Add, 10}, {Add, 20}}, {30, 10, 20}, {30, 10, 20}},
      {"sorted on demand", {{Add, 30}, {Add, 10}, {Add, 20}, {Sort}}, {10, 20, 30}, {10, 20, 30}},
      {"seek inside", {{Add, 10}, {Add, 20}, {Add, 30}, {Seek, 15}}, {10}, {10, 20, 30}},
      {"seek before all", {{Add, 10}, {Add, 20}, {Add, 30}, {Seek, 5}}, {}, {10, 20, 30}},
      {"seek at an event", {{Add, 10}, {Add, 20}, {Add, 30}, {Seek, 20}}, {10}, {10, 20, 30}},
      {"seek after all", {{Add, 10}, {Add, 20}, {Add, 30}, {Seek, 40}}, {10, 20, 30}, {10, 20, 30}},
      {"seek negative", {{Add, 10}, {Add, 20}, {Add, 30}, {Seek, 15}, {Seek, -1}}, {10, 20, 30}, {10, 20, 30}},
      {"seek not a number", {{Add, 10}, {Add, 20}, {Seek, 15}, {Seek, nan}}, {10, 20}, {10, 20}},
      {"seek sorts", {{Add, 30}, {Add, 10}, {Add, 20}, {Seek, 25}}, {10, 20}, {10, 20, 30}},
      {"remove rebases", {{Add, 10}, {Add, 20}, {Add, 30}, {Remove, 20}}, {0, 10}, {0, 10}},
      {"remove sorts first", {{Add, 30}, {Add, 20}, {Add, 10}, {Remove, 20}}, {0, 10}, {0, 10}},
      {"remove on empty", {{Remove, 20}}, {}, {}},
      {"remove 0 drops negatives only", {{Add, -2}, {Add, 3}, {Add, 0}, {Remove, 0}}, {0, 3}, {0, 3}},
      {"remove nothing still rebases", {{Add, 10}, {Add, 20}, {Remove, 5}}, {5, 15}, {5, 15}},
      {"remove everything", {{Add, 10}, {Add, 20}, {Remove, 50}}, {}, {}},
      {"whole block cycle",
       {{Add, 70}, {Add, 10}, {Add, 64}, {Add, 30}, {Seek, 64}, {Seek, -1}, {Remove, 64}},
       {0, 6},
       {0, 6}},
      {"adding after seek keeps the block limit", {{Add, 10}, {Add, 30}, {Seek, 15}, {Add, 5}}, {10}, {10, 30, 5}},
      // A limit left by a reader must not hide what the buffer holds later.
      {"clear drops the limit", {{Add, 10}, {Add, 20}, {Add, 30}, {Seek, 15}, {Clear}}, {}, {}},
      {"refill after clear shows everything",
       {{Add, 10}, {Add, 20}, {Add, 30}, {Seek, 15}, {Clear}, {Add, 1}, {Add, 2}, {Add, 3}},
       {1, 2, 3},
       {1, 2, 3}},
      {"remove drops the limit",
       {{Add, 10}, {Add, 20}, {Add, 30}, {Add, 40}, {Seek, 25}, {Remove, 5}},
       {5, 15, 25, 35},
       {5, 15, 25, 35}},
      {"times not a number are dropped by remove",
       {{Add, 10}, {Add, nan}, {Add, 20}, {Remove, 0}, {Add, 5}, {Remove, 0}},
       {5, 10, 20},
       {5, 10, 20}},
      {"remove with time not a number does nothing", {{Add, 20}, {Add, 10}, {Remove, nan}}, {10, 20}, {10, 20}},
  };
  for (const SCycleCase& test : cases)
  {
    SCOPED_TRACE(test.name);
    CBufferMIDITarget buffer(8);
    for (const SStep& step : test.steps)
    {
      switch (step.step)
      {
      case Add: EXPECT_TRUE(buffer.AddEvent(MakeNote(step.value))); break;
      case Sort: buffer.SortEvents(); break;
      case Seek: buffer.SeekTime(step.value); break;
      case Remove: buffer.RemoveEventsBefore(step.value); break;
      case Clear: buffer.Clear(); break;
      }
    }
    EXPECT_EQ(Times(buffer.GetEvents()), test.visible);
    EXPECT_EQ(StoredTimes(buffer), test.stored);
  }
}

TEST(CBufferMIDITargetTest, EventsKeepTheirBytesAndPortThroughSortAndRemoval)
{
  CBufferMIDITarget buffer(16);
  for (int index = 0; index < 12; ++index)
    buffer.AddEvent(MakeNote(double((index * 7) % 5), 40 + index, index));
  buffer.RemoveEventsBefore(1.0);
  const auto& events = buffer.GetEvents();
  ASSERT_EQ(events.GetCount(), 9);
  double last = -1;
  for (int index = 0; index < events.GetCount(); ++index)
  {
    const IConstMIDIEvent& event = *events.GetAt(index);
    const int original = event.GetData()[1] - 40;
    EXPECT_EQ(event.GetPort(), original);
    EXPECT_EQ(event.GetTime(), double((original * 7) % 5) - 1.0);
    EXPECT_GE(event.GetTime(), last);
    last = event.GetTime();
  }
}

TEST(CBufferMIDITargetTest, GrowsBeyondItsCapacityAndAllocatesNothingWithinIt)
{
  CBufferMIDITarget empty(0);
  EXPECT_EQ(empty.GetCapacity(), 0);
  EXPECT_TRUE(empty.AddEvent(MakeNote(1)));
  EXPECT_EQ(empty.GetStoredCount(), 1);

  CBufferMIDITarget buffer(4096);
  CBufferMIDITarget source(8);
  for (int index = 0; index < 8; ++index)
    source.AddEvent(MakeNote(8 - index));
  {
    Korva::Testing::CAllocationCounter counter;
    for (int block = 0; block < 3; ++block)
    {
      for (int index = 0; index < 4000; ++index)
        buffer.AddEvent(MakeNote((index * 37) % 512));
      buffer.AddEvents(source.GetEvents());
      buffer.SeekTime(256);
      buffer.SeekTime(-1);
      buffer.RemoveEventsBefore(256);
      buffer.Clear();
    }
    EXPECT_EQ(counter.GetThreadAllocations(), 0);
  }
  for (int index = 0; index < 4097; ++index)
    buffer.AddEvent(MakeNote(index));
  EXPECT_EQ(buffer.GetStoredCount(), 4097);
  EXPECT_GE(buffer.GetCapacity(), 4097);
  EXPECT_EQ(buffer.GetEvents().GetAt(4096)->GetTime(), 4096.0);
  // Growing one event at a time (a peer's flood, a long take) allocates a
  // number of times that grows with the count's logarithm, not with the
  // count: growing to the count alone copied every event at every event.
  CBufferMIDITarget growing(1);
  Korva::Testing::CAllocationCounter growth;
  for (int index = 0; index < 100000; ++index)
    growing.AddEvent(MakeNote(index % 512));
  EXPECT_EQ(growing.GetStoredCount(), 100000);
  EXPECT_LE(growth.GetThreadAllocations(), 40);
}

// A buffer filled on the audio thread keeps its room: every road in drops
// what does not fit, counts it, keeps the earliest offered, and allocates
// nothing; Reserve still gives more room.
TEST(CBufferMIDITargetTest, AFixedBufferDropsAndCountsWhatDoesNotFit)
{
  CBufferMIDITarget buffer(4);
  buffer.SetFixedCapacity(true);
  CBufferMIDITarget source(3);
  for (int index = 0; index < 3; ++index)
    source.AddEvent(MakeNote(10 + index));
  CMIDIEvent foreign = MakeNote(7);
  Korva::Testing::CAllocationCounter counter;
  EXPECT_TRUE(buffer.AddEvent(MakeNote(1)));
  EXPECT_TRUE(buffer.AddEvent(MakeNote(2)));
  EXPECT_FALSE(buffer.AddEvents(source.GetEvents())); // one of three fits
  EXPECT_FALSE(buffer.AddEvent(MakeNote(3)));         // the inline road
  EXPECT_FALSE(buffer.AddEvent(static_cast<const IConstMIDIEvent&>(foreign)));
  EXPECT_FALSE(buffer.AddEvents(source.GetEvents()));
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
  EXPECT_EQ(buffer.GetCapacity(), 4);
  EXPECT_EQ(Times(buffer.GetEvents()), (std::vector<double>{1, 2, 10, 11}));
  EXPECT_EQ(buffer.GetDroppedCount(), 1 + 1 + 1 + 3);

  Korva::System::CCriticalSection lock;
  buffer.SetLock(&lock);
  EXPECT_FALSE(buffer.AddEvent(MakeNote(4))); // under the lock as well
  buffer.SetLock(nullptr);
  EXPECT_EQ(buffer.GetDroppedCount(), 7);

  buffer.Clear();
  buffer.Reserve(8);
  for (int index = 0; index < 8; ++index)
    EXPECT_TRUE(buffer.AddEvent(MakeNote(index)));
  EXPECT_EQ(buffer.GetDroppedCount(), 7);
  // Moving (an array of buffers that grows) keeps the mode and the count.
  CBufferMIDITarget moved(std::move(buffer));
  EXPECT_TRUE(moved.HasFixedCapacity());
  EXPECT_FALSE(moved.AddEvent(MakeNote(9)));
  EXPECT_EQ(moved.GetDroppedCount(), 8);
}

TEST(CBufferMIDITargetTest, AddEventsAppendsInOrderAndAcceptsItsOwnView)
{
  CBufferMIDITarget buffer(2);
  CBufferMIDITarget none(0);
  EXPECT_TRUE(buffer.AddEvents(none.GetEvents()));
  EXPECT_EQ(buffer.GetStoredCount(), 0);
  buffer.SortEvents();

  buffer.AddEvent(MakeNote(3));
  buffer.AddEvent(MakeNote(1));
  EXPECT_TRUE(buffer.AddEvents(buffer.GetEvents()));
  EXPECT_EQ(StoredTimes(buffer), (std::vector<double>{3, 1, 3, 1}));
  buffer.SortEvents();
  EXPECT_EQ(StoredTimes(buffer), (std::vector<double>{1, 1, 3, 3}));
}

// An event that answers its time its own way: copied through its getters,
// never field by field.
class CShiftedEvent : public CMIDIEvent
{
public:
  explicit CShiftedEvent(double time) { SetTime(time); }
  double GetTime() const override { return CMIDIEvent::GetTime() + 1000; }
};

// An event that is not of the event class at all.
class CForeignEvent : public virtual IConstMIDIEvent
{
public:
  int GetSize() const override { return 2; }
  const uint8_t* GetData() const override { return m_data; }
  double GetTime() const override { return 7; }
  int GetPort() const override { return 3; }

private:
  uint8_t m_data[4] = {0xC1, 5, 0, 0};
};

class CForeignEvents : public Korva::Containers::IConstVector<IConstMIDIEvent>
{
public:
  int GetCount() const override { return 2; }
  const IConstMIDIEvent* GetAt(int index) const override
  {
    return index == 0 ? static_cast<const IConstMIDIEvent*>(&m_shifted) : &m_foreign;
  }

private:
  CShiftedEvent m_shifted{4};
  CForeignEvent m_foreign;
};

// Events of the event class itself are copied whole, on every road into a
// buffer; anything else is read through its getters, and a buffer's view
// copies only what it shows.
TEST(CBufferMIDITargetTest, EveryRoadInCopiesWhatTheEventSays)
{
  const CShiftedEvent shifted(5);
  const CForeignEvent foreign;
  CBufferMIDITarget cut(8);
  cut.AddEvent(MakeNote(1, 61, 2));
  cut.AddEvent(MakeNote(9));
  cut.SeekTime(5);

  CBufferMIDITarget buffer(2);
  IMIDITarget& target = buffer;
  EXPECT_TRUE(buffer.AddEvent(MakeNote(2, 62, 4))); // the inline road
  EXPECT_TRUE(buffer.AddEvent(shifted));             // the inline road's overload, with a derived event
  EXPECT_TRUE(target.AddEvent(foreign));             // through the interface, growing the array
  EXPECT_TRUE(target.AddEvents(CForeignEvents()));
  EXPECT_TRUE(target.AddEvents(cut.GetEvents()));
  EXPECT_EQ(StoredTimes(buffer), (std::vector<double>{2, 1005, 7, 1004, 7, 1}));
  const auto& events = buffer.GetEvents();
  EXPECT_EQ(events.GetAt(0)->GetPort(), 4);
  EXPECT_EQ(events.GetAt(0)->GetData()[1], 62);
  EXPECT_EQ(events.GetAt(2)->GetSize(), 2);
  EXPECT_EQ(events.GetAt(2)->GetPort(), 3);
  EXPECT_EQ(events.GetAt(2)->GetData()[0], 0xC1);
  EXPECT_EQ(events.GetAt(5)->GetData()[1], 61);
  EXPECT_EQ(events.GetAt(5)->GetPort(), 2);
}

class CCountingLock : public Korva::Core::ILock
{
public:
  void Lock() override { ++locks; }
  void Unlock() override { ++unlocks; }
  int locks = 0;
  int unlocks = 0;
};

TEST(CBufferMIDITargetTest, OnlyAddingTakesTheLock)
{
  CCountingLock lock;
  CBufferMIDITarget buffer(4);
  buffer.SetLock(&lock);
  buffer.AddEvent(MakeNote(2));
  buffer.AddEvents(buffer.GetEvents());
  buffer.SeekTime(1);
  buffer.RemoveEventsBefore(1);
  buffer.Clear();
  EXPECT_EQ(lock.locks, 2);
  EXPECT_EQ(lock.unlocks, 2);
  buffer.SetLock(nullptr);
  buffer.AddEvent(MakeNote(2));
  EXPECT_EQ(lock.locks, 2);
}

// The flag an owner reads without the lock: set by every addition, cleared
// only when the owner's removals leave nothing.
TEST(CBufferMIDITargetTest, WithALockTheBufferSaysWhetherItMayHoldEvents)
{
  CCountingLock lock;
  CBufferMIDITarget buffer(4);
  buffer.SetLock(&lock);
  EXPECT_FALSE(buffer.MayHoldEvents());
  buffer.AddEvent(MakeNote(2));
  EXPECT_TRUE(buffer.MayHoldEvents());
  buffer.RemoveEventsBefore(1); // the note stays, now at 1
  EXPECT_TRUE(buffer.MayHoldEvents());
  buffer.RemoveEventsBefore(5);
  EXPECT_FALSE(buffer.MayHoldEvents());
  CBufferMIDITarget other(2);
  other.AddEvent(MakeNote(0));
  buffer.AddEvents(other.GetEvents());
  EXPECT_TRUE(buffer.MayHoldEvents());
  buffer.Clear();
  EXPECT_FALSE(buffer.MayHoldEvents());
  buffer = other;
  EXPECT_TRUE(buffer.MayHoldEvents());
  CBufferMIDITarget moved(std::move(buffer));
  EXPECT_TRUE(moved.MayHoldEvents());
  EXPECT_FALSE(buffer.MayHoldEvents());
}

// Slots running on several threads add to one node under its lock; past the
// capacity the array grows under the lock too.
TEST(CBufferMIDITargetTest, ProducersOnSeveralThreadsShareTheLock)
{
  constexpr int kThreads = 4;
  constexpr int kEventsPerThread = 2000;
  Korva::System::CCriticalSection lock;
  CBufferMIDITarget buffer(1000);
  buffer.SetLock(&lock);
  std::vector<std::thread> producers;
  for (int thread = 0; thread < kThreads; ++thread)
    producers.emplace_back([&buffer, thread] {
      CBufferMIDITarget own(4);
      for (int index = 0; index < kEventsPerThread; ++index)
      {
        if (index % 4 == 3)
        {
          own.AddEvent(MakeNote(index, 1, thread));
          buffer.AddEvents(own.GetEvents());
          own.Clear();
        }
        else
          buffer.AddEvent(MakeNote(index, 0, thread));
      }
    });
  for (std::thread& producer : producers)
    producer.join();
  buffer.SetLock(nullptr);
  buffer.SortEvents();
  ASSERT_EQ(buffer.GetStoredCount(), kThreads * kEventsPerThread);
  // Each producer's events are in its own order.
  std::vector<double> last(kThreads, -1.0);
  for (int index = 0; index < buffer.GetStoredCount(); ++index)
  {
    const IConstMIDIEvent& event = *buffer.GetEvents().GetAt(index);
    EXPECT_GT(event.GetTime(), last[std::size_t(event.GetPort())]);
    last[std::size_t(event.GetPort())] = event.GetTime();
  }
}

// A producer adds through both roads in while the owner, as a plug-in's block
// does, tries the lock and takes what is due: every event arrives once. Run
// under ThreadSanitizer this also shows that no road reads the count outside
// the lock.
TEST(CBufferMIDITargetTest, AnOwnerDrainingUnderTheLockLosesNothingAProducerAdds)
{
  constexpr int kEvents = 20000;
  Korva::System::CCriticalSection lock;
  CBufferMIDITarget buffer(64);
  buffer.SetLock(&lock);
  std::atomic<bool> done{false};
  std::thread producer([&] {
    for (int index = 0; index < kEvents; ++index)
    {
      const CMIDIEvent event = MakeNote(0, index % 128, 1);
      if (index % 2 == 0)
        buffer.AddEvent(event);
      else
        buffer.AddEvent(static_cast<const IConstMIDIEvent&>(event));
    }
    done = true;
  });
  int taken = 0;
  auto drain = [&] {
    if (!lock.TryLock())
      return;
    taken += buffer.GetStoredCount();
    buffer.RemoveEventsBefore(1);
    lock.Unlock();
  };
  while (!done)
    drain();
  producer.join();
  drain();
  EXPECT_EQ(taken, kEvents);
}

TEST(CBufferMIDITargetTest, AssignmentAndCopiesTakeEventsAndSortedFlagOnly)
{
  CCountingLock lock;
  CBufferMIDITarget source(4);
  source.AddEvent(MakeNote(30));
  source.AddEvent(MakeNote(10));

  CBufferMIDITarget target(1);
  target.SetLock(&lock);
  target.AddEvent(MakeNote(1));
  target.AddEvent(MakeNote(2));
  target.SeekTime(1.5);
  target = source;
  EXPECT_EQ(target.GetLock(), &lock);
  EXPECT_EQ(Times(target.GetEvents()), (std::vector<double>{30, 10}));
  target.SeekTime(100);
  EXPECT_EQ(Times(target.GetEvents()), (std::vector<double>{10, 30}));

  source.SetLock(&lock);
  CBufferMIDITarget copy(source);
  EXPECT_EQ(copy.GetLock(), nullptr);
  copy.SetLock(&lock);
  copy.SeekTime(20);
  CBufferMIDITarget moved(std::move(copy));
  EXPECT_EQ(moved.GetLock(), &lock);
  EXPECT_EQ(Times(moved.GetEvents()), (std::vector<double>{10}));
  moved.SeekTime(-1);
  EXPECT_EQ(Times(moved.GetEvents()), (std::vector<double>{10, 30}));
  EXPECT_TRUE(moved.AddEvent(MakeNote(5)));
  EXPECT_EQ(moved.GetStoredCount(), 3);
}

} // namespace
