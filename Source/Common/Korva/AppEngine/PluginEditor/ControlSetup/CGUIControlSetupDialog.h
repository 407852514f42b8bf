#pragma once

#include "Korva/AppEngine/PluginEditor/ControlSetup/CMIDISetupDialogBase.h"
#include "Korva/AppEngine/PluginEditor/ControlSetup/TLearnSwitch.h"
#include "Korva/Audio/Plugin/MIDI/CMIDILearner.h"
#include "Korva/Audio/Plugin/MIDI/IMIDICCSetting.h"
#include "Korva/DataModel/Objects/Params/IConstParamInfo.h"

namespace Korva::Audio::Plugin {

// The control setup of one parameter: how MIDI drives it (input) or how it
// is sent as MIDI and host automation (output). Its columns, in order:
// "Enable"/"Autom." (output only), "Enable"/"MIDI", "MIDI Control"/"Type",
// "Channel"/"(0-16)" or "(1-16)", "MIDI"/"Ctrl #", the "Learn" toggle, two
// empty columns, "Control"/"Response", "Control"/"Min" and "Control"/"Max":
// ten columns for an input, eleven for an output.
//
// "Min" and "Max" are parameter values on the parameter's own scale
// (a "Min" above "Max" inverts the direction); their reset goes to the
// parameter's minimum and maximum, never to a "default_value" of its
// metadata. Input channel 0 means any channel; output channels are 1 to 16.
// The title names the parameter (and its display name when that differs)
// and the side. None of the arguments is owned; all must outlive the
// dialog. GUI thread only.
class CGUIControlSetupDialog : public CMIDISetupDialogBase
{
public:
  static constexpr const char* kInputTitleSuffix = " - MIDI & Automation Input Settings";
  static constexpr const char* kOutputTitleSuffix = " - MIDI & Automation Output Settings";

  CGUIControlSetupDialog(IMIDICCSetting& setting, IConstMIDICCMessage& learnSource,
                         const DataModel::Objects::IConstParamInfo& parameter, Core::ICapture& editCapture,
                         bool output);
  ~CGUIControlSetupDialog() override;

  bool IsOutput() const { return m_output; }
  bool IsLearning() const { return m_learn.IsEnabled(); }
  std::string MakeTitle() const override;

protected:
  std::vector<SColumn> DescribeColumns() const override;
  void StopLearning() override { m_learn.SetEnabled(false); }
  void SetUpTextControl(GUI::ILightWidget& control, const SColumn& column) override;

private:
  void AddModelObjects();

  IMIDICCSetting& m_setting;
  const DataModel::Objects::IConstParamInfo& m_parameter;
  bool m_output;
  TLearnSwitch<CMIDILearner, IMIDICCSetting> m_learn;
};

} // namespace Korva::Audio::Plugin
