#pragma once

#include "Korva/Core/Values/TIValue.h"

namespace Korva::Audio::Plugin {

class CAudioPluginInternalsBase;

// The selected I/O configuration of a plug-in as an observable value, for
// the editor and the model: what SetValue refuses (out of range) changes
// nothing.
class CSelectedIOConfigurationValue : public Core::TIValue<int>
{
public:
  explicit CSelectedIOConfigurationValue(CAudioPluginInternalsBase& internals) : m_internals(internals) {}
  Core::IEventProvider& GetValueChangedEvent() override;
  int GetValue() const override;
  void SetValue(int index) override;

private:
  CAudioPluginInternalsBase& m_internals;
};

} // namespace Korva::Audio::Plugin
