#pragma once

namespace Korva::Core {

// Capacity policies of the dynamic vectors. Given the current capacity and the
// requested count, a policy answers the capacity the vector should have; the
// vector decides whether a smaller answer is applied (only when shrinking is
// allowed).

// Grows by half the capacity in multiples of 4 and shrinks only once the
// request falls below two thirds of it. Used by the string, which is appended
// to one piece at a time.
class CExpGrowthStrategy
{
public:
  static int GetNewCapacity(int capacity, int requestedCount)
  {
    if (requestedCount > capacity)
    {
      const int grown = capacity * 3 / 2;
      return RoundUpToFour(requestedCount > grown ? requestedCount : grown);
    }
    if (requestedCount >= (2 * capacity) / 3)
      return capacity;
    // A shrink never asks for more room than there is: a capacity set
    // directly (SetCapacity) need not be a multiple of four.
    const int shrunk = RoundUpToFour(requestedCount);
    return shrunk < capacity ? shrunk : capacity;
  }

  static int RoundUpToFour(int value) { return value < 1 ? 0 : (value - 1) / 4 * 4 + 4; }
};

// Grows by a fixed step (at least to the request) and shrinks to exactly the
// request once it is a whole step or more below the capacity.
class CStepGrowthStrategy
{
public:
  CStepGrowthStrategy() = default;
  explicit CStepGrowthStrategy(int step) : m_step(step) {}

  int GetStep() const { return m_step; }
  void SetStep(int step) { m_step = step; }

  int GetNewCapacity(int capacity, int requestedCount) const
  {
    if (requestedCount > capacity)
    {
      const int stepped = capacity + m_step;
      return requestedCount > stepped ? requestedCount : stepped;
    }
    if (requestedCount > capacity - m_step)
      return capacity;
    return requestedCount;
  }

private:
  int m_step = 1;
};

} // namespace Korva::Core
