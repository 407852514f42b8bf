#pragma once

#include "Korva/AppEngine/PluginEditor/ControlSetup/CMIDISetupDialogBase.h"
#include "Korva/AppEngine/PluginEditor/ControlSetup/TLearnSwitch.h"
#include "Korva/Audio/Plugin/MIDI/CMIDILearner.h"
#include "Korva/Audio/Plugin/MIDI/IMIDIActionTriggerSetting.h"

#include <string>

namespace Korva::Audio::Plugin {

// The MIDI message that triggers one action ("Next Preset", "Previous
// Preset", "Next Bank", "Previous Bank", "Tap Tempo"): "Enable"/"MIDI",
// "MIDI Control"/"Type" ("CC" or "Note On"), "Channel"/"(0-16)", "MIDI"/
// "Ctrl #" (0 to 127, default 65) and the "Learn" toggle, then two empty
// columns. A learnt note-on sets "Note On", a learnt controller "CC". The
// title copies the action's. Nothing given is owned. GUI thread only.
class CGUIActionTriggerSetupDialog : public CMIDISetupDialogBase
{
public:
  static constexpr const char* kTitleSuffix = " - MIDI Control Settings";
  static constexpr int kDefaultNumber = 65;

  CGUIActionTriggerSetupDialog(IMIDIActionTriggerSetting& setting, IConstMIDICCMessage& learnSource,
                               const char* title, Core::ICapture& editCapture);
  ~CGUIActionTriggerSetupDialog() override;

  bool IsLearning() const { return m_learn.IsEnabled(); }
  std::string MakeTitle() const override;

protected:
  std::vector<SColumn> DescribeColumns() const override;
  void StopLearning() override { m_learn.SetEnabled(false); }

private:
  void AddModelObjects();

  IMIDIActionTriggerSetting& m_setting;
  std::string m_title;
  TLearnSwitch<CMIDITriggerLearner, IMIDIActionTriggerSetting> m_learn;
};

} // namespace Korva::Audio::Plugin
