#pragma once

#include "Korva/Core/Values/TIValueFactory.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"

namespace Korva::DataModel {
// A writable custom property as the target of a delay-load handler, which
// sets the value a delayed load delivers (the property keeps a copy).
class CCustomPropertyValueTarget
    : public virtual Core::TIValueFactory<Objects::IDynamicPropertyValue*, const Objects::IDynamicPropertyValue&>
{
public:
  explicit CCustomPropertyValueTarget(ICaptureCustomProperty& property) : m_property(property) {}

  Core::IEventProvider& GetValueChangedEvent() override { return m_property.GetValueChangedEvent(); }
  Objects::IDynamicPropertyValue* CreateValue() const override { return m_property.GetValue().Clone(); }
  void SetValue(const Objects::IDynamicPropertyValue& value) override { m_property.SetValue(value); }

private:
  ICaptureCustomProperty& m_property;
};
} // namespace Korva::DataModel
