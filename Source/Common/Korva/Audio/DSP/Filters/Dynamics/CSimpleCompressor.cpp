/*
 * Configures the shared dynamics design as a compressor by supplying the parameter table, the
 * acting side and the ratio mapping; the base class processes the signal and reads the parameters
 * by position, so the table must stay in the order threshold, ratio, attack, release.
 */
#include "Korva/Audio/DSP/Filters/Dynamics/CSimpleCompressor.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Filters/Dynamics/DynamicsParamInfos.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"

namespace Korva::Audio::DSP::Filters {

namespace {

const CBaseCoreDSPFilter::CParamInfos& GetCompressorParamInfos()
{
  static const CBaseCoreDSPFilter::CParamInfos infos = [] {
    using namespace DataModel::Objects;
    CBaseCoreDSPFilter::CParamInfos table;
    table.SetSize(4);
    table.GetItem(0) = MakeDynamicsThresholdInfo(-60.0, 0.0);
    // The value is the inverse of the ratio: 1 is 1:1, 0 is oo:1; the knob
    // runs from 1 at its start to 0 at its end.
    table.GetItem(1) = CParamInfo(kReal, "Ratio", "", "", new CRatioToText("%.2f", true), 0.0, 1.0, 1.0,
                                  new CLinearPositionMapper(kReal, 1.0, 0.0));
    table.GetItem(2) = MakeDynamicsTimeInfo("Attack", 10.0);
    table.GetItem(3) = MakeDynamicsTimeInfo("Release", 400.0);
    return table;
  }();
  return infos;
}

} // namespace

// With offset 0 and scale 1 the gain exponent is the ratio value minus 1. At 0.25 a level four
// times the threshold gets a gain of 4^-0.75, about 0.354, and leaves at about 1.41 times the
// threshold.
CSimpleCompressor::CSimpleCompressor(const DynamicsConfig& config)
    : CSimpleDynamicsFilter(config, EActingSide::kAboveThreshold, 0.0, 1.0)
{
  SetInputParamsInfo(GetCompressorParamInfos());
}

const IConstFilterProductInfo& CSimpleCompressor::GetProductInfo() const
{
  static const CFilterProductInfo info("Vantrel Audio", "Compressor", "1.0", "(c) Vantrel Audio", "", 13, nullptr);
  return info;
}

} // namespace Korva::Audio::DSP::Filters
