/*
 * Keeps a circular buffer of rising time stamps and finds which two of them enclose a past moment;
 * the matching values live with the caller under the same entry numbers. Resize comes first, as
 * Advance refuses points while the buffer is empty. Advance stores a time and updates the
 * recording rate, from which Locate guesses a start index before stepping to the right pair. Read
 * takes over whatever the stream holds, so the caller has to ask IsValid before using the ring and
 * call Reset if it fails.
 */
#include "Korva/Math/Swept/SweptRing.h"

#include "Korva/Math/Functions/FunctionObjectFields.h"
#include "Korva/Math/Proxies/NestedObjectAdapters.h"
#include "Korva/Serialization/Streams/StreamElementAccess.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Korva::Math {

namespace {

using Serialization::StreamElementAccess::MakeKey;

// A missing value is an error only in a full load, which also zeroes it so that nothing from
// before the load survives.
bool ReadInt(const Serialization::IReadDataStream& stream, const char* name, int32_t& value)
{
  if (stream.ReadInt(name, value))
    return true;
  if (!stream.IsIncremental())
    value = 0;
  return stream.IsIncremental();
}

} // namespace

int32_t CSweptRing::RingSizeFor(int32_t capacity)
{
  int32_t size = 2;
  while (size < capacity && size < kMaxRingSize)
    size *= 2;
  return size;
}

void CSweptRing::Resize(int capacity)
{
  const int32_t size = RingSizeFor(capacity);
  m_times.SetSize(0);
  m_times.SetSizeAndFill(size, 0.0);
  m_mask = size - 1;
  m_capacity = std::clamp(capacity, 2, size);
  // -1 lets the first Advance skip the comparison with a previous time and land on entry 0.
  m_currentIndex = -1;
  m_pointsCount = 0;
}

int32_t CSweptRing::Advance(double time)
{
  if (m_times.GetCount() == 0)
    return -1;
  // The negated less-than also refuses a NaN time once there is a newest point.
  if (m_currentIndex != -1 && !(m_times[m_currentIndex & m_mask] < time))
    return -1;
  m_currentIndex = (m_currentIndex + 1) & m_mask;
  m_pointsCount = std::min(m_capacity, m_pointsCount + 1);
  m_times[m_currentIndex] = time;
  // One point spans no time, so the rate needs two; rising times keep the divisor above zero.
  if (m_pointsCount >= 2)
    m_pointsPerSecond = (m_pointsCount - 1) / (time - m_times[(m_currentIndex - m_pointsCount + 1) & m_mask]);
  return m_currentIndex;
}

CSweptRing::CLocation CSweptRing::Locate(double t) const
{
  CLocation location;
  if (m_pointsCount == 0)
    return location;
  if (t >= 0.0)
  {
    location.place = EPlace::kNewest;
    return location;
  }
  if (m_pointsCount == 1)
    return location;
  const int32_t current = m_currentIndex;
  // One below the oldest live index, so reaching it means the moment precedes every point. It may
  // be negative: masking maps -1 to entry 7 in a ring of 8.
  const int32_t low = current - m_pointsCount;
  location.moment = t + m_times[current & m_mask];
  // The predicted index, kept within the live points before the conversion
  // (a NaN or huge rate from saved data must not overflow it). The result
  // does not depend on the prediction, only the number of steps does.
  const double predicted = std::trunc(m_pointsPerSecond * t + 0.5) + static_cast<double>(current);
  int32_t i = low + 1;
  if (predicted >= static_cast<double>(low + 1))
    i = predicted > static_cast<double>(current) ? current : static_cast<int32_t>(predicted);
  // With times 0, 1, 2 at indices 0 to 2, a rate of 1 and t = -0.5, the moment is 1.5 and the
  // guess 2; the second loop steps back to 1, so a is 1 and b is 2. The first loop stops at
  // current - 1 because the newest point has no later neighbour to serve as b.
  while (i < current - 1 && location.moment > m_times[i & m_mask])
    ++i;
  while (i > low && m_times[i & m_mask] > location.moment)
    --i;
  if (i <= low)
    return location;
  location.place = EPlace::kBetween;
  location.a = i & m_mask;
  location.b = (i + 1) & m_mask;
  return location;
}

bool CSweptRing::Write(Serialization::IWriteDataStream& stream) const
{
  bool written = WriteNested(stream, "times", [this](Serialization::IWriteDataStream& level) {
    const std::string prefix("time");
    bool ok = level.WriteInt(MakeKey(prefix, -1).c_str(), m_times.GetCount());
    for (int i = 0; i < m_times.GetCount(); ++i)
      ok = level.WriteDouble(MakeKey(prefix, i).c_str(), m_times[i]) && ok;
    return ok;
  });
  written = stream.WriteInt("currentIndex", m_currentIndex) && written;
  written = stream.WriteInt("mask", m_mask) && written;
  written = stream.WriteInt("pointsCount", m_pointsCount) && written;
  written = stream.WriteDouble("duration", m_duration) && written;
  written = stream.WriteDouble("pointsPerSecond", m_pointsPerSecond) && written;
  return written;
}

bool CSweptRing::Read(const Serialization::IReadDataStream& stream, bool& timesRead)
{
  // Item by item: a saved count never sizes anything by itself.
  std::vector<double> times;
  timesRead = ReadNested(stream, "times", [&](const Serialization::IReadDataStream& level) {
    const std::string prefix("time");
    int count = 0;
    if (!level.ReadInt(MakeKey(prefix, -1).c_str(), count) || count < 0)
      return false;
    for (int i = 0; i < count; ++i)
    {
      double value = 0.0;
      if (!level.ReadDouble(MakeKey(prefix, i).c_str(), value))
        return false;
      times.push_back(value);
    }
    return true;
  });
  if (timesRead)
  {
    m_times.SetSize(static_cast<int>(times.size()));
    std::copy(times.begin(), times.end(), m_times.begin());
  }
  else if (!stream.IsIncremental())
  {
    m_times.SetSize(0);
  }
  bool read = timesRead;
  read = ReadInt(stream, "currentIndex", m_currentIndex) && read;
  read = ReadInt(stream, "mask", m_mask) && read;
  read = ReadInt(stream, "pointsCount", m_pointsCount) && read;
  read = FunctionObjectFields::ReadValue(stream, "duration", m_duration) && read;
  read = FunctionObjectFields::ReadValue(stream, "pointsPerSecond", m_pointsPerSecond) && read;
  // The range first: a saved mask may be any int, and adding one to the
  // largest overflows.
  m_capacity = m_mask >= 0 && m_mask < kMaxRingSize ? m_mask + 1 : 0;
  return read;
}

bool CSweptRing::IsValid(int32_t entries) const
{
  // The order of the tests matters: the range of m_mask is settled before 1 is added to it. The
  // last test admits powers of two only: 8 & 7 is 0, but 6 & 5 is 4.
  if (m_mask < 1 || m_mask >= kMaxRingSize || entries != m_mask + 1 || m_times.GetCount() != entries ||
      ((m_mask + 1) & m_mask) != 0)
    return false;
  if (m_pointsCount < 0 || m_pointsCount > entries)
    return false;
  if (m_pointsCount == 0)
    return m_currentIndex >= -1 && m_currentIndex <= m_mask;
  return m_currentIndex >= 0 && m_currentIndex <= m_mask;
}

void CSweptRing::Reset()
{
  m_times.SetSize(0);
  m_currentIndex = 0;
  m_mask = 0;
  m_pointsCount = 0;
  m_capacity = 0;
}

} // namespace Korva::Math
