#include "Korva/Audio/MIDI/SortMIDIEvents.h"

#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace Korva::Audio::MIDI;

// Every event carries its original position in its port and data bytes, so
// a result can be compared event for event with the oracle's.
CMIDIEvent MakeEvent(double time, int id)
{
  CMIDIEvent event;
  uint8_t* data = event.GetWritableData();
  data[0] = 0x90;
  data[1] = static_cast<uint8_t>(id & 0x7F);
  data[2] = static_cast<uint8_t>((id >> 7) & 0x7F);
  data[3] = static_cast<uint8_t>(id >> 14);
  event.SetSize(3);
  event.SetTime(time);
  event.SetPort(id);
  return event;
}

bool SameEvent(const CMIDIEvent& a, const CMIDIEvent& b)
{
  const double ta = a.GetTime();
  const double tb = b.GetTime();
  const bool sameTime = (std::isnan(ta) && std::isnan(tb)) || ta == tb;
  return sameTime && a.GetPort() == b.GetPort() && a.GetSize() == b.GetSize() &&
         std::memcmp(a.GetData(), b.GetData(), 4) == 0;
}

// The expected result: std::stable_sort of each stretch between events whose
// time is not a number; those events stay where they are.
std::vector<CMIDIEvent> Oracle(std::vector<CMIDIEvent> events)
{
  const auto byTime = [](const CMIDIEvent& a, const CMIDIEvent& b) { return a.GetTime() < b.GetTime(); };
  auto start = events.begin();
  for (auto it = events.begin();; ++it)
  {
    if (it != events.end() && !std::isnan(it->GetTime()))
      continue;
    std::stable_sort(start, it, byTime);
    if (it == events.end())
      break;
    start = it + 1;
  }
  return events;
}

enum class EPattern
{
  FewTimes,      // many equal times
  Distinct,      // random distinct times
  Sorted,        // already in order, with equal runs
  Reversed,      // distinct times in reverse order
  AllEqual,      // one time
  SysExRuns,     // split System Exclusive runs at one time among other events
  NotANumber,    // a few times that are not numbers
  SqrtUnique,    // about sqrt(n) distinct times: internal buffers barely found
  Sawtooth,      // ascending runs
};

const char* Name(EPattern pattern)
{
  switch (pattern)
  {
  case EPattern::FewTimes: return "few times";
  case EPattern::Distinct: return "distinct";
  case EPattern::Sorted: return "sorted";
  case EPattern::Reversed: return "reversed";
  case EPattern::AllEqual: return "all equal";
  case EPattern::SysExRuns: return "sysex runs";
  case EPattern::NotANumber: return "not a number";
  case EPattern::SqrtUnique: return "sqrt unique";
  case EPattern::Sawtooth: return "sawtooth";
  }
  return "";
}

std::vector<CMIDIEvent> MakeEvents(EPattern pattern, int count, std::mt19937& random)
{
  std::vector<CMIDIEvent> events;
  events.reserve(std::size_t(count));
  const int sqrtUnique = std::max(1, int(std::sqrt(double(count))));
  for (int id = 0; id < count; ++id)
  {
    double time = 0.0;
    switch (pattern)
    {
    case EPattern::FewTimes: time = double(random() % 5); break;
    case EPattern::Distinct: time = double(random() % 1000000) + double(id) / (count + 1.0); break;
    case EPattern::Sorted: time = double(id / 3); break;
    case EPattern::Reversed: time = double(count - id); break;
    case EPattern::AllEqual: time = 7.0; break;
    case EPattern::SysExRuns: time = double(random() % 64); break;
    case EPattern::NotANumber:
      time = random() % 97 == 0 ? std::nan("") : double(random() % 32) + 0.5 * double(random() % 2);
      break;
    case EPattern::SqrtUnique: time = double(random() % std::size_t(sqrtUnique)); break;
    case EPattern::Sawtooth: time = double(id % 100); break;
    }
    events.push_back(MakeEvent(time, id));
  }
  if (pattern == EPattern::SysExRuns)
  {
    // Runs of four-byte pieces sharing one time, spread through the array.
    for (int start = 0; start + 6 <= count; start += 23)
      for (int piece = 0; piece < 6; ++piece)
        events[std::size_t(start + piece)].SetTime(20.0);
  }
  return events;
}

bool CheckSorted(const std::vector<CMIDIEvent>& input, std::vector<CMIDIEvent> events)
{
  SortMIDIEvents(events.data(), int(events.size()));
  const std::vector<CMIDIEvent> expected = Oracle(input);
  for (std::size_t index = 0; index < events.size(); ++index)
    if (!SameEvent(events[index], expected[index]))
    {
      ADD_FAILURE() << "first difference at " << index << ": event " << events[index].GetPort() << " at "
                    << events[index].GetTime() << ", expected " << expected[index].GetPort() << " at "
                    << expected[index].GetTime();
      return false;
    }
  return true;
}

const EPattern kPatterns[] = {EPattern::FewTimes,   EPattern::Distinct, EPattern::Sorted,
                              EPattern::Reversed,   EPattern::AllEqual, EPattern::SysExRuns,
                              EPattern::NotANumber, EPattern::SqrtUnique, EPattern::Sawtooth};

// The boundaries of the hard-coded sorts, the networks, the three cache
// sizes, the four-way and two-way cache merges and the in-place merge.
TEST(SortMIDIEventsTest, MatchesStableSortOnTheSizeTable)
{
  const int sizes[] = {0, 1, 2, 3, 4, 7, 8, 15, 16, 63, 64, 127, 128, 255, 256, 1023, 1024, 1025, 4096, 10000};
  std::mt19937 random(1234);
  for (EPattern pattern : kPatterns)
    for (int size : sizes)
    {
      SCOPED_TRACE(testing::Message() << Name(pattern) << ", " << size << " events");
      const std::vector<CMIDIEvent> input = MakeEvents(pattern, size, random);
      ASSERT_TRUE(CheckSorted(input, input));
    }
}

// Random sizes and value spreads, so that every fallback of the in-place
// merge (too few unique values for one or both internal buffers) runs.
TEST(SortMIDIEventsTest, MatchesStableSortOnRandomArrays)
{
  std::mt19937 random(99);
  for (int round = 0; round < 300; ++round)
  {
    const int size = round < 200 ? int(random() % 3000) : 3000 + int(random() % 20000);
    const int spread = 1 + int(random() % (round % 3 == 0 ? 8 : 2000));
    std::vector<CMIDIEvent> input;
    for (int id = 0; id < size; ++id)
      input.push_back(MakeEvent(double(random() % std::size_t(spread)), id));
    SCOPED_TRACE(testing::Message() << size << " events over " << spread << " times");
    ASSERT_TRUE(CheckSorted(input, input));
  }
}

// Every arrangement of up to eight events over three times: the networks
// and the hard-coded sorts see each order of equal keys.
TEST(SortMIDIEventsTest, SmallArraysInEveryArrangement)
{
  for (int size = 0; size <= 8; ++size)
  {
    int arrangements = 1;
    for (int index = 0; index < size; ++index)
      arrangements *= 3;
    for (int code = 0; code < arrangements; ++code)
    {
      std::vector<CMIDIEvent> input;
      for (int id = 0, rest = code; id < size; ++id, rest /= 3)
        input.push_back(MakeEvent(double(rest % 3), id));
      ASSERT_TRUE(CheckSorted(input, input)) << size << " events, arrangement " << code;
    }
  }
}

// From 2^19 events on the merge blocks outgrow the cache, and the A blocks
// are merged through a second internal buffer (or by rotations when there are
// too few unique values for it).
TEST(SortMIDIEventsTest, MatchesStableSortBeyondTheCacheBlocks)
{
  std::mt19937 random(5);
  for (int spread : {1000000, 40})
  {
    std::vector<CMIDIEvent> input;
    const int size = 600000;
    for (int id = 0; id < size; ++id)
      input.push_back(MakeEvent(double(random() % std::size_t(spread)), id));
    SCOPED_TRACE(testing::Message() << "times spread over " << spread);
    ASSERT_TRUE(CheckSorted(input, input));
  }
}

TEST(SortMIDIEventsTest, NullEmptyAndNegativeCountsChangeNothing)
{
  SortMIDIEvents(nullptr, 5);
  CMIDIEvent events[2] = {MakeEvent(5, 0), MakeEvent(1, 1)};
  SortMIDIEvents(events, 0);
  SortMIDIEvents(events, -3);
  SortMIDIEvents(events, 1);
  EXPECT_EQ(events[0].GetPort(), 0);
  std::vector<CMIDIEvent> three = {MakeEvent(5, 0), MakeEvent(5, 1), MakeEvent(1, 2)};
  SortMIDIEvents(three.data(), 3);
  EXPECT_EQ(three[0].GetPort(), 2);
  EXPECT_EQ(three[1].GetPort(), 0);
  EXPECT_EQ(three[2].GetPort(), 1);
}

TEST(SortMIDIEventsTest, TimesThatAreNotNumbersStayInPlace)
{
  const double nan = std::nan("");
  std::vector<CMIDIEvent> events = {MakeEvent(5, 0), MakeEvent(nan, 1), MakeEvent(3, 2),
                                    MakeEvent(1, 3), MakeEvent(nan, 4), MakeEvent(0, 5)};
  SortMIDIEvents(events.data(), int(events.size()));
  const int expected[] = {0, 1, 3, 2, 4, 5};
  for (int index = 0; index < 6; ++index)
    EXPECT_EQ(events[std::size_t(index)].GetPort(), expected[index]);
}

TEST(SortMIDIEventsTest, AllocatesNothing)
{
  std::mt19937 random(7);
  std::vector<std::vector<CMIDIEvent>> inputs;
  for (EPattern pattern : kPatterns)
    for (int size : {10, 100, 1000, 5000})
      inputs.push_back(MakeEvents(pattern, size, random));
  Korva::Testing::CAllocationCounter counter;
  for (std::vector<CMIDIEvent>& events : inputs)
    SortMIDIEvents(events.data(), int(events.size()));
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
}

} // namespace
