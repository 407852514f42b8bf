#pragma once

#include "Korva/Audio/VST3Host/Module/TVST3Object.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace KorvaExt::VST3Plugin::Testing {

// A host's component handler that records each restart request; the
// component's own timer may call it on the message-loop thread.
class CRestartRecorder final : public Korva::Audio::VST3Host::TVST3Object<Steinberg::Vst::IComponentHandler>
{
public:
  Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override
  {
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    m_restarts.push_back(flags);
    return Steinberg::kResultOk;
  }

  // The requests' flags in order.
  std::vector<Steinberg::int32> Restarts()
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_restarts;
  }
  // How many requests named flag.
  int Count(Steinberg::int32 flag)
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(std::count_if(m_restarts.begin(), m_restarts.end(),
                                          [flag](Steinberg::int32 flags) { return (flags & flag) != 0; }));
  }
  void Clear()
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    m_restarts.clear();
  }

private:
  std::mutex m_lock;
  std::vector<Steinberg::int32> m_restarts;
};

} // namespace KorvaExt::VST3Plugin::Testing
