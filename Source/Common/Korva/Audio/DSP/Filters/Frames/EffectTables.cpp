/*
 * Builds the displays, parameter tables and curve descriptions that effects share, and clears or
 * copies whole blocks for them. The New functions return heap objects that the caller takes over,
 * while the curve descriptions are built once and handed out by reference. The block helpers keep
 * no state and work only on the record they are given.
 */
#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"

#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/DataModel/Objects/Curves/CCurveInfo.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"

namespace Korva::Audio::DSP::Filters {

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;

CParamValueToText* NewFrequencyDisplay()
{
  auto* display = new CParamValueToText("%.2f", true, "{value}");
  display->SetSignificantDigits(3);
  display->SetDropTrailingZeros(true);
  display->SetAddSpaceAfterValue(true);
  return display;
}

CParamValueToText* NewDisplay(const char* format)
{
  return new CParamValueToText(format, false, "{value}");
}

// Takes over the infos: each is copied into its slot and then deleted, so every pointer must come
// from new, be non-null and appear only once in the list.
CBaseCoreDSPFilter::CParamInfos* NewParamTable(std::initializer_list<const CParamInfo*> infos)
{
  auto* table = new CBaseCoreDSPFilter::CParamInfos();
  table->SetSize(static_cast<int>(infos.size()));
  int index = 0;
  for (const CParamInfo* info : infos)
  {
    table->GetItem(index++) = *info;
    delete info;
  }
  return table;
}

namespace {

CBaseCoreDSPFilter::CCurveInfos* NewResponseCurveInfos(bool withPhase)
{
  const CParamInfo frequency(DataModel::Objects::kReal, "Frequency", "Hz", "", nullptr, 20.0, 22000.0, 20.0);
  const CParamInfo gain(DataModel::Objects::kReal, "Gain", "dB", "", nullptr, Math::FunctionsLibrary::FromdB(-40.0),
                        Math::FunctionsLibrary::FromdB(40.0), 1.0);
  const CParamInfo gainDB(DataModel::Objects::kReal, "Gain", "dB", "", nullptr, -40.0, 40.0, 0.0);
  const CParamInfo phase(DataModel::Objects::kReal, "Phase", "", "", nullptr, 0.0, 1.0, 0.0);
  auto* infos = new CBaseCoreDSPFilter::CCurveInfos();
  infos->SetSize(withPhase ? 3 : 2);
  infos->GetItem(0) = CCurveInfo("Frequency Response (Gain)", "", frequency, gain);
  infos->GetItem(1) = CCurveInfo("Frequency Response (Gain dB)", "", frequency, gainDB);
  if (withPhase)
    infos->GetItem(2) = CCurveInfo("Frequency Response (Phase)", "", frequency, phase);
  return infos;
}

} // namespace

// Both tables are built on the first call, whichever is asked for, and are never freed, so the
// returned reference stays valid until the program ends.
const CBaseCoreDSPFilter::CCurveInfos& GetFrequencyResponseCurveInfos(bool withPhase)
{
  static const CBaseCoreDSPFilter::CCurveInfos* const withPhaseInfos = NewResponseCurveInfos(true);
  static const CBaseCoreDSPFilter::CCurveInfos* const magnitudeInfos = NewResponseCurveInfos(false);
  return withPhase ? *withPhaseInfos : *magnitudeInfos;
}

void PassBlockThrough(const FilterProcessRecord& record)
{
  // Null outputs also take the else branch, where ClearBlockOutputs does nothing.
  if (record.outputs != nullptr && record.inputs != nullptr && record.inputs->GetCount() > 0)
    CopyStreams(*record.inputs, *record.outputs, record.samplesCount);
  else
    ClearBlockOutputs(record);
}

void BindMagnitudeCurves(Containers::TPointersValueVector<const Math::IFunction>& curves,
                         Math::CFunctionsComposition& decibels, Math::IFunction& response)
{
  auto& pointers = curves.GetPointers();
  // The list only grows here, so a caller with a third curve keeps that entry.
  if (pointers.GetCount() < 2)
    pointers.SetSize(2);
  // The list holds plain addresses, so response and decibels must outlive it.
  pointers[0] = &response;
  pointers[1] = &decibels;
  decibels.SetFunction(0, &response);
  decibels.SetFunction(1, const_cast<Math::IFunction*>(&Math::FunctionsLibrary::TodBInstance()));
}

void ClearBlockOutputs(const FilterProcessRecord& record)
{
  if (record.outputs != nullptr)
    ClearStreams(*record.outputs, record.samplesCount);
}

} // namespace Korva::Audio::DSP::Filters
