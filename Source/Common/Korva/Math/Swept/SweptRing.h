#pragma once

#include "Korva/Core/Buffers/Copier.h"
#include "Korva/Core/Buffers/GrowthStrategy.h"
#include "Korva/Core/Buffers/TDynamicVector.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

#include <cstdint>

namespace Korva::Math {

// The ring of time stamps the swept functions share, and its bookkeeping.
// Entries are addressed by unmasked indices (entry k lives at k & mask); the
// live points are the entries current - pointsCount + 1 ... current with
// strictly increasing times, at most the capacity asked for although the
// ring is a power of two; a past moment is found from the index the recording
// rate predicts. The owners keep one value per entry beside it.
class CSweptRing
{
public:
  static constexpr int32_t kMaxRingSize = 1 << 20;

  // Where a moment t seconds before the newest point lies.
  enum class EPlace
  {
    kDefault, // no points, one point and t < 0, or before the oldest point
    kNewest,  // t >= 0
    kBetween, // between entries a and b
  };
  struct CLocation
  {
    EPlace place = EPlace::kDefault;
    int32_t a = 0;
    int32_t b = 0;
    double moment = 0.0;
  };

  // The ring size for a capacity: the capacity itself when it is a power of
  // two of at least 2, else the next power of two above it (2 below 2), at
  // most kMaxRingSize.
  static int32_t RingSizeFor(int32_t capacity);

  // Sizes the ring for capacity points, all times 0, no point.
  void Resize(int capacity);
  // Empties the times (size 0); the indices are kept.
  void Clear() { m_times.SetSize(0); }
  int32_t GetSize() const { return m_times.GetCount(); }
  int32_t GetCapacity() const { return m_capacity; }
  int32_t GetPointsCount() const { return m_pointsCount; }
  double GetPointsPerSecond() const { return m_pointsPerSecond; }
  double GetDuration() const { return m_duration; }
  void SetDuration(double seconds) { m_duration = seconds; }

  // The entry a point at time goes to, or -1 (nothing changed) before the
  // ring has a size or when time is not after the newest point.
  int32_t Advance(double time);
  CLocation Locate(double t) const;
  // The value at a kBetween location from the values of its two entries.
  double Interpolate(const CLocation& location, double valueA, double valueB) const
  {
    const double timeA = m_times[location.a];
    return ((valueB - valueA) * (location.moment - timeA)) / (m_times[location.b] - timeA) + valueA;
  }
  int32_t GetNewest() const { return m_currentIndex & m_mask; }
  // The entry of the k-th newest live point (k = 0 the newest).
  int32_t GetLiveEntry(int32_t k) const { return (m_currentIndex - k) & m_mask; }

  // "times", "currentIndex", "mask", "pointsCount", "duration",
  // "pointsPerSecond", in this order.
  bool Write(Serialization::IWriteDataStream& stream) const;
  // Reads what Write wrote; a missing value is reset in a full load and kept
  // in an incremental one. timesRead tells whether "times" was there.
  bool Read(const Serialization::IReadDataStream& stream, bool& timesRead);
  // True when the ring addresses only its own entries and entries values
  // sit beside them: a power-of-two size of at least 2, the newest index
  // inside it (-1 only without points), no more points than entries.
  bool IsValid(int32_t entries) const;
  // The state of an emptied function: no entries, indices 0.
  void Reset();

private:
  using CDoubles = Core::TDynamicVector<double, Core::CStepGrowthStrategy, Core::TMemoryCopier>;

  CDoubles m_times;
  int32_t m_currentIndex = -1;
  int32_t m_mask = 0;
  int32_t m_pointsCount = 0;
  int32_t m_capacity = 0;
  double m_duration = 0.0;
  double m_pointsPerSecond = 0.0;
};

} // namespace Korva::Math
