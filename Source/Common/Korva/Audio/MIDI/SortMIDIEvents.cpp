#include "Korva/Audio/MIDI/SortMIDIEvents.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

// A block merge sort (WikiSort): bottom-up merge levels over a power-of-two
// number of ranges, a fixed cache for merges whose pieces fit in it, and an
// in-place block merge with internal buffers of unique values for the levels
// whose pieces do not. Stable with a strict comparison, no heap memory,
// O(n log n) comparisons and moves in the worst case.

namespace Korva::Audio::MIDI {

namespace {

// The events of one array are CMIDIEvent objects and nothing derived from
// it, so their times are read without a virtual call.
double TimeOf(const CMIDIEvent& event)
{
  return event.CMIDIEvent::GetTime();
}

bool Less(const CMIDIEvent& a, const CMIDIEvent& b)
{
  return TimeOf(a) < TimeOf(b);
}

inline void SwapEvents(CMIDIEvent& a, CMIDIEvent& b)
{
  CMIDIEvent held = a;
  a = b;
  b = held;
}

struct SRange
{
  int start = 0;
  int end = 0;

  SRange() = default;
  SRange(int start, int end) : start(start), end(end) {}
  int Length() const { return end - start; }
};

// The cache lives in the sort's own frame. Its slots are raw storage: an
// event is copy-constructed into a slot when stored and assigned from when
// read back. Events own nothing, so a stored copy needs no destruction and a
// slot is simply constructed over again.
class CCache
{
public:
  static constexpr int kStorage = 512;

  explicit CCache(int size) : m_size(size) {}

  int GetSize() const { return m_size; }
  CMIDIEvent* Slots() { return std::launder(reinterpret_cast<CMIDIEvent*>(m_storage)); }

  void Store(const CMIDIEvent* first, const CMIDIEvent* last, int at)
  {
    std::uninitialized_copy(first, last, Slots() + at);
  }

private:
  int m_size;
  alignas(CMIDIEvent) unsigned char m_storage[kStorage * sizeof(CMIDIEvent)];
};

// Cache size by count: small sorts touch little of the stack area.
int CacheSizeFor(int count)
{
  if (count < 64)
    return 64;
  if (count < 256)
    return 256;
  return CCache::kStorage;
}

int FloorPowerOfTwo(int value)
{
  int power = 1;
  while (power <= value / 2)
    power *= 2;
  return power;
}

// The two bounds the merges search for: the first position whose event is
// not less than a value (First), and the first whose event is greater than it
// (Last).
enum class EBound
{
  First,
  Last,
};

// True when element lies before the bound of value.
template <EBound bound>
bool IsBefore(const CMIDIEvent& element, const CMIDIEvent& value)
{
  if constexpr (bound == EBound::First)
    return Less(element, value);
  else
    return !Less(value, element);
}

template <EBound bound>
int BinarySearch(const CMIDIEvent* array, const CMIDIEvent& value, SRange range)
{
  int start = range.start;
  int end = range.end;
  while (start < end)
  {
    const int middle = start + (end - start) / 2;
    if (IsBefore<bound>(array[middle], value))
      start = middle + 1;
    else
      end = middle;
  }
  return start;
}

int BinaryFirst(const CMIDIEvent* array, const CMIDIEvent& value, SRange range)
{
  return BinarySearch<EBound::First>(array, value, range);
}

int BinaryLast(const CMIDIEvent* array, const CMIDIEvent& value, SRange range)
{
  return BinarySearch<EBound::Last>(array, value, range);
}

// Galloping forms of the searches, stepping by about length / unique before
// the binary search: cheap when about `unique` distinct values lie in the
// range.
template <EBound bound>
int FindForward(const CMIDIEvent* array, const CMIDIEvent& value, SRange range, int unique)
{
  if (range.Length() == 0)
    return range.start;
  const int skip = std::max(range.Length() / unique, 1);
  int index = range.start + skip;
  for (; IsBefore<bound>(array[index - 1], value); index += skip)
    if (index >= range.end - skip)
      return BinarySearch<bound>(array, value, SRange(index, range.end));
  return BinarySearch<bound>(array, value, SRange(index - skip, index));
}

template <EBound bound>
int FindBackward(const CMIDIEvent* array, const CMIDIEvent& value, SRange range, int unique)
{
  if (range.Length() == 0)
    return range.start;
  const int skip = std::max(range.Length() / unique, 1);
  int index = range.end - skip;
  for (; index > range.start && !IsBefore<bound>(array[index - 1], value); index -= skip)
    if (index < range.start + skip)
      return BinarySearch<bound>(array, value, SRange(range.start, index));
  return BinarySearch<bound>(array, value, SRange(index, index + skip));
}

int FindFirstForward(const CMIDIEvent* array, const CMIDIEvent& value, SRange range, int unique)
{
  return FindForward<EBound::First>(array, value, range, unique);
}

int FindLastForward(const CMIDIEvent* array, const CMIDIEvent& value, SRange range, int unique)
{
  return FindForward<EBound::Last>(array, value, range, unique);
}

int FindFirstBackward(const CMIDIEvent* array, const CMIDIEvent& value, SRange range, int unique)
{
  return FindBackward<EBound::First>(array, value, range, unique);
}

int FindLastBackward(const CMIDIEvent* array, const CMIDIEvent& value, SRange range, int unique)
{
  return FindBackward<EBound::Last>(array, value, range, unique);
}

void InsertionSort(CMIDIEvent* array, SRange range)
{
  for (int i = range.start + 1; i < range.end; ++i)
  {
    if (!Less(array[i], array[i - 1]))
      continue;
    const CMIDIEvent value = array[i];
    int j = i;
    do
    {
      array[j] = array[j - 1];
      --j;
    } while (j > range.start && Less(value, array[j - 1]));
    array[j] = value;
  }
}

void BlockSwap(CMIDIEvent* array, int start1, int start2, int length)
{
  for (int index = 0; index < length; ++index)
    SwapEvents(array[start1 + index], array[start2 + index]);
}

// Rotates the range left by amount; the smaller side goes through the cache
// when it fits in cacheSize slots.
void Rotate(CMIDIEvent* array, int amount, SRange range, CCache& cache, int cacheSize)
{
  if (range.Length() == 0 || amount == 0 || amount == range.Length())
    return;
  const int split = range.start + amount;
  const int leftLength = amount;
  const int rightLength = range.end - split;
  CMIDIEvent* slots = cache.Slots();
  if (leftLength <= rightLength)
  {
    if (leftLength <= cacheSize)
    {
      cache.Store(array + range.start, array + split, 0);
      std::copy(array + split, array + range.end, array + range.start);
      std::copy(slots, slots + leftLength, array + range.start + rightLength);
      return;
    }
  }
  else if (rightLength <= cacheSize)
  {
    cache.Store(array + split, array + range.end, 0);
    std::copy_backward(array + range.start, array + split, array + range.end);
    std::copy(slots, slots + rightLength, array + range.start);
    return;
  }
  std::rotate(array + range.start, array + split, array + range.end);
}

// Merges A and B of `from` (sorted ranges) into `into`, stored one after the
// other with `put`.
template <class Put>
void MergeInto(const CMIDIEvent* from, SRange a, SRange b, CMIDIEvent* into, Put put)
{
  int indexA = a.start;
  int indexB = b.start;
  int insert = 0;
  while (true)
  {
    if (!Less(from[indexB], from[indexA]))
    {
      put(into + insert++, from[indexA++]);
      if (indexA == a.end)
      {
        while (indexB < b.end)
          put(into + insert++, from[indexB++]);
        return;
      }
    }
    else
    {
      put(into + insert++, from[indexB++]);
      if (indexB == b.end)
      {
        while (indexA < a.end)
          put(into + insert++, from[indexA++]);
        return;
      }
    }
  }
}

// How MergeInto stores: over live events of the array, or into cache slots.
struct SPutIntoArray
{
  void operator()(CMIDIEvent* to, const CMIDIEvent& from) const { *to = from; }
};

struct SPutIntoCache
{
  void operator()(CMIDIEvent* to, const CMIDIEvent& from) const { std::construct_at(to, from); }
};

// Merges the copy of A held at the start of the cache with B into the array
// from A's start.
void MergeExternal(CMIDIEvent* array, SRange a, SRange b, CCache& cache)
{
  const CMIDIEvent* cached = cache.Slots();
  int indexA = 0;
  const int lastA = a.Length();
  int indexB = b.start;
  int insert = a.start;
  if (b.Length() > 0 && a.Length() > 0)
  {
    while (true)
    {
      if (!Less(array[indexB], cached[indexA]))
      {
        array[insert++] = cached[indexA++];
        if (indexA == lastA)
          break;
      }
      else
      {
        array[insert++] = array[indexB++];
        if (indexB == b.end)
          break;
      }
    }
  }
  std::copy(cached + indexA, cached + lastA, array + insert);
}

// Merges A, whose values were swapped into the internal buffer, with B into
// A's place; the buffer gets its own values back in another order.
void MergeInternal(CMIDIEvent* array, SRange a, SRange b, SRange buffer)
{
  int countA = 0;
  int countB = 0;
  int insert = 0;
  if (b.Length() > 0 && a.Length() > 0)
  {
    while (true)
    {
      if (!Less(array[b.start + countB], array[buffer.start + countA]))
      {
        SwapEvents(array[a.start + insert], array[buffer.start + countA]);
        ++countA;
        ++insert;
        if (countA >= a.Length())
          break;
      }
      else
      {
        SwapEvents(array[a.start + insert], array[b.start + countB]);
        ++countB;
        ++insert;
        if (countB >= b.Length())
          break;
      }
    }
  }
  BlockSwap(array, buffer.start + countA, a.start + insert, a.Length() - countA);
}

// Merges by rotations alone, for levels that found too few unique values for
// an internal buffer.
void MergeInPlace(CMIDIEvent* array, SRange a, SRange b, CCache& cache, int cacheSize)
{
  if (a.Length() == 0 || b.Length() == 0)
    return;
  while (true)
  {
    // The first A value goes after every B value less than it.
    const int middle = BinaryFirst(array, array[a.start], b);
    const int amount = middle - a.end;
    Rotate(array, a.Length(), SRange(a.start, middle), cache, cacheSize);
    if (b.end == middle)
      return;
    b.start = middle;
    a = SRange(a.start + amount, b.start);
    // A values not greater than the first remaining B value are in place.
    a.start = BinaryLast(array, array[b.start], a);
    if (a.Length() == 0)
      return;
  }
}

// Walks the array in the ranges of one merge level: a power-of-two number of
// ranges whose lengths differ by at most one, the remainder carried as a
// fraction.
class CLevelIterator
{
public:
  CLevelIterator(int size, int minLevel)
      : m_size(size), m_denominator(FloorPowerOfTwo(size) / minLevel), m_decimalStep(size / m_denominator),
        m_numeratorStep(size % m_denominator)
  {}

  void Begin()
  {
    m_numerator = 0;
    m_decimal = 0;
  }

  SRange NextRange()
  {
    const int start = m_decimal;
    m_decimal += m_decimalStep;
    m_numerator += m_numeratorStep;
    if (m_numerator >= m_denominator)
    {
      m_numerator -= m_denominator;
      ++m_decimal;
    }
    return SRange(start, m_decimal);
  }

  bool Finished() const { return m_decimal >= m_size; }

  bool NextLevel()
  {
    m_decimalStep += m_decimalStep;
    m_numeratorStep += m_numeratorStep;
    if (m_numeratorStep >= m_denominator)
    {
      m_numeratorStep -= m_denominator;
      ++m_decimalStep;
    }
    return m_decimalStep < m_size;
  }

  int Length() const { return m_decimalStep; }

private:
  int m_size;
  int m_denominator;
  int m_decimalStep;
  int m_numeratorStep;
  int m_numerator = 0;
  int m_decimal = 0;
};

// A sorting network made stable by carrying the positions the items had:
// two items are exchanged when the later one is less, or when they are equal
// and their positions are inverted.
class CStableNetwork
{
public:
  CStableNetwork(CMIDIEvent* first) : m_first(first) {}

  void operator()(int x, int y)
  {
    CMIDIEvent& a = m_first[x];
    CMIDIEvent& b = m_first[y];
    if (Less(b, a) || (m_order[x] > m_order[y] && !Less(a, b)))
    {
      SwapEvents(a, b);
      std::swap(m_order[x], m_order[y]);
    }
  }

private:
  CMIDIEvent* m_first;
  unsigned char m_order[8] = {0, 1, 2, 3, 4, 5, 6, 7};
};

void SortByNetwork(CMIDIEvent* first, int length)
{
  CStableNetwork swap(first);
  switch (length)
  {
  case 8:
    swap(0, 1), swap(2, 3), swap(4, 5), swap(6, 7);
    swap(0, 2), swap(1, 3), swap(4, 6), swap(5, 7);
    swap(1, 2), swap(5, 6), swap(0, 4), swap(3, 7);
    swap(1, 5), swap(2, 6);
    swap(1, 4), swap(3, 6);
    swap(2, 4), swap(3, 5);
    swap(3, 4);
    break;
  case 7:
    swap(1, 2), swap(3, 4), swap(5, 6);
    swap(0, 2), swap(3, 5), swap(4, 6);
    swap(0, 1), swap(4, 5), swap(2, 6);
    swap(0, 4), swap(1, 5);
    swap(0, 3), swap(2, 5);
    swap(1, 3), swap(2, 4);
    swap(2, 3);
    break;
  case 6:
    swap(1, 2), swap(4, 5);
    swap(0, 2), swap(3, 5);
    swap(0, 1), swap(3, 4), swap(2, 5);
    swap(0, 3), swap(1, 4);
    swap(2, 4), swap(1, 3);
    swap(2, 3);
    break;
  case 5:
    swap(0, 1), swap(3, 4);
    swap(2, 4);
    swap(2, 3), swap(1, 4);
    swap(0, 3);
    swap(0, 2), swap(1, 3);
    swap(1, 2);
    break;
  case 4:
    swap(0, 1), swap(2, 3);
    swap(0, 2), swap(1, 3);
    swap(1, 2);
    break;
  default: break;
  }
}

void SortFewest(CMIDIEvent* array, int count)
{
  if (count == 2)
  {
    if (Less(array[1], array[0]))
      SwapEvents(array[0], array[1]);
  }
  else if (count == 3)
  {
    if (Less(array[1], array[0]))
      SwapEvents(array[0], array[1]);
    if (Less(array[2], array[1]))
    {
      SwapEvents(array[1], array[2]);
      if (Less(array[1], array[0]))
        SwapEvents(array[0], array[1]);
    }
  }
}

// Where the values of one internal buffer are pulled from and to.
struct SPull
{
  int from = 0;
  int to = 0;
  int count = 0;
  SRange range;
};

// One level merged through the cache four ranges at a time: A1 with B1 and A2
// with B2 into the cache, then both results back into the array. Completes two
// levels in one pass.
void MergeFourWayLevel(CMIDIEvent* array, CLevelIterator& iterator, CCache& cache)
{
  CMIDIEvent* slots = cache.Slots();
  iterator.Begin();
  while (!iterator.Finished())
  {
    SRange a1 = iterator.NextRange();
    SRange b1 = iterator.NextRange();
    SRange a2 = iterator.NextRange();
    SRange b2 = iterator.NextRange();

    if (Less(array[b1.end - 1], array[a1.start]))
    {
      cache.Store(array + a1.start, array + a1.end, b1.Length());
      cache.Store(array + b1.start, array + b1.end, 0);
    }
    else if (Less(array[b1.start], array[a1.end - 1]))
    {
      MergeInto(array, a1, b1, slots, SPutIntoCache());
    }
    else
    {
      // All four in order already: nothing to do.
      if (!Less(array[b2.start], array[a2.end - 1]) && !Less(array[a2.start], array[b1.end - 1]))
        continue;
      cache.Store(array + a1.start, array + a1.end, 0);
      cache.Store(array + b1.start, array + b1.end, a1.Length());
    }
    a1 = SRange(a1.start, b1.end);

    if (Less(array[b2.end - 1], array[a2.start]))
    {
      cache.Store(array + a2.start, array + a2.end, a1.Length() + b2.Length());
      cache.Store(array + b2.start, array + b2.end, a1.Length());
    }
    else if (Less(array[b2.start], array[a2.end - 1]))
    {
      MergeInto(array, a2, b2, slots + a1.Length(), SPutIntoCache());
    }
    else
    {
      cache.Store(array + a2.start, array + a2.end, a1.Length());
      cache.Store(array + b2.start, array + b2.end, a1.Length() + a2.Length());
    }
    a2 = SRange(a2.start, b2.end);

    const SRange a3(0, a1.Length());
    const SRange b3(a1.Length(), a1.Length() + a2.Length());
    if (Less(slots[b3.end - 1], slots[a3.start]))
    {
      std::copy(slots + a3.start, slots + a3.end, array + a1.start + a2.Length());
      std::copy(slots + b3.start, slots + b3.end, array + a1.start);
    }
    else if (Less(slots[b3.start], slots[a3.end - 1]))
    {
      MergeInto(slots, a3, b3, array + a1.start, SPutIntoArray());
    }
    else
    {
      std::copy(slots + a3.start, slots + a3.end, array + a1.start);
      std::copy(slots + b3.start, slots + b3.end, array + a1.start + a1.Length());
    }
  }
}

// One level merged pair by pair, A through the cache.
void MergeCachedLevel(CMIDIEvent* array, CLevelIterator& iterator, CCache& cache)
{
  iterator.Begin();
  while (!iterator.Finished())
  {
    const SRange a = iterator.NextRange();
    const SRange b = iterator.NextRange();
    if (Less(array[b.end - 1], array[a.start]))
    {
      Rotate(array, a.Length(), SRange(a.start, b.end), cache, cache.GetSize());
    }
    else if (Less(array[b.start], array[a.end - 1]))
    {
      cache.Store(array + a.start, array + a.end, 0);
      MergeExternal(array, a, b, cache);
    }
  }
}

// The block merge of one level whose ranges do not fit in the cache.
class CInPlaceLevel
{
public:
  CInPlaceLevel(CMIDIEvent* array, CLevelIterator& iterator, CCache& cache)
      : m_array(array), m_iterator(iterator), m_cache(cache), m_cacheSize(cache.GetSize())
  {}

  void Run()
  {
    m_blockSize = static_cast<int>(std::sqrt(static_cast<double>(m_iterator.Length())));
    m_bufferSize = m_iterator.Length() / m_blockSize + 1;
    FindBuffers();
    PullOutBuffers();
    // The first buffer tags the A blocks, so the blocks grow when fewer
    // unique values were found.
    m_bufferSize = m_buffer1.Length();
    m_blockSize = m_iterator.Length() / m_bufferSize + 1;
    MergePairs();
    InsertionSort(m_array, m_buffer2);
    Redistribute();
  }

private:
  void RecordPull(int pullIndex, SRange range, int count, int from, int to)
  {
    m_pull[pullIndex].range = range;
    m_pull[pullIndex].count = count;
    m_pull[pullIndex].from = from;
    m_pull[pullIndex].to = to;
  }

  // Looks for one run of 2 x bufferSize unique values, or two runs of
  // bufferSize (only one when the A blocks fit in the cache), or else the
  // largest run there is; runs are taken from the start of an A range or the
  // end of a B range.
  void FindBuffers()
  {
    const int bufferSize = m_bufferSize;
    int find = bufferSize + bufferSize;
    bool findSeparately = false;
    if (m_blockSize <= m_cacheSize)
      find = bufferSize;
    else if (find > m_iterator.Length())
    {
      find = bufferSize;
      findSeparately = true;
    }

    int pullIndex = 0;
    m_iterator.Begin();
    while (!m_iterator.Finished())
    {
      const SRange a = m_iterator.NextRange();
      const SRange b = m_iterator.NextRange();

      // Unique values from the start of A: the first of each run of equals.
      int last = a.start;
      int count = 1;
      for (; count < find; ++count)
      {
        const int index = FindLastForward(m_array, m_array[last], SRange(last + 1, a.end), find - count);
        if (index == a.end)
          break;
        last = index;
      }
      if (count >= bufferSize)
      {
        RecordPull(pullIndex, SRange(a.start, b.end), count, last, a.start);
        pullIndex = 1;
        if (count == bufferSize + bufferSize)
        {
          m_buffer1 = SRange(a.start, a.start + bufferSize);
          m_buffer2 = SRange(a.start + bufferSize, a.start + count);
          return;
        }
        if (find == bufferSize + bufferSize)
        {
          m_buffer1 = SRange(a.start, a.start + count);
          find = bufferSize;
        }
        else if (m_blockSize <= m_cacheSize)
        {
          m_buffer1 = SRange(a.start, a.start + count);
          return;
        }
        else if (findSeparately)
        {
          m_buffer1 = SRange(a.start, a.start + count);
          findSeparately = false;
        }
        else
        {
          m_buffer2 = SRange(a.start, a.start + count);
          return;
        }
      }
      else if (pullIndex == 0 && count > m_buffer1.Length())
      {
        m_buffer1 = SRange(a.start, a.start + count);
        RecordPull(0, SRange(a.start, b.end), count, last, a.start);
      }

      // Unique values from the end of B: the last of each run of equals.
      last = b.end - 1;
      count = 1;
      for (; count < find; ++count)
      {
        const int index = FindFirstBackward(m_array, m_array[last], SRange(b.start, last), find - count);
        if (index == b.start)
          break;
        last = index - 1;
      }
      if (count >= bufferSize)
      {
        RecordPull(pullIndex, SRange(a.start, b.end), count, last, b.end);
        pullIndex = 1;
        if (count == bufferSize + bufferSize)
        {
          m_buffer1 = SRange(b.end - count, b.end - bufferSize);
          m_buffer2 = SRange(b.end - bufferSize, b.end);
          return;
        }
        if (find == bufferSize + bufferSize)
        {
          m_buffer1 = SRange(b.end - count, b.end);
          find = bufferSize;
        }
        else if (m_blockSize <= m_cacheSize)
        {
          m_buffer1 = SRange(b.end - count, b.end);
          return;
        }
        else if (findSeparately)
        {
          m_buffer1 = SRange(b.end - count, b.end);
          findSeparately = false;
        }
        else
        {
          // The first buffer came from this pair's A: its values are put
          // back only up to this second buffer.
          if (m_pull[0].range.start == a.start)
            m_pull[0].range.end -= m_pull[1].count;
          m_buffer2 = SRange(b.end - count, b.end);
          return;
        }
      }
      else if (pullIndex == 0 && count > m_buffer1.Length())
      {
        m_buffer1 = SRange(b.end - count, b.end);
        RecordPull(0, SRange(a.start, b.end), count, last, b.end);
      }
    }
  }

  // Gathers the unique values of each pull at its end of the range,
  // keeping the other values in order.
  void PullOutBuffers()
  {
    for (SPull& pull : m_pull)
    {
      const int length = pull.count;
      if (pull.to < pull.from)
      {
        int index = pull.from;
        for (int count = 1; count < length; ++count)
        {
          index = FindFirstBackward(m_array, m_array[index - 1], SRange(pull.to, pull.from - (count - 1)),
                                    length - count);
          const SRange range(index + 1, pull.from + 1);
          Rotate(m_array, range.Length() - count, range, m_cache, m_cacheSize);
          pull.from = index + count;
        }
      }
      else if (pull.to > pull.from)
      {
        int index = pull.from + 1;
        for (int count = 1; count < length; ++count)
        {
          index = FindLastForward(m_array, m_array[index], SRange(index, pull.to), length - count);
          const SRange range(pull.from, index - 1);
          Rotate(m_array, count, range, m_cache, m_cacheSize);
          pull.from = index - 1 - count;
        }
      }
    }
  }

  // The A or B part of a pair that a pulled buffer occupies is not merged.
  // False when nothing is left to merge.
  bool TrimBuffers(SRange& a, SRange& b) const
  {
    const int start = a.start;
    for (const SPull& pull : m_pull)
    {
      if (start != pull.range.start)
        continue;
      if (pull.from > pull.to)
      {
        a.start += pull.count;
        if (a.Length() == 0)
          return false;
      }
      else if (pull.from < pull.to)
      {
        b.end -= pull.count;
        if (b.Length() == 0)
          return false;
      }
    }
    return true;
  }

  void MergePairs()
  {
    m_iterator.Begin();
    while (!m_iterator.Finished())
    {
      SRange a = m_iterator.NextRange();
      SRange b = m_iterator.NextRange();
      if (!TrimBuffers(a, b))
        continue;
      if (Less(m_array[b.end - 1], m_array[a.start]))
        Rotate(m_array, a.Length(), SRange(a.start, b.end), m_cache, m_cacheSize);
      else if (Less(m_array[a.end], m_array[a.end - 1]))
        MergeBlocks(a, b);
    }
  }

  // Merges the A block held in the cache or the second buffer (or still in
  // place) with the B values that follow it.
  void MergeLocally(SRange lastA, SRange b)
  {
    if (lastA.Length() <= m_cacheSize)
      MergeExternal(m_array, lastA, b, m_cache);
    else if (m_buffer2.Length() > 0)
      MergeInternal(m_array, lastA, b, m_buffer2);
    else
      MergeInPlace(m_array, lastA, b, m_cache, m_cacheSize);
  }

  // Breaks A into blocks tagged with the first buffer's values, rolls them
  // through the B blocks, drops each behind the B values that belong before
  // it and merges it with the B values that follow.
  void MergeBlocks(SRange a, SRange b)
  {
    const int blockSize = m_blockSize;
    SRange blockA(a.start, a.end);
    const SRange firstA(a.start, a.start + blockA.Length() % blockSize);

    for (int indexA = m_buffer1.start, index = firstA.end; index < blockA.end; ++indexA, index += blockSize)
      SwapEvents(m_array[indexA], m_array[index]);

    SRange lastA = firstA;
    SRange lastB(0, 0);
    SRange blockB(b.start, b.start + std::min(blockSize, b.Length()));
    blockA.start += firstA.Length();
    int indexA = m_buffer1.start;

    if (lastA.Length() <= m_cacheSize)
      m_cache.Store(m_array + lastA.start, m_array + lastA.end, 0);
    else if (m_buffer2.Length() > 0)
      BlockSwap(m_array, lastA.start, m_buffer2.start, lastA.Length());

    if (blockA.Length() > 0)
    {
      while (true)
      {
        if ((lastB.Length() > 0 && !Less(m_array[lastB.end - 1], m_array[indexA])) || blockB.Length() == 0)
        {
          const int bSplit = BinaryFirst(m_array, m_array[indexA], lastB);
          const int bRemaining = lastB.end - bSplit;

          // The A block with the smallest tag is the next in order.
          int minA = blockA.start;
          for (int findA = minA + blockSize; findA < blockA.end; findA += blockSize)
            if (Less(m_array[findA], m_array[minA]))
              minA = findA;
          BlockSwap(m_array, blockA.start, minA, blockSize);

          // Its first value comes back from the first buffer.
          SwapEvents(m_array[blockA.start], m_array[indexA]);
          ++indexA;

          MergeLocally(lastA, SRange(lastA.end, bSplit));

          if (m_buffer2.Length() > 0 || blockSize <= m_cacheSize)
          {
            // The block is held aside for its own merge, so its place may
            // be overwritten: B's rest moves behind it by a block swap
            // instead of a rotation.
            if (blockSize <= m_cacheSize)
              m_cache.Store(m_array + blockA.start, m_array + blockA.start + blockSize, 0);
            else
              BlockSwap(m_array, blockA.start, m_buffer2.start, blockSize);
            BlockSwap(m_array, bSplit, blockA.start + blockSize - bRemaining, bRemaining);
          }
          else
          {
            Rotate(m_array, blockA.start - bSplit, SRange(bSplit, blockA.start + blockSize), m_cache, m_cacheSize);
          }

          lastA = SRange(blockA.start - bRemaining, blockA.start - bRemaining + blockSize);
          lastB = SRange(lastA.end, lastA.end + bRemaining);

          blockA.start += blockSize;
          if (blockA.Length() == 0)
            break;
        }
        else if (blockB.Length() < blockSize)
        {
          // The last, shorter B block moves before the remaining A blocks.
          // Not through the cache: it may hold the previous A block.
          Rotate(m_array, blockB.start - blockA.start, SRange(blockA.start, blockB.end), m_cache, 0);
          lastB = SRange(blockA.start, blockA.start + blockB.Length());
          blockA.start += blockB.Length();
          blockA.end += blockB.Length();
          blockB.end = blockB.start;
        }
        else
        {
          // Roll the leftmost A block to the end by swapping it with the
          // next B block.
          BlockSwap(m_array, blockA.start, blockB.start, blockSize);
          lastB = SRange(blockA.start, blockA.start + blockSize);
          blockA.start += blockSize;
          blockA.end += blockSize;
          blockB.start += blockSize;
          blockB.end = std::min(blockB.end + blockSize, b.end);
        }
      }
    }

    MergeLocally(lastA, SRange(lastA.end, b.end));
  }

  // Puts the buffers' values back where they belong, the inverse of the
  // pull: each goes before its equals (pulled to the left) or after them
  // (pulled to the right), which keeps equal values in their order.
  void Redistribute()
  {
    for (const SPull& pull : m_pull)
    {
      int unique = pull.count * 2;
      if (pull.from > pull.to)
      {
        SRange buffer(pull.range.start, pull.range.start + pull.count);
        while (buffer.Length() > 0)
        {
          const int index =
              FindFirstForward(m_array, m_array[buffer.start], SRange(buffer.end, pull.range.end), unique);
          const int amount = index - buffer.end;
          Rotate(m_array, buffer.Length(), SRange(buffer.start, index), m_cache, m_cacheSize);
          buffer.start += amount + 1;
          buffer.end += amount;
          unique -= 2;
        }
      }
      else if (pull.from < pull.to)
      {
        SRange buffer(pull.range.end - pull.count, pull.range.end);
        while (buffer.Length() > 0)
        {
          const int index =
              FindLastBackward(m_array, m_array[buffer.end - 1], SRange(pull.range.start, buffer.start), unique);
          const int amount = buffer.start - index;
          Rotate(m_array, amount, SRange(index, buffer.end), m_cache, m_cacheSize);
          buffer.start -= amount;
          buffer.end -= amount + 1;
          unique -= 2;
        }
      }
    }
  }

  CMIDIEvent* m_array;
  CLevelIterator& m_iterator;
  CCache& m_cache;
  const int m_cacheSize;
  int m_blockSize = 0;
  int m_bufferSize = 0;
  SRange m_buffer1;
  SRange m_buffer2;
  SPull m_pull[2];
};

// Sorts events whose times are all numbers.
void BlockMergeSort(CMIDIEvent* array, int count)
{
  if (count < 4)
  {
    SortFewest(array, count);
    return;
  }

  CLevelIterator iterator(count, 4);
  iterator.Begin();
  while (!iterator.Finished())
  {
    const SRange range = iterator.NextRange();
    SortByNetwork(array + range.start, range.Length());
  }
  if (count < 8)
    return;

  CCache cache(CacheSizeFor(count));
  const int cacheSize = cache.GetSize();
  while (true)
  {
    // "<" because a range may be one longer than the step.
    if (iterator.Length() < cacheSize)
    {
      if ((iterator.Length() + 1) * 4 <= cacheSize && iterator.Length() * 4 <= count)
      {
        MergeFourWayLevel(array, iterator, cache);
        iterator.NextLevel();
      }
      else
      {
        MergeCachedLevel(array, iterator, cache);
      }
    }
    else
    {
      CInPlaceLevel(array, iterator, cache).Run();
    }
    if (!iterator.NextLevel())
      break;
  }
}

} // namespace

void SortMIDIEvents(CMIDIEvent* events, int count)
{
  if (events == nullptr || count <= 1)
    return;
  // An event whose time is not a number compares neither less nor greater
  // than any other, so no event may cross it: each stretch between two such
  // events is sorted on its own, and those events stay where they are.
  int start = 0;
  for (int index = 0; index <= count; ++index)
  {
    if (index < count && !std::isnan(TimeOf(events[index])))
      continue;
    BlockMergeSort(events + start, index - start);
    start = index + 1;
  }
}

} // namespace Korva::Audio::MIDI
