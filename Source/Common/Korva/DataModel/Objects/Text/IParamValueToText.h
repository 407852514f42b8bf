#pragma once

namespace Korva::DataModel::Objects {
// Turns a parameter's value into display text and user text back into a
// value. Converters are immutable in use: both conversions may run on any
// thread while no setter of the converter runs.
class IParamValueToText
{
public:
  // A new NUL-terminated text that the caller frees with array delete.
  virtual void ValueToText(double value, char*& text) const = 0;
  // True on success, and only then is value written.
  virtual bool TextToValue(const char* text, double& value) const = 0;
  // A new independent copy owned by the caller.
  virtual IParamValueToText* Clone() const = 0;
  virtual ~IParamValueToText() = default;
};
} // namespace Korva::DataModel::Objects
