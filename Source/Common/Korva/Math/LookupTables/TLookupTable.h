#pragma once

#include "Korva/Containers/ICount.h"
#include "Korva/Core/Buffers/Copier.h"
#include "Korva/Core/Buffers/GrowthStrategy.h"
#include "Korva/Core/Buffers/TDynamicVector.h"
#include "Korva/Math/LookupTables/LookupTableInterpolators.h"

namespace Korva::Core {

// Equally spaced samples of a curve over [min, max], read back at any x by the
// interpolator. Value k is the sample at min + k * (max - min) / (count - 1).
// The storage holds the values between the interpolator's guard entries, which
// repeat the nearest end value so that reading needs no index test.
//
// Reading is safe for every state a table can be given, saved data included:
// the position is kept within the values (a NaN or infinite position from
// hostile ends reads value 0), and an empty table keeps zero-filled storage
// for one value and reads 0.
//
// No lock: reads may run on several threads while nothing changes the table.
template <class T, class Interpolator>
class TLookupTable : public virtual Containers::ICount
{
public:
  using ValueType = T;
  using InterpolatorType = Interpolator;
  static constexpr int kGuards = Interpolator::kLeadingGuards + Interpolator::kTrailingGuards;

  TLookupTable() { SetCount(0); }

  TLookupTable(const TLookupTable& source)
      : m_count(source.m_count), m_storage(source.m_storage), m_min(source.m_min), m_max(source.m_max),
        m_scale(source.m_scale), m_lastPosition(source.m_lastPosition)
  {
    RefreshValues();
  }

  TLookupTable& operator=(const TLookupTable& source)
  {
    if (this != &source)
    {
      m_count = source.m_count;
      m_storage = source.m_storage;
      m_min = source.m_min;
      m_max = source.m_max;
      m_scale = source.m_scale;
      m_lastPosition = source.m_lastPosition;
      RefreshValues();
    }
    return *this;
  }

  ~TLookupTable() override = default;

  int GetCount() const override { return m_count; }

  // Resizes to count values (negative counts as 0) plus the guards, keeping
  // the leading entries; added entries are 0 until written, and an empty
  // table's storage is all 0.
  void SetCount(int count) override
  {
    m_count = count < 0 ? 0 : count;
    const int storageCount = (m_count > 0 ? m_count : 1) + kGuards;
    m_storage.SetSizeAndFill(storageCount, T(0));
    if (m_count == 0)
      for (T& entry : m_storage)
        entry = T(0);
    RefreshValues();
    m_lastPosition = m_count > 1 ? T(m_count - 1) : T(0);
    RecomputeScale();
  }

  void SetRange(T min, T max)
  {
    m_min = min;
    m_max = max;
    RecomputeScale();
  }

  T GetMin() const { return m_min; }
  T GetMax() const { return m_max; }
  T GetScale() const { return m_scale; }

  // Value k at index k. Whoever writes values calls SetGuards afterwards.
  T* GetValues() { return m_values; }
  const T* GetValues() const { return m_values; }

  // Copies the end values into the guard entries.
  void SetGuards()
  {
    if (m_count > 0)
      Interpolator::SetGuards(m_storage.GetBuffer(), m_count);
  }

  // The storage, guards included (for tests and copies).
  const T* GetStorage() const { return m_storage.GetBuffer(); }
  int GetStorageCount() const { return m_storage.GetCount(); }

  // The interpolated value at x, computed in T.
  double Read(double x) const { return static_cast<double>(Interpolator::Read(m_values, GetPosition(x))); }

  // The position of x in value steps, 0 ... count - 1: x clamped to [min, max]
  // (NaN reads min), then scaled.
  T GetPosition(double x) const
  {
    T c = static_cast<T>(x);
    if (c != c)
      c = m_min;
    if (c > m_max)
      c = m_max;
    else if (c < m_min)
      c = m_min;
    return ClampPosition((c - m_min) * m_scale);
  }

  // Keeps a position within the values; NaN becomes 0.
  T ClampPosition(T position) const
  {
    if (!(position >= T(0)))
      return T(0);
    return position > m_lastPosition ? m_lastPosition : position;
  }

private:
  void RefreshValues() { m_values = m_storage.GetBuffer() + Interpolator::kLeadingGuards; }

  // While min equals max the scale keeps its value: every x reads value 0.
  void RecomputeScale()
  {
    if (m_min != m_max)
      m_scale = T(m_count - 1) / (m_max - m_min);
  }

  int m_count = 0;
  TDynamicVector<T, CStepGrowthStrategy, TMemoryCopier> m_storage;
  T* m_values = nullptr;
  T m_min = T(0);
  T m_max = T(0);
  T m_scale = T(0);
  T m_lastPosition = T(0);
};

} // namespace Korva::Core
