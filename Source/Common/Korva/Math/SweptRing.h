#pragma once

#include <cstdint>

namespace Korva::Math {

// The ring arithmetic shared by the swept functions: entries are addressed by
// unmasked indices (entry k lives at k & mask), the live points are the
// entries currentIndex - pointsCount + 1 ... currentIndex with strictly
// increasing times, and a past moment is found from the index the recording
// rate predicts.
namespace SweptRing {

// The ring size for a requested capacity: the capacity itself when it is a
// power of two of at least 2, else the next power of two above it (2 below
// 2); at most kMaxRingSize.
inline constexpr int32_t kMaxRingSize = 1 << 20;
int32_t RingSizeFor(int32_t capacity);

// The unmasked index i (low < i < current) of the live point at or before the
// moment T = t + time of the newest point, with t < 0; low (one before the
// oldest live point) when T lies before the oldest point. times has
// mask + 1 entries.
int32_t FindPoint(const double* times, int32_t mask, int32_t current, int32_t pointsCount, double pointsPerSecond,
                  double t);

// True when the saved ring state addresses only its own entries: a ring of a
// power-of-two size of at least 2, the newest index inside it (or -1 with no
// points) and no more points than entries.
bool IsValidRing(int32_t entries, int32_t mask, int32_t currentIndex, int32_t pointsCount);

} // namespace SweptRing
} // namespace Korva::Math
