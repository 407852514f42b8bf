#pragma once

#include "Korva/Audio/VST3Host/Module/TVST3Object.h"

#include <atomic>

namespace Korva::Audio::VST3Host {
class CVST3HostParamsAdapter;
class IVST3EditNotifications;

// The component handler a hosted VST3 controller reports to: edits of its
// parameters reach the host parameters (values for the processing side,
// capture and value events for the model), and gestures and changes reach
// the plug-in adapter. Holds no lock; the targets are safe from any thread.
// Reference counted: the controller holds it too, so Disconnect, called
// before the owner lets go, makes every late report reach nothing.
class CVST3ComponentHandler final : public TVST3Object<Steinberg::Vst::IComponentHandler,
                                                       Steinberg::Vst::IComponentHandler2, Steinberg::Vst::IUnitHandler>
{
public:
  CVST3ComponentHandler(CVST3HostParamsAdapter* parameters, IVST3EditNotifications* adapter);
  void Disconnect();

  // IUnitHandler
  Steinberg::tresult PLUGIN_API notifyUnitSelection(Steinberg::Vst::UnitID) override { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API notifyProgramListChange(Steinberg::Vst::ProgramListID, Steinberg::int32) override
  {
    return Steinberg::kResultOk;
  }
  // IComponentHandler
  Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
  Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
  // Values changed: the host parameters read their values again and the
  // adapter hears of a change of the plug-in; titles changed: every
  // parameter rereads its description; latency changed: the adapter hears
  // of it, and the audio processor reads the latency again on its update
  // thread. Other flags are not acted on (the host asks for layouts when it
  // needs them).
  Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;
  // IComponentHandler2
  Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool state) override;
  Steinberg::tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString) override { return Steinberg::kNotImplemented; }
  Steinberg::tresult PLUGIN_API startGroupEdit() override;
  Steinberg::tresult PLUGIN_API finishGroupEdit() override;

private:
  ~CVST3ComponentHandler() override = default;

  // Set at construction, cleared by Disconnect (the owner's thread); read
  // by every report, on whatever thread the plug-in reports.
  std::atomic<CVST3HostParamsAdapter*> m_parameters;
  std::atomic<IVST3EditNotifications*> m_adapter;
};
} // namespace Korva::Audio::VST3Host
