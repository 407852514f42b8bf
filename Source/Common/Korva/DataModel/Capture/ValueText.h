#pragma once

#include "Korva/DataModel/Capture/CaptureObjectTypes.h"

// The text forms of model values, shared by every implementation of
// GetValueAsText and SetValueFromText so that a value reads and parses the
// same way whether it comes from a stored object, a wrapper or a proxy. Every
// returned text is new and freed by the caller with array delete.
namespace Korva::DataModel {
// The converter's text, then " " and the unit when there is one (the "unit"
// string of the metadata when present, else the info's own unit).
char* GetParamValueText(const Objects::IConstParamInfo& info, double value);
// A copy of the value (null for null).
char* GetStringValueText(const Objects::IConstStringInfo& info, const char* value);
// Curves, surfaces and custom properties show the object's name.
char* GetCurveValueText(const Objects::IConstCurveInfo& info, const Math::IFunction& value);
char* GetSurfaceValueText(const Objects::IConstSurfaceInfo& info, const Math::IBinaryFunction& value);
char* GetCustomPropertyValueText(const Objects::IConstCustomPropertyInfo& info,
                                 const Objects::IDynamicPropertyValue& value);

// Parses text with the object's converter, clamps the result into the info's
// range (minimum first) and sets it. False, with the object untouched and
// nothing notified, when the text does not parse or parses to a value that is
// not a finite number ("nan", "inf").
bool SetParamValueFromText(ICaptureParam& object, const char* text);
// Sets the text itself as the value.
void ForwardSetValue(ICaptureString& object, const char* text);
} // namespace Korva::DataModel
