/*
 * Defines the equaliser filters by their parameter tables, product records and coefficient
 * formulas on top of CBiquadFilter. Each Design reads its values in the order of the matching
 * table, turns the frequency into an angle per sample, and hands that with a width or gain term to
 * a function in BiquadDesigns. It fills the coefficients and returns an output gain, which is 1
 * except in the multi-mode filter, where it depends on mode and resonance. Reordering a table
 * therefore means changing the indices in the Design that reads it.
 */
#include "Korva/Audio/DSP/Filters/EQ/BiquadFilterEffects.h"

#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <numbers>

namespace Korva::Audio::DSP::Filters {

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CLogPositionMapper;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::kInteger;
using DataModel::Objects::kReal;
using Math::FunctionsLibrary::FromdB;

namespace BiquadDesigns {

// Here s is the fourth root of the shelf's linear gain and a its square root, so the gain at zero
// frequency is a^2. For +12 dB s is about 1.413, a about 2.0 and the shelf gain about 3.98. The
// last two arguments are the feedback terms with their signs already flipped. With s = 1 numerator
// and denominator match and the signal passes unchanged.
void LowShelf(double w0, double s, CBiquadFilter::Coefficients& c)
{
  const double a = s * s;
  const double k = std::cos(w0);
  const double beta = std::numbers::sqrt2 * std::sin(w0) * s;
  Normalise((a + 1) + (a - 1) * k + beta, a * ((a + 1) - (a - 1) * k + beta), 2 * a * ((a - 1) - (a + 1) * k),
            a * ((a + 1) - (a - 1) * k - beta), 2 * ((a - 1) + (a + 1) * k), beta - (a + 1) - (a - 1) * k, c);
}

// The low shelf mirrored in frequency: the terms with the cosine change sign, so the gain a^2 is
// reached at the top of the band and low frequencies keep their level.
void HighShelf(double w0, double s, CBiquadFilter::Coefficients& c)
{
  const double a = s * s;
  const double k = std::cos(w0);
  const double beta = std::numbers::sqrt2 * std::sin(w0) * s;
  Normalise((a + 1) - (a - 1) * k + beta, a * ((a + 1) + (a - 1) * k + beta), -2 * a * ((a - 1) + (a + 1) * k),
            a * ((a + 1) + (a - 1) * k - beta), -2 * ((a - 1) - (a + 1) * k), beta - (a + 1) + (a - 1) * k, c);
}

ResonantShape ResonantShapeOf(int mode, double resonance)
{
  const double r = resonance;
  // Over resonance 0 to 1 the shape falls from 2 to 0.04 while the output gain rises from 1 to
  // about 3.16. The max keeps a negative resonance out of the square root.
  if (mode == 2)
    return {2.0 - 1.96 * std::sqrt(std::max(r, 0.0)), std::pow(10.0, r / 2.0)};
  // Same curve at twice the size, from 4 down to 0.08, with no level correction.
  if (mode >= 3)
    return {4.0 - 3.92 * std::sqrt(std::max(r, 0.0)), 1.0};
  // For modes 0 and 1 the value grows exponentially from about 0.71 at no resonance to 10 at full.
  // The gain falls from about 1 to 0.27 at the same time, offsetting part of the louder peak.
  const double q = std::pow(10.0, 1.15 * r - 0.15);
  return {q, 1.0 / std::sqrt(std::numbers::sqrt2 * q)};
}

} // namespace BiquadDesigns

namespace {

CParamInfo* Frequency(const char* name, const char* description, double min, double defaultValue)
{
  // The logarithmic mapper needs a minimum above zero.
  return new CParamInfo(kReal, name, "Hz", description, NewFrequencyDisplay(), min, 22000.0, defaultValue,
                        new CLogPositionMapper(kReal, min, 22000.0));
}

CParamInfo* Bandwidth()
{
  // On the logarithmic scale the middle position is the geometric mean of the ends, about 0.22
  // octaves.
  return new CParamInfo(kReal, "Bandwidth", "Oct", "", NewFrequencyDisplay(), 0.01, 5.0, 1.0,
                        new CLogPositionMapper(kReal, 0.01, 5.0));
}

CParamInfo* Gain()
{
  return new CParamInfo(kReal, "Gain", "dB", "", NewDisplay("%+.1f"), -40.0, 40.0, 0.0);
}

CParamInfo* ResoBoost()
{
  return new CParamInfo(kReal, "Reso Boost", "dB", "Gain at Cutoff Frequency", NewDisplay("%+.1f"), -3.0, 20.0, -3.0);
}

const CBaseCoreDSPFilter::CParamInfos& PeakParams()
{
  // The table is built on the first call and shared by every instance; nothing here deletes it, so
  // it outlives the filters that refer to it.
  static const auto* const table = NewParamTable({Frequency("Frequency", "", 20.0, 650.0), Bandwidth(), Gain()});
  return *table;
}

const CBaseCoreDSPFilter::CParamInfos& BandParams()
{
  static const auto* const table = NewParamTable({Frequency("Frequency", "", 20.0, 650.0), Bandwidth()});
  return *table;
}

const CBaseCoreDSPFilter::CParamInfos& ResonantParams(double defaultFrequency)
{
  static const auto* const lowPass =
      NewParamTable({Frequency("Frequency", "Cutoff Frequency", 20.0, 2000.0), ResoBoost()});
  static const auto* const highPass =
      NewParamTable({Frequency("Frequency", "Cutoff Frequency", 20.0, 500.0), ResoBoost()});
  // The argument works as a selector: exactly 2000 picks the low-pass table and any other value
  // the high-pass one. The defaults themselves are written in the tables above, so a change there
  // does not touch this test.
  return defaultFrequency == 2000.0 ? *lowPass : *highPass;
}

const CBaseCoreDSPFilter::CParamInfos& ShelfParams()
{
  static const auto* const table = NewParamTable({Frequency("Frequency", "", 10.0, 500.0), Gain()});
  return *table;
}

const CBaseCoreDSPFilter::CParamInfos& MultiModeParams()
{
  // The order of the names sets the mode numbers: ResonantShapeOf treats 2 as the band-pass and 3
  // as the notch.
  static const auto* const table =
      NewParamTable({new CParamInfo(kInteger, "Type", "", "", new CEnumToText("LP;HP;BP;Notch", 0, false), 0.0, 3.0, 0.0),
                     Frequency("Freq", "", 20.0, 1000.0),
                     new CParamInfo(kReal, "Resonance", "%", "", NewDisplay("%.0f"), 0.0, 100.0, 50.0)});
  return *table;
}

const CFilterProductInfo& Product(const char* name)
{
  // One record per name, built on first use.
  static const CFilterProductInfo peak(kMaker, "Peak Filter", "1.0", kCopyright, nullptr, 13);
  static const CFilterProductInfo band(kMaker, "BP Filter", "1.0", kCopyright, nullptr, 13);
  static const CFilterProductInfo lowPass(kMaker, "LP Filter", "1.0", kCopyright, nullptr, 13);
  static const CFilterProductInfo highPass(kMaker, "HP Filter", "1.0", kCopyright, nullptr, 13);
  static const CFilterProductInfo lowShelf(kMaker, "Low Shelf Filter", "1.0", kCopyright, nullptr, 13);
  static const CFilterProductInfo highShelf(kMaker, "High Shelf Filter", "1.0", kCopyright, nullptr, 13);
  static const CFilterProductInfo multiMode(kMaker, "Filter", "1.0", kCopyright, nullptr, 13);
  // The multi-mode record is not in the list because it is the fallback. A name that matches
  // nothing, such as a misspelt one, also gets that record, so the strings must equal those above
  // exactly.
  for (const CFilterProductInfo* info : {&peak, &band, &lowPass, &highPass, &lowShelf, &highShelf})
    if (std::string_view(info->GetName()) == name)
      return *info;
  return multiMode;
}

} // namespace

CPeakFilter::CPeakFilter(const Create& create) : CBiquadFilter(create)
{
  SetInputParamsInfo(PeakParams());
}

const IConstFilterProductInfo& CPeakFilter::GetProductInfo() const
{
  return Product("Peak Filter");
}

double CPeakFilter::Design(const double* values, Coefficients& c) const
{
  const double w0 = AngularFrequency(values[0], GetSamplePeriod());
  // The bandwidth serves as 1/Q in sin(w0) / (2Q), so 0.5 octaves acts as Q = 2. Halving the dB
  // value passes the square root of the gain: +12 dB goes in as about 2.0, not 4.0.
  BiquadDesigns::Peaking(w0, std::sin(w0) * values[1] * 0.5, FromdB(values[2] * 0.5), c);
  return 1.0;
}

CBandFilter::CBandFilter(const Create& create) : CBiquadFilter(create)
{
  SetInputParamsInfo(BandParams());
}

const IConstFilterProductInfo& CBandFilter::GetProductInfo() const
{
  return Product("BP Filter");
}

double CBandFilter::Design(const double* values, Coefficients& c) const
{
  const double w0 = AngularFrequency(values[0], GetSamplePeriod());
  BiquadDesigns::BandPass(w0, std::sin(w0) * values[1] * 0.5, c);
  return 1.0;
}

CResonantLowPassFilter::CResonantLowPassFilter(const Create& create) : CBiquadFilter(create)
{
  SetInputParamsInfo(ResonantParams(2000.0));
}

const IConstFilterProductInfo& CResonantLowPassFilter::GetProductInfo() const
{
  return Product("LP Filter");
}

double CResonantLowPassFilter::Design(const double* values, Coefficients& c) const
{
  const double w0 = AngularFrequency(values[0], GetSamplePeriod());
  // The boost in dB is converted to Q. The default of -3 dB gives about 0.708, a response with
  // practically no peak, and +20 dB gives 10.
  BiquadDesigns::LowPass(w0, std::sin(w0) / (2.0 * FromdB(values[1])), c);
  return 1.0;
}

CResonantHighPassFilter::CResonantHighPassFilter(const Create& create) : CBiquadFilter(create)
{
  SetInputParamsInfo(ResonantParams(500.0));
}

const IConstFilterProductInfo& CResonantHighPassFilter::GetProductInfo() const
{
  return Product("HP Filter");
}

double CResonantHighPassFilter::Design(const double* values, Coefficients& c) const
{
  const double w0 = AngularFrequency(values[0], GetSamplePeriod());
  BiquadDesigns::HighPass(w0, std::sin(w0) / (2.0 * FromdB(values[1])), c);
  return 1.0;
}

CLowShelfFilter::CLowShelfFilter(const Create& create) : CBiquadFilter(create)
{
  SetInputParamsInfo(ShelfParams());
}

const IConstFilterProductInfo& CLowShelfFilter::GetProductInfo() const
{
  return Product("Low Shelf Filter");
}

double CLowShelfFilter::Design(const double* values, Coefficients& c) const
{
  // A quarter of the dB value yields the fourth root of the linear gain, which is the form
  // LowShelf expects.
  BiquadDesigns::LowShelf(AngularFrequency(values[0], GetSamplePeriod()), FromdB(values[1] * 0.25), c);
  return 1.0;
}

CHighShelfFilter::CHighShelfFilter(const Create& create) : CBiquadFilter(create)
{
  SetInputParamsInfo(ShelfParams());
}

const IConstFilterProductInfo& CHighShelfFilter::GetProductInfo() const
{
  return Product("High Shelf Filter");
}

double CHighShelfFilter::Design(const double* values, Coefficients& c) const
{
  BiquadDesigns::HighShelf(AngularFrequency(values[0], GetSamplePeriod()), FromdB(values[1] * 0.25), c);
  return 1.0;
}

CSimpleMultiModeFilter::CSimpleMultiModeFilter(const Create& create) : CBiquadFilter(create)
{
  SetInputParamsInfo(MultiModeParams());
}

const IConstFilterProductInfo& CSimpleMultiModeFilter::GetProductInfo() const
{
  return Product("Filter");
}

int CSimpleMultiModeFilter::ModeOf(double type)
{
  // Adding 0.5 before the cast rounds to the nearest mode for the non-negative values of the
  // table's range: 1.4 gives 1 and 1.5 gives 2.
  return static_cast<int>(type + 0.5);
}

double CSimpleMultiModeFilter::Design(const double* values, Coefficients& c) const
{
  const int mode = ModeOf(values[0]);
  // Resonance comes in percent and is used as a fraction. At 50 % a low-pass gets a shape of about
  // 2.66 and an output gain of about 0.52.
  const BiquadDesigns::ResonantShape shape = BiquadDesigns::ResonantShapeOf(mode, values[2] * 0.01);
  BiquadDesigns::Resonant(mode, AngularFrequency(values[1], GetSamplePeriod()), shape.shape, c);
  return shape.outputGain;
}

} // namespace Korva::Audio::DSP::Filters
