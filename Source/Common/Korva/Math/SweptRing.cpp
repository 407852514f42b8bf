/*
 * Sizes, checks and searches a power-of-two ring of sample times. FindPoint jumps to an index
 * guessed from the rate, then steps along the stored times to correct the guess.
 */
#include "Korva/Math/SweptRing.h"

#include <cmath>

namespace Korva::Math::SweptRing {

int32_t RingSizeFor(int32_t capacity)
{
  int32_t size = 2;
  while (size < capacity && size < kMaxRingSize)
    size *= 2;
  return size;
}

int32_t FindPoint(const double* times, int32_t mask, int32_t current, int32_t pointsCount, double pointsPerSecond,
                  double t)
{
  const int32_t low = current - pointsCount;
  const double moment = t + times[current & mask];
  // The predicted index, kept within the live points before the conversion
  // (a NaN or huge rate from saved data must not overflow it).
  const double predicted = std::trunc(pointsPerSecond * t + 0.5) + static_cast<double>(current);
  // A NaN fails the next comparison, so i stays at low + 1. With current 9 and four points, low is
  // 5: a prediction of 7 is kept and 12 becomes 9.
  int32_t i = low + 1;
  if (predicted >= static_cast<double>(low + 1))
    i = predicted > static_cast<double>(current) ? current : static_cast<int32_t>(predicted);
  if (i < current - 1)
    while (i < current - 1 && moment > times[i & mask])
      ++i;
  // The bound is tested first, so the time at low, which is no live point, is not read.
  while (i > low && times[i & mask] > moment)
    --i;
  return i;
}

bool IsValidRing(int32_t entries, int32_t mask, int32_t currentIndex, int32_t pointsCount)
{
  if (mask < 1 || mask >= kMaxRingSize || entries != mask + 1 || ((mask + 1) & mask) != 0)
    return false;
  if (pointsCount < 0 || pointsCount > entries)
    return false;
  if (pointsCount == 0)
    return currentIndex >= -1 && currentIndex <= mask;
  return currentIndex >= 0 && currentIndex <= mask;
}

} // namespace Korva::Math::SweptRing
