/*
 * Configures the shared dynamics design as a ducker, which differs from the compressor in its
 * parameter table and in how the ratio value becomes a gain exponent; detection and gain stay in
 * the base class.
 */
#include "Korva/Audio/DSP/Filters/Dynamics/CSimpleDucker.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Filters/Dynamics/DynamicsParamInfos.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"

namespace Korva::Audio::DSP::Filters {

namespace {

const CBaseCoreDSPFilter::CParamInfos& GetDuckerParamInfos()
{
  static const CBaseCoreDSPFilter::CParamInfos infos = [] {
    using namespace DataModel::Objects;
    CBaseCoreDSPFilter::CParamInfos table;
    table.SetSize(4);
    table.GetItem(0) = MakeDynamicsThresholdInfo(-60.0, -60.0);
    // The default of 0 % gives exponent 0, so the signal keeps its level even above the low
    // default threshold.
    table.GetItem(1) = CParamInfo(kReal, "Ratio", "%", "", new CParamValueToText("%.0f", false, "{value}"), 0.0,
                                  200.0, 0.0);
    table.GetItem(2) = MakeDynamicsTimeInfo("Attack", 10.0);
    table.GetItem(3) = MakeDynamicsTimeInfo("Release", 400.0);
    return table;
  }();
  return infos;
}

} // namespace

// The ratio slot is 1 - 0.01 * value, which makes the exponent -0.01 * value. At 200 % a level
// twice the threshold gets a gain of 2^-2 = 0.25 and leaves at half the threshold.
CSimpleDucker::CSimpleDucker(const DynamicsConfig& config)
    : CSimpleDynamicsFilter(config, EActingSide::kAboveThreshold, 1.0, -0.01)
{
  SetInputParamsInfo(GetDuckerParamInfos());
}

const IConstFilterProductInfo& CSimpleDucker::GetProductInfo() const
{
  static const CFilterProductInfo info("Vantrel Audio", "Ducker", "1.0", "(c) Vantrel Audio", "", 13, nullptr);
  return info;
}

} // namespace Korva::Audio::DSP::Filters
