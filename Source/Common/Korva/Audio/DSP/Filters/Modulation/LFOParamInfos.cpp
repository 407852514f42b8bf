/*
 * Builds the parameter descriptions that the modulation effects share, so that a control keeps the
 * same unit and text from one effect to the next. The Make functions each return a new CParamInfo,
 * which the effects place in their own tables; AddLFOOutput instead extends a list it is handed.
 */
#include "Korva/Audio/DSP/Filters/Modulation/LFOParamInfos.h"

#include "Korva/Audio/DSP/Algorithm/TempoSync.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/Math/Functions/IFunction.h"

namespace Korva::Audio::DSP::Filters {

using namespace DataModel::Objects;

CParamInfo MakeLFORateInfo(double maxRate, double defaultRate)
{
  // The position mapper is given the same limits as the value range, 0 to maxRate, so a change to
  // one has to be made to the other.
  return CParamInfo(kReal, "Rate", "Hz", "", new CParamValueToText("%.2f", false, "{value}"), 0.0, maxRate,
                    defaultRate,
                    new CFunctionPositionMapper(kReal, Math::FunctionsLibrary::NormExp2Instance().Clone(),
                                                Math::FunctionsLibrary::NormLog2Instance().Clone(), 0.0, maxRate));
}

CParamInfo MakeLFOSyncRateInfo()
{
  constexpr double kLast = Algorithm::kSyncNoteValuesCount - 1;
  return CParamInfo(kInteger, "Sync Rate", "", "", new CEnumToText(Algorithm::kSyncNoteValues, 0, false), 0.0, kLast,
                    Algorithm::kSyncQuarterNoteIndex, new CLinearPositionMapper(kInteger, 0.0, kLast));
}

CParamInfo MakeFastTopSyncRateInfo(const char* name, int defaultValue)
{
  constexpr double kLast = Algorithm::kSyncNoteValuesCount - 1;
  // The mapper's ends are swapped compared with MakeLFOSyncRateInfo, while the value range is
  // still 0 to kLast. Only the direction of the control is reversed; a stored index names the same
  // note value in both.
  return CParamInfo(kInteger, name, "", "", new CEnumToText(Algorithm::kSyncNoteValues, 0, false), 0.0, kLast,
                    defaultValue, new CLinearPositionMapper(kInteger, kLast, 0.0));
}

CParamInfo MakeLFOSyncInfo()
{
  return CParamInfo(kBoolean, "Sync", "", "", new CEnumToText("Off;On", 0, false), 0.0, 1.0, 0.0);
}

CParamInfo MakePercentInfo(const char* name, double defaultValue)
{
  return MakePercentInfo(name, 0.0, 100.0, defaultValue);
}

CParamInfo MakePercentInfo(const char* name, double min, double max, double defaultValue)
{
  return CParamInfo(kReal, name, "%", "", new CParamValueToText("%.0f", false, "{value}"), min, max, defaultValue);
}

CParamInfo MakeLFOOutputInfo()
{
  return CParamInfo(kReal, "LFO", "%", "", nullptr, 0.0, 100.0, 0.0);
}

void AddLFOOutput(CBaseCoreDSPFilter::CParamInfos& privateOutputs)
{
  // Taken before the list grows, so the new entry goes last: with two outputs present, the LFO
  // gets index 2.
  const int index = privateOutputs.GetCount();
  privateOutputs.SetSize(index + 1);
  privateOutputs.GetItem(index) = MakeLFOOutputInfo();
}

CParamInfo MakeSignedGainInfo(const char* name)
{
  // The plus flag gives positive values a sign too, so 3 reads "+3.0".
  return CParamInfo(kReal, name, "dB", "", new CParamValueToText("%+.1f", false, "{value}"), -20.0, 20.0, 0.0);
}

} // namespace Korva::Audio::DSP::Filters
