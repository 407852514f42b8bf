#include "Korva/DataModel/Capture/ValueText.h"

#include "Korva/Core/Text/CCharString.h"
#include "Korva/CoreUtilities/TextFunctions.h"
#include "Korva/DataModel/Objects/Params/CDynamicUnit.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"

#include <cmath>
#include <cstring>

namespace Korva::DataModel {
namespace {
// A converter that puts a space after its number ("20 ", "2.5 k") has
// written the unit's separator itself, ahead of an SI prefix it added: the
// unit then follows directly ("20 Hz", "2.5 kHz"), not after a second space.
bool EndsWithTheUnitsSeparator(const Objects::IParamValueToText& converter, const Core::CCharString& text)
{
  const char* chars = text.GetString();
  const int length = text.GetLength();
  if (length > 0 && chars[length - 1] == ' ')
    return true;
  const auto* spaced = dynamic_cast<const Objects::CParamValueToText*>(&converter);
  return spaced != nullptr && spaced->GetAddSpaceAfterValue() && spaced->GetValueSuffix() && length >= 2 &&
         chars[length - 2] == ' ' && std::strchr("pumkMGT", chars[length - 1]) != nullptr;
}
} // namespace

char* GetParamValueText(const Objects::IConstParamInfo& info, double value)
{
  char* converted = nullptr;
  info.GetValueToText()->ValueToText(value, converted);
  Core::CCharString text(converted != nullptr ? converted : "");
  delete[] converted;
  const Objects::CDynamicUnit unit(info);
  if (!CoreUtilities::IsNullOrEmpty(unit.Get()))
  {
    if (!EndsWithTheUnitsSeparator(*info.GetValueToText(), text))
      text.Append(" ");
    text.Append(unit.Get());
  }
  return text.Duplicate();
}

char* GetStringValueText(const Objects::IConstStringInfo&, const char* value)
{
  return CoreUtilities::DuplicateString(value);
}

char* GetCurveValueText(const Objects::IConstCurveInfo& info, const Math::IFunction&)
{
  return CoreUtilities::DuplicateString(info.GetName());
}

char* GetSurfaceValueText(const Objects::IConstSurfaceInfo& info, const Math::IBinaryFunction&)
{
  return CoreUtilities::DuplicateString(info.GetName());
}

char* GetCustomPropertyValueText(const Objects::IConstCustomPropertyInfo& info, const Objects::IDynamicPropertyValue&)
{
  return CoreUtilities::DuplicateString(info.GetName());
}

bool SetParamValueFromText(ICaptureParam& object, const char* text)
{
  const Objects::IConstParamInfo& info = object.GetInfo();
  double value = 0.0;
  if (!info.GetValueToText()->TextToValue(text, value) || !std::isfinite(value))
    return false;
  if (value < info.GetMin())
    value = info.GetMin();
  if (info.GetMax() < value)
    value = info.GetMax();
  object.SetValue(value);
  return true;
}

void ForwardSetValue(ICaptureString& object, const char* text)
{
  object.SetValue(text);
}
} // namespace Korva::DataModel
