#pragma once

#include "Korva/Audio/VST3Host/Module/TVST3Object.h"

namespace Korva::Audio::VST3Host {
// The host context given to a component's and a controller's initialize: it
// names the host, creates the message and attribute-list objects component
// and controller exchange, and answers which host interfaces it supports.
class CVST3HostApplication final
    : public TVST3Object<Steinberg::Vst::IHostApplication, Steinberg::Vst::IPlugInterfaceSupport>
{
public:
  static constexpr const char* kHostName = "Vantrel's VST3 Host";

  Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
  Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID classId, Steinberg::TUID interfaceId,
                                               void** object) override;
  Steinberg::tresult PLUGIN_API isPlugInterfaceSupported(const Steinberg::TUID interfaceId) override;

private:
  ~CVST3HostApplication() override = default;
};
} // namespace Korva::Audio::VST3Host
