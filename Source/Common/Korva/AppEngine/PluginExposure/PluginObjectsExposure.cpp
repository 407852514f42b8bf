#include "Korva/AppEngine/PluginExposure/PluginObjectsExposure.h"

#include "Korva/AppEngine/ObjectsDictionary/ISkinModelExposure.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/Audio/Plugin/ICpuMeter.h"
#include "Korva/Audio/Plugin/IPluginGUIConnections.h"
#include "Korva/CoreUtilities/TDestroyAdapter.h"
#include "Korva/DataModel/Objects/CConstCaptureParamTimerProxy.h"
#include "Korva/DataModel/Objects/CParamInfo.h"
#include "Korva/DataModel/Objects/CParamValueToText.h"
#include "Korva/DataModel/TCaptureValueWrapper.h"

#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>

namespace Korva::AppEngine {
namespace {
using DataModel::Objects::CCaptureParamTimerProxy;
using DataModel::Objects::CConstCaptureParamTimerProxy;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;
using Connections = Audio::Plugin::IPluginGUIConnections;

constexpr double kLargestDouble = std::numeric_limits<double>::max();
constexpr double kLargestInt = 2147483647.0;

struct ValueInfo
{
  const char* name;
  const char* unit;
  double min;
  double max;
  DataModel::Objects::EParamType type;
};

bool IsShown(const ISkinModelExposure* exposure, const std::string& id)
{
  return exposure == nullptr || exposure->IsExposed(id.c_str());
}

void FillInfo(CParamInfo& info, const ValueInfo& values)
{
  info.SetName(values.name);
  if (values.unit != nullptr)
    info.SetUnit(values.unit);
  info.SetType(values.type);
  info.SetMin(values.min);
  info.SetDefault(values.min);
  info.SetMax(values.max);
}

template <class Wrapper>
Wrapper* Own(CSkinModel& model, Wrapper* wrapper)
{
  model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<Wrapper>(wrapper));
  return wrapper;
}

// A read-only value of the connections behind a timer proxy.
template <typename T>
void ExposeConstValue(CSkinModel& model, const ISkinModelExposure* exposure, const char* id,
                      Core::TIConstValue<T>* source, const ValueInfo& values, bool poll,
                      DataModel::Objects::IParamValueToText* text = nullptr)
{
  if (source == nullptr || !IsShown(exposure, id))
  {
    delete text;
    return;
  }
  using Wrapper = DataModel::TConstCaptureValueWrapper<Core::TIConstValue<T>, IConstParamInfo, CParamInfo, T>;
  auto* wrapper = Own(model, new Wrapper(source, &Core::TIConstValue<T>::GetValue, &source->GetValueChangedEvent()));
  FillInfo(wrapper->GetWritableInfo(), values);
  if (text != nullptr)
    wrapper->GetWritableInfo().SetValueToText(text, true);
  auto* proxy = new CConstCaptureParamTimerProxy(*wrapper, model.GetTimerProvider());
  proxy->SetPolling(poll);
  model.AddConstParam(id, static_cast<ParamForms::ConstTimerProxy*>(proxy), exposure, 1);
}

// The load values fire no event: their proxies read them at every tick.
void ExposeCpuLoad(Audio::Plugin::ICpuMeter* meter, CSkinModel& model, const ISkinModelExposure* exposure)
{
  if (meter == nullptr)
    return;
  using Wrapper = DataModel::TConstCaptureValueWrapper<Audio::Plugin::ICpuMeter, IConstParamInfo, CParamInfo, double>;
  const auto expose = [&](const char* id, const char* name, double (Audio::Plugin::ICpuMeter::*getter)()) {
    if (!IsShown(exposure, id))
      return;
    auto* wrapper = Own(model, new Wrapper(meter, getter));
    FillInfo(wrapper->GetWritableInfo(), {name, nullptr, 0, 4, DataModel::Objects::kReal});
    auto* proxy = new CConstCaptureParamTimerProxy(*wrapper, model.GetTimerProvider());
    proxy->SetPolling(true);
    model.AddConstParam(id, static_cast<ParamForms::ConstTimerProxy*>(proxy), exposure, 1);
  };
  expose("dsp.load", "DSP Load", &Audio::Plugin::ICpuMeter::GetLoad);
  expose("dsp.max_load", "Max DSP Load", &Audio::Plugin::ICpuMeter::GetMaxLoad);
}

// The "paused" switch of a proxy of the counted families: while 1 the
// proxy's ticks do nothing, so the skin's view stands still.
void ExposePauseSwitch(CSkinModel& model, const ISkinModelExposure* exposure, const std::string& id,
                       const std::string& infoName, ParamForms::ConstTimerProxy* proxy)
{
  if (!IsShown(exposure, id))
    return;
  using Wrapper = DataModel::TCaptureValueWrapper<ParamForms::ConstTimerProxy, IConstParamInfo, CParamInfo, bool, bool>;
  auto* wrapper = new Wrapper(proxy, &ParamForms::ConstTimerProxy::IsTimerPaused,
                              &ParamForms::ConstTimerProxy::SetTimerPaused);
  FillInfo(wrapper->GetWritableInfo(), {infoName.c_str(), nullptr, 0, 1, DataModel::Objects::kBoolean});
  model.AddParam(id.c_str(), static_cast<DataModel::ICaptureParam*>(wrapper), exposure, 1);
}

std::string Indexed(const char* prefix, int index)
{
  return prefix + std::to_string(index);
}

// A parameter of a counted family keeps its own info; the pause switch of
// an output parameter is named after the parameter.
template <class Params>
void ExposeParams(CSkinModel& model, const ISkinModelExposure* exposure, const char* prefix, Params* params,
                  bool poll, bool pauseNamedAfterParam)
{
  if (params == nullptr)
    return;
  for (int index = 0; index < params->GetCount(); ++index)
  {
    const std::string id = Indexed(prefix, index);
    if (!IsShown(exposure, id))
      continue;
    auto* source = params->GetAt(index);
    if (source == nullptr)
      continue;
    ParamForms::ConstTimerProxy* registered = nullptr;
    if constexpr (std::is_const_v<std::remove_pointer_t<decltype(source)>>)
    {
      // The collection hands out read-only access; the proxy only reads the
      // parameter and listens to its events, which need a mutable object.
      auto* proxy = new CConstCaptureParamTimerProxy(const_cast<DataModel::IConstCaptureParam&>(*source),
                                                     model.GetTimerProvider());
      proxy->SetPolling(poll);
      registered = proxy;
      if (!model.AddConstParam(id.c_str(), static_cast<ParamForms::ConstTimerProxy*>(proxy), exposure, 1))
        continue;
    }
    else
    {
      auto* proxy = new CCaptureParamTimerProxy(*source, model.GetTimerProvider());
      proxy->SetPolling(poll);
      registered = proxy;
      if (!model.AddParam(id.c_str(), static_cast<ParamForms::TimerProxy*>(proxy), exposure, 1))
        continue;
    }
    const std::string pauseId = id + ".paused";
    ExposePauseSwitch(model, exposure, pauseId, pauseNamedAfterParam ? id : pauseId, registered);
  }
}

void ExposePluginValues(Connections& connections, CSkinModel& model, const ISkinModelExposure* exposure, bool poll)
{
  using DataModel::Objects::kInteger;
  using DataModel::Objects::kReal;
  ExposeConstValue(model, exposure, "dsp.sample_rate", connections.GetSampleRate(),
                   {"Sample Rate", "Hz", 0, kLargestDouble, kReal}, poll);
  ExposeConstValue(model, exposure, "dsp.max_block_size", connections.GetMaxBlockSize(),
                   {"Max Block Size", "samples", 0, kLargestDouble, kReal}, poll);
  ExposeConstValue(model, exposure, "dsp.connected_inputs_count", connections.GetConnectedInputsCount(),
                   {"Connected Audio Inputs", nullptr, 0, kLargestInt, kInteger}, poll);
  ExposeConstValue(model, exposure, "dsp.connected_outputs_count", connections.GetConnectedOutputsCount(),
                   {"Connected Audio Outputs", nullptr, 0, kLargestInt, kInteger}, poll);
  ExposeConstValue(model, exposure, "dsp.input_busses_count", connections.GetInputBusesCount(),
                   {"Audio Input Busses", nullptr, 0, kLargestInt, kInteger}, poll);
  ExposeConstValue(model, exposure, "dsp.output_busses_count", connections.GetOutputBusesCount(),
                   {"Audio Output Busses", nullptr, 0, kLargestInt, kInteger}, poll);
  ExposeConstValue(model, exposure, "dsp.latency", connections.GetLatency(),
                   {"Latency", "spl", 0, kLargestInt, kInteger}, poll,
                   new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"));
}
} // namespace

void ExposePluginObjects(Connections& connections, CSkinModel& model, const ISkinModelExposure* exposure,
                         Core::ICommand* /*inputSettingsCommand*/, Core::ICommand* /*outputSettingsCommand*/,
                         bool pollValues)
{
  ExposePluginValues(connections, model, exposure, pollValues);
  ExposeCpuLoad(connections.GetCpuMeter(), model, exposure);
  ExposeParams(model, exposure, "dsp.input", connections.GetInputParams(), pollValues, false);
  ExposeParams(model, exposure, "dsp.private_input", connections.GetPrivateInputParams(), pollValues, false);
  ExposeParams(model, exposure, "dsp.output", connections.GetOutputParams(), pollValues, true);
  ExposeParams(model, exposure, "dsp.private_output", connections.GetPrivateOutputParams(), pollValues, true);
}

} // namespace Korva::AppEngine
