// Learning through the plug-in's own MIDI input: a controller or a note
// reaches the plug-in in a block, the framework stores it as the last
// message, a timer proxy hands it to the GUI thread, and the control setup
// dialog's learner fills the parameter's setting, which its fields show.
#include "SetupDialogTestSupport.h"

#include "Common/Korva/Audio/Plugin/CTestPluginHost.h"
#include "Korva/AppEngine/PluginEditor/ControlSetup/CGUIControlSetupDialog.h"
#include "Korva/Audio/Plugin/Atomics/CConstMIDICCMessageTimerProxy.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamCheckBox.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamDropDownList.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamTextEditBox.h"

#include <gtest/gtest.h>

#include <string>

namespace Korva::Audio::Plugin {
namespace {
namespace GW = DataModel::GUIWidgets;

// Timers the test ticks itself.
class CTickedTimers : public System::ITimerProvider
{
public:
  void AddTimer(int, Core::ICommand* command) override { commands.push_back(command); }
  void RemoveTimer(Core::ICommand* command, bool deleteIt) override
  {
    std::erase(commands, command);
    if (deleteIt)
      delete command;
  }
  std::vector<Core::ICommand*> commands;
};

TEST(MIDIInputLearn, AControllerAndANoteThroughThePluginsInputFillTheSettingTheDialogShows)
{
  Testing::CTestHost host;
  CTickedTimers timers;
  CConstMIDICCMessageTimerProxy lastMessage(host.internals.GetMIDIController().GetLastMessageItem(), timers);
  IMIDICCSetting& setting = host.InputSetting(0);
  Testing::CCountingCapture capture;
  CGUIControlSetupDialog dialog(setting, lastMessage, host.Param(1).GetInfo(), capture, false);
  ASSERT_TRUE(dialog.Create(static_cast<Testing::NG::INativeWindow*>(nullptr)));
  dynamic_cast<GW::CGUISysParamCheckBox&>(*dialog.GetControl("learn")).Click();
  ASSERT_TRUE(dialog.IsLearning());

  const struct
  {
    bool note;
    int channel, number;
    const char* type;
  } messages[] = {{false, 3, 74, "CC"}, {true, 10, 61, "Note Velocity"}};
  for (const auto& m : messages)
  {
    if (m.note)
      host.AddNoteOn(m.channel, m.number, 100);
    else
      host.AddCC(m.channel, m.number, 64);
    host.Run(0.0f);
    lastMessage.OnTimer();
    EXPECT_EQ(setting.GetChannel(), m.channel);
    EXPECT_EQ(setting.GetNumber(), m.number);
    Testing::PumpMainLoop(80);
    EXPECT_EQ(std::string(dynamic_cast<GW::CGUISysParamTextEditBox&>(*dialog.GetControl("channel")).GetTextValue().GetValue()),
              std::to_string(m.channel));
    EXPECT_EQ(std::string(dynamic_cast<GW::CGUISysParamTextEditBox&>(*dialog.GetControl("number")).GetTextValue().GetValue()),
              std::to_string(m.number));
    auto& type = dynamic_cast<GW::CGUISysParamDropDownList&>(*dialog.GetControl("type"));
    EXPECT_EQ(type.GetItemText(type.GetSelectedIndex()), m.type);
  }
  dialog.Close();
}

} // namespace
} // namespace Korva::Audio::Plugin
