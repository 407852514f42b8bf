/*
 * Builds the data a settings dialog works on, for a chosen number of inputs and outputs. One
 * vector class owns the capture parameters, and a second gives read-only access to the same
 * objects without copying them. The plug-in struct wraps both in views and adds the MIDI settings,
 * the last message and the switches, so that a test can pass its members straight to the dialog.
 * It must outlive the dialog that uses them.
 */
#pragma once

// Parameters, their MIDI CC settings and the dialog's values, as a plug-in
// of a given size hands them to the settings dialog.
#include "Korva/AppEngine/PluginEditor/Settings/CSettingsParamsView.h"
#include "Korva/Audio/Plugin/MIDI/CMIDICCMessage.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIController.h"
#include "Korva/Audio/Plugin/MIDI/CMIDICCSetting.h"
#include "Korva/Core/Values/TValue.h"
#include "Korva/DataModel/Capture/CCaptureText.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::Testing {

// Parameters named "P0", "P1" ..., 0 to 10 dB.
class CSettingsParams : public Containers::IVector<DataModel::ICaptureParam>
{
public:
  // A count of 3 gives P0, P1 and P2, each with the default 5 in the middle of its range; a count
  // of 0 leaves the vector empty.
  explicit CSettingsParams(int count)
  {
    for (int i = 0; i < count; ++i)
    {
      auto param = std::make_unique<DataModel::Objects::CCaptureParam>();
      auto& info = param->GetWritableInfo();
      info.SetName(("P" + std::to_string(i)).c_str());
      info.SetUnit("dB");
      info.SetMin(0.0);
      info.SetMax(10.0);
      info.SetDefault(5.0);
      m_params.push_back(std::move(param));
    }
  }
  int GetCount() const override { return static_cast<int>(m_params.size()); }
  // The index is not checked: it must lie from 0 to GetCount() - 1.
  const DataModel::ICaptureParam* GetAt(int index) const override { return m_params[static_cast<size_t>(index)].get(); }
  DataModel::ICaptureParam* GetAt(int index) override { return m_params[static_cast<size_t>(index)].get(); }

private:
  std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> m_params;
};

// The same parameters read-only, as a plug-in hands out its outputs.
class CConstSettingsParams : public Containers::IConstVector<DataModel::IConstCaptureParam>
{
public:
  // Refers to the given parameters, which must outlive this object.
  explicit CConstSettingsParams(const CSettingsParams& params) : m_params(params) {}
  int GetCount() const override { return m_params.GetCount(); }
  const DataModel::IConstCaptureParam* GetAt(int index) const override { return m_params.GetAt(index); }

private:
  const CSettingsParams& m_params;
};

struct SSettingsPlugin
{
  // The parameters and views are ready before the body runs; the body then gives each parameter
  // its settings record, so 12 inputs get 12 input records.
  SSettingsPlugin(int inputs, int outputs) : inputParams(inputs), outputParams(outputs)
  {
    inputSettings.SetSize(inputs);
    outputSettings.SetSize(outputs);
    refreshRate.SetValue(20.0);
    useGlobalSkin.SetValue(false);
    useGlobalInputs.SetValue(false);
    useGlobalOutputs.SetValue(false);
    sendMIDI.SetValue(false);
  }

  CSettingsParams inputParams;
  CSettingsParams outputParams;
  Audio::Plugin::CSettingsParamsView inputView{&inputParams};
  // Must stay below outputParams, which it refers to, and above outputView, which is built from
  // its address.
  CConstSettingsParams constOutputs{outputParams};
  Audio::Plugin::CSettingsParamsView outputView{
    static_cast<Containers::IConstVector<DataModel::IConstCaptureParam>*>(&constOutputs)};
  Audio::Plugin::CInputMIDICCSettings inputSettings;
  Audio::Plugin::COutputMIDICCSettings outputSettings;
  Audio::Plugin::CMIDICCMessage lastMessage;
  DataModel::CCaptureText skinPath{"/skins/a.xml"};
  Core::TValue<double> refreshRate;
  Core::TValue<bool> useGlobalSkin;
  Core::TValue<bool> useGlobalInputs;
  Core::TValue<bool> useGlobalOutputs;
  Core::TValue<bool> sendMIDI;
};

} // namespace Korva::Testing
