/*
 * Describes a whole filter cascade as one gain curve: a list of biquad sections and an optional
 * first-order stage whose magnitudes are multiplied. Assign copies the coefficients from a
 * processor and reports whether the curve differs from before. The sample rate is kept in the odd
 * filter, even while that stage is off, and is copied from there into the sections. Saved data
 * holds the sections in a nested level with its own writer and reader.
 */
#include "Korva/Audio/DSP/Functions/CFilterCascadeGainResponse.h"

#include <algorithm>

#include "Korva/Runtime/TObjectFactory.h"
#include "Korva/Serialization/Serializers/IDeSerialize.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Serializers/ISerialize.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

#include <string>

namespace Korva::Audio::DSP::Functions {

namespace {

std::string FilterKey(int index)
{
  return "filter" + std::to_string(index);
}

// The "biquads" level: "filterCount", then "filter0", "filter1", ...
class CBiquadsWriter : public virtual Serialization::ISerialize
{
public:
  explicit CBiquadsWriter(const CFilterCascadeGainResponse& response) : m_response(response) {}

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override
  {
    const int count = m_response.GetBiquadsCount();
    bool all = stream.WriteInt("filterCount", count);
    // The write stands before "&& all" so that a failed section does not stop the later ones from
    // being written. The reads below follow the same pattern.
    for (int i = 0; i < count; ++i)
      all = stream.WriteObject(FilterKey(i).c_str(), m_response.GetBiquad(i)) && all;
    return all;
  }

private:
  const CFilterCascadeGainResponse& m_response;
};

} // namespace

// Reads the "biquads" level into the response's sections.
class CFilterCascadeGainResponse::CBiquadsReader : public virtual Serialization::IDeSerialize
{
public:
  explicit CBiquadsReader(CFilterCascadeGainResponse& response) : m_response(response) {}

  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
  {
    // Starting from the current count lets an incremental stream without "filterCount" update
    // sections in place: with three sections held, "filter0" to "filter2" are still read.
    int count = m_response.m_biquads.GetCount();
    bool all = true;
    if (stream.ReadInt("filterCount", count))
    {
      // Checked before anything is resized, so a refused count leaves the sections as they were.
      if (count < 0 || count > kMaxBiquads)
        return false;
      m_response.SetBiquadsCount(count);
    }
    else
    {
      all = false;
      if (!stream.IsIncremental())
      {
        // A full read without a count means no sections; clearing count as well keeps the loop
        // below from indexing the emptied list.
        count = 0;
        m_response.SetBiquadsCount(0);
      }
    }
    for (int i = 0; i < count; ++i)
      all = stream.ReadObject(FilterKey(i).c_str(), m_response.m_biquads[i]) && all;
    return all;
  }

private:
  CFilterCascadeGainResponse& m_response;
};

bool CFilterCascadeGainResponse::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  bool all = stream.WriteObject("biquads", CBiquadsWriter(*this));
  all = stream.WriteBool("useOddStage", m_useOddStage) && all;
  all = stream.WriteObject("oddFilter", m_oddFilter) && all;
  return all;
}

bool CFilterCascadeGainResponse::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  CBiquadsReader reader(*this);
  bool all = stream.ReadObject("biquads", reader);
  if (!stream.ReadBool("useOddStage", m_useOddStage))
  {
    all = false;
    if (!stream.IsIncremental())
      m_useOddStage = false;
  }
  all = stream.ReadObject("oddFilter", m_oddFilter) && all;
  return all || stream.IsIncremental();
}

double CFilterCascadeGainResponse::Evaluate(double frequency) const
{
  // Without the odd stage the product starts at the neutral 1, so an empty cascade has gain 1.
  // Sections of 0.5 and 0.8 behind an odd stage of 0.5 give 0.2.
  double gain = m_useOddStage ? m_oddFilter.Evaluate(frequency) : 1.0;
  for (const CBiquadGain& biquad : m_biquads)
    gain *= biquad.Evaluate(frequency);
  return gain;
}

void CFilterCascadeGainResponse::SetSampleRate(double sampleRate)
{
  m_oddFilter.SetSampleRate(sampleRate);
  // Copying the inverse, rather than dividing again, gives each section the identical value, which
  // the exact comparisons need.
  for (CBiquadGain& biquad : m_biquads)
    biquad.SetInvSampleRate(m_oddFilter.GetInvSampleRate());
}

// Keeps the sections below both the old and the new count and makes added ones unity sections.
// Going from 4 to 2 and then to 3 resets the third. Added sections have an inverse rate of 0 until
// Assign, SetSampleRate or a read supplies one.
void CFilterCascadeGainResponse::SetBiquadsCount(int count)
{
  const int oldCount = m_biquads.GetCount();
  m_biquads.SetSize(count, false);
  // Slots inside the capacity may hold old sections.
  for (int i = oldCount; i < count; ++i)
    m_biquads[i] = CBiquadGain();
}

void CFilterCascadeGainResponse::ReserveBiquads(int count)
{
  // The maximum keeps the capacity from falling below the sections held: asking for 2 while
  // holding 5 requests 5.
  m_biquads.SetCapacity(m_biquads.GetCount(), std::max(count, m_biquads.GetCount()), false);
}

bool CFilterCascadeGainResponse::Assign(const Algorithm::BiquadFiltersCascadeProc<double>& processor)
{
  bool changed = false;
  const auto& sections = processor.GetSections();
  if (m_biquads.GetCount() != sections.GetSize())
  {
    // The list must have its new size before the loop compares against m_biquads[i].
    SetBiquadsCount(sections.GetSize());
    changed = true;
  }
  for (int i = 0; i < sections.GetSize(); ++i)
  {
    const auto& c = sections[i];
    // Built complete with the current rate and then compared, so a section left with another rate
    // also counts as changed.
    CBiquadGain section;
    section.SetCoefficients(c.b0, c.b1, c.b2, c.a1, c.a2);
    section.SetInvSampleRate(m_oddFilter.GetInvSampleRate());
    if (!(section == m_biquads[i]))
    {
      m_biquads[i] = section;
      changed = true;
    }
  }
  if (m_useOddStage != processor.IsOddOrder())
  {
    m_useOddStage = processor.IsOddOrder();
    changed = true;
  }
  if (m_useOddStage)
  {
    // Starting from a copy keeps the stored sample rate; only the coefficients are replaced.
    CMonoQuadGain odd = m_oddFilter;
    odd.SetCoefficients(processor.GetOddB0(), processor.GetOddB1(), processor.GetOddA1());
    if (!(odd == m_oddFilter))
    {
      m_oddFilter = odd;
      changed = true;
    }
  }
  return changed;
}

bool CFilterCascadeGainResponse::operator==(const CFilterCascadeGainResponse& other) const
{
  // The odd filter is compared even when the stage is off, so its leftover coefficients and the
  // rate it holds count too.
  if (m_biquads.GetCount() != other.m_biquads.GetCount() || m_useOddStage != other.m_useOddStage ||
      !(m_oddFilter == other.m_oddFilter))
    return false;
  for (int i = 0; i < m_biquads.GetCount(); ++i)
    if (!(m_biquads[i] == other.m_biquads[i]))
      return false;
  return true;
}

namespace {
[[maybe_unused]] const bool s_registered =
    Runtime::RegisterStaticObjectFactory<CFilterCascadeGainResponse, Math::IFunction>();
} // namespace

} // namespace Korva::Audio::DSP::Functions
