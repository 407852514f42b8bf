#pragma once

#include "Korva/Audio/Plugin/State/IPreset.h"
#include "Korva/Audio/VST3Host/Interfaces/VST3Interfaces.h"

#include <string>

namespace Korva::Audio::VST3Host {
// One program of a hosted VST3 plug-in's program list, chosen by setting its
// program-change parameter: on the controller, and through the component
// handler to the processing side.
class CVST3Preset final : public Plugin::IPreset
{
public:
  CVST3Preset(std::string name, Steinberg::Vst::ParamID id, double value, Steinberg::Vst::IEditController* controller,
              Steinberg::Vst::IComponentHandler* handler)
      : m_name(std::move(name)), m_id(id), m_value(value), m_controller(controller), m_handler(handler)
  {
  }
  const char* GetName() const override { return m_name.c_str(); }
  bool Load() override;
  double GetValue() const { return m_value; }

private:
  std::string m_name;
  Steinberg::Vst::ParamID m_id;
  double m_value; // normalised
  Steinberg::Vst::IEditController* m_controller; // not owned
  Steinberg::Vst::IComponentHandler* m_handler;  // not owned, may be null
};
} // namespace Korva::Audio::VST3Host
