/*
 * Converts between a macro's value and its text by way of the reference mapping in the shared
 * record. Going out, the value becomes a macro position, then a hosted position through curve and
 * range, then the hosted parameter's text; coming in, the steps run backwards. Both directions
 * check the record under the read guard and turn to the fallback when it is not valid.
 */
#include "Korva/Audio/PluginHost/Macros/CSharedPluginParamToText.h"

#include "Korva/Audio/PluginHost/Macros/MappingCurves.h"
#include "Korva/DataModel/Objects/Params/IConstParamInfo.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::PluginHost {

CSharedPluginParamToText::CSharedPluginParamToText(PluginParamDataItem& record,
                                                   const DataModel::Objects::IParamValueToText& fallback,
                                                   const DataModel::Objects::IParamPositionMapper& mapper)
    : m_record(record), m_fallback(fallback.Clone()), m_mapper(mapper.Clone())
{
  m_record.AddRef();
}

CSharedPluginParamToText::~CSharedPluginParamToText()
{
  m_mapper.reset();
  m_fallback.reset();
  m_record.Release();
}

void CSharedPluginParamToText::ValueToText(double value, char*& text) const
{
  const PluginParamData& data = m_record.Get();
  {
    const CPluginParamReadGuard guard(data);
    if (data.IsValid())
    {
      const DataModel::Objects::IConstParamInfo& hosted = data.GetHostedInfo();
      const double macro = m_mapper->ValueToPosition(value);
      // With min 0.8, max 0.2 and a linear curve, macro position 0.25 gives (0.2 - 0.8) * 0.25 +
      // 0.8 = 0.65.
      const double position = (data.max - data.min) * ApplyMappingCurve(data.curve, macro) + data.min;
      // The text of the position the audio side sends, which is kept to
      // the hosted range.
      const double clamped = std::isfinite(position) ? std::clamp(position, 0.0, 1.0) : 0.0;
      hosted.GetValueToText()->ValueToText(hosted.GetPositionMapper()->PositionToValue(clamped), text);
      return;
    }
  }
  // Reached with the guard already released, so the fallback runs outside the record's lock.
  m_fallback->ValueToText(value, text);
}

bool CSharedPluginParamToText::TextToValue(const char* text, double& value) const
{
  const PluginParamData& data = m_record.Get();
  {
    const CPluginParamReadGuard guard(data);
    if (data.IsValid())
    {
      const DataModel::Objects::IConstParamInfo& hosted = data.GetHostedInfo();
      // Starts from the default, so the value is defined even if the hosted converter refuses the
      // text and writes nothing.
      double hostedValue = hosted.GetDefault();
      const bool understood = hosted.GetValueToText()->TextToValue(text, hostedValue);
      const double position = hosted.GetPositionMapper()->ValueToPosition(hostedValue);
      value = m_mapper->PositionToValue(MacroPositionFromHosted(data.min, data.max, data.curve, position, 0.0));
      return understood;
    }
  }
  return m_fallback->TextToValue(text, value);
}

DataModel::Objects::IParamValueToText* CSharedPluginParamToText::Clone() const
{
  return new CSharedPluginParamToText(m_record, *m_fallback, *m_mapper);
}

} // namespace Korva::Audio::PluginHost
