#include "Korva/Audio/MIDI/SortMIDIEvents.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::MIDI {

namespace {

// Interim stable sort: insertion sort of short runs, then bottom-up merges.
bool Less(const CMIDIEvent& a, const CMIDIEvent& b)
{
  return a.CMIDIEvent::GetTime() < b.CMIDIEvent::GetTime();
}

void InsertionSort(CMIDIEvent* first, int count)
{
  for (int i = 1; i < count; ++i)
  {
    CMIDIEvent value = first[i];
    int j = i;
    while (j > 0 && Less(value, first[j - 1]))
    {
      first[j] = first[j - 1];
      --j;
    }
    first[j] = value;
  }
}

void MergeByRotation(CMIDIEvent* first, CMIDIEvent* middle, CMIDIEvent* last)
{
  while (first != middle && middle != last)
  {
    CMIDIEvent* b = std::lower_bound(middle, last, *first, Less);
    CMIDIEvent* rotated = std::rotate(first, middle, b);
    first = rotated;
    middle = b;
    if (first == middle)
      return;
    first = std::upper_bound(first, middle, *middle, Less);
  }
}

void SortNumbers(CMIDIEvent* events, int count)
{
  constexpr int kRun = 16;
  for (int start = 0; start < count; start += kRun)
    InsertionSort(events + start, std::min(kRun, count - start));
  for (int width = kRun; width < count; width *= 2)
    for (int start = 0; start + width < count; start += 2 * width)
      MergeByRotation(events + start, events + start + width, events + std::min(start + 2 * width, count));
}

} // namespace

void SortMIDIEvents(CMIDIEvent* events, int count)
{
  if (events == nullptr || count <= 1)
    return;
  // An event whose time is not a number compares neither less nor greater
  // with anything, so nothing may cross it: each stretch between two such
  // events is sorted on its own.
  int start = 0;
  for (int index = 0; index <= count; ++index)
  {
    if (index < count && !std::isnan(events[index].CMIDIEvent::GetTime()))
      continue;
    SortNumbers(events + start, index - start);
    start = index + 1;
  }
}

} // namespace Korva::Audio::MIDI
