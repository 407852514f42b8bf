/*
 * Configures the shared dynamics design as a downward expander: it acts below the threshold and
 * passes the expansion ratio through unchanged, leaving detection and gain to the base class.
 */
#include "Korva/Audio/DSP/Filters/Dynamics/CSimpleGate.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Filters/Dynamics/DynamicsParamInfos.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"

namespace Korva::Audio::DSP::Filters {

namespace {

const CBaseCoreDSPFilter::CParamInfos& GetGateParamInfos()
{
  static const CBaseCoreDSPFilter::CParamInfos infos = [] {
    using namespace DataModel::Objects;
    CBaseCoreDSPFilter::CParamInfos table;
    table.SetSize(4);
    table.GetItem(0) = MakeDynamicsThresholdInfo(-80.0, -60.0);
    // The expansion ratio R, shown as 1:R.
    table.GetItem(1) = CParamInfo(kReal, "Ratio", "", "", new CRatioToText("%.1f", false), 1.0, 30.0, 1.0);
    table.GetItem(2) = MakeDynamicsTimeInfo("Attack", 10.0);
    table.GetItem(3) = MakeDynamicsTimeInfo("Release", 400.0);
    return table;
  }();
  return infos;
}

} // namespace

// The exponent is R - 1, positive for R above 1, so levels under the threshold are turned down. At
// R = 3 a level of half the threshold gets a gain of 0.5^2 = 0.25 and leaves at an eighth of the
// threshold.
CSimpleGate::CSimpleGate(const DynamicsConfig& config)
    : CSimpleDynamicsFilter(config, EActingSide::kBelowThreshold, 0.0, 1.0)
{
  SetInputParamsInfo(GetGateParamInfos());
}

const IConstFilterProductInfo& CSimpleGate::GetProductInfo() const
{
  static const CFilterProductInfo info("Vantrel Audio", "Gate", "1.0", "(c) Vantrel Audio", "", 13, nullptr);
  return info;
}

} // namespace Korva::Audio::DSP::Filters
