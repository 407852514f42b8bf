/*
 * Builds the parameter descriptions for a delay effect: range, default, unit and display text in
 * one place, so that effects using them show the same controls. Each function returns a fresh
 * CParamInfo, except LockParam, which changes the one it is given.
 */
#include "Korva/Audio/DSP/Filters/Delays/DelayParamInfos.h"

#include "Korva/Audio/DSP/Algorithm/TempoSync.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/Math/Functions/IFunction.h"

#include <algorithm>

namespace Korva::Audio::DSP::Filters {

using namespace DataModel::Objects;

namespace {

// The top selectable note value is "2x"; "3x" and "4x" stay in the list.
constexpr double kLongestSyncDelay = 21.0;

} // namespace

CParamInfo MakeDelayTimeInfo(double maxDelay)
{
  auto* text = new CParamValueToText("%.2f", false, "{value}");
  text->SetSignificantDigits(3);
  text->SetDropTrailingZeros(true);
  // The default follows a short range down: a maxDelay of 200 gives 200 instead of 500. The
  // exponential and logarithmic curves work as a pair over the same range, so changing one calls
  // for the matching inverse in the other.
  return CParamInfo(kReal, "Delay", "ms", "", text, 0.0, maxDelay, std::min(500.0, maxDelay),
                    new CFunctionPositionMapper(kReal, Math::FunctionsLibrary::NormExp1Instance().Clone(),
                                                Math::FunctionsLibrary::NormLog1Instance().Clone(), 0.0, maxDelay));
}

CParamInfo MakeSyncDelayInfo()
{
  return CParamInfo(kInteger, "Sync Delay", "", "", new CEnumToText(Algorithm::kSyncNoteValues, 0, false), 0.0,
                    kLongestSyncDelay, Algorithm::kSyncQuarterNoteIndex);
}

CParamInfo MakeOffOnInfo(const char* name, EParamType type)
{
  // The value is the index into the text, so 0 shows Off, which is also the default.
  return CParamInfo(type, name, "", "", new CEnumToText("Off;On", 0, false), 0.0, 1.0, 0.0);
}

CParamInfo MakeDelayGainInfo()
{
  return CParamInfo(kReal, "Gain", "dB", "", new CParamValueToText("%+.1f", false, "{value}"), -20.0, 20.0, 0.0);
}

void LockParam(CParamInfo& info)
{
  CMTSharedMetadata locked;
  locked.AddLockedParam();
  info.SetMetadata(&locked);
}

} // namespace Korva::Audio::DSP::Filters
