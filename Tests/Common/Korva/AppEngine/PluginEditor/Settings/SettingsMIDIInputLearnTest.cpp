// Learning in the settings dialog through the plug-in's own MIDI input: a
// controller and a note reach the plug-in in a block, the framework keeps
// the last message, a timer proxy hands it to the GUI thread, and the
// learning row's record (the dialog's copy) takes it, its widgets
// following.
#include "Common/Korva/Audio/Plugin/CTestPluginHost.h"
#include "Korva/AppEngine/PluginEditor/Settings/CPluginSettingsDialog.h"
#include "Korva/AppEngine/PluginEditor/Settings/CSettingsParamsView.h"
#include "Korva/Core/Values/TValue.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "Korva/Audio/Plugin/Atomics/CConstMIDICCMessageTimerProxy.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIController.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamCheckBox.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamDropDownList.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamTextEditBox.h"
#include "Korva/System/Invokers/ITimerProvider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Korva::Audio::Plugin {
namespace {

// Drops every registration, so no timer ever fires and the test itself decides when the proxy
// passes a message on, by calling OnTimer.
class CTickedTimers : public System::ITimerProvider
{
public:
  void AddTimer(int, Core::ICommand*) override {}
  void RemoveTimer(Core::ICommand*, bool) override {}
};

TEST(SettingsMIDIInputLearn, AControllerAndANoteThroughThePluginsInputFillTheLearningRow)
{
  Testing::CTestHost host;
  CTickedTimers timers;
  CMIDIController& controller = host.internals.GetMIDIController();
  // Sits between the controller's last message and the dialog: the dialog listens to the proxy,
  // not to the controller's item.
  CConstMIDICCMessageTimerProxy lastMessage(controller.GetLastMessageItem(), timers);
  CSettingsParamsView inputs(&host.processor.GetParameters());
  CInputMIDICCSettings copies;
  // The copy gets as many records as the controller has before the values are copied over, record
  // by record.
  copies.SetSize(controller.GetInputCCSettings().GetCount());
  CopyMIDICCSettings(controller.GetInputCCSettings(), copies);
  // Left without parameters, with an equally empty settings list below, since the test is only
  // about inputs.
  CSettingsParamsView outputs;
  COutputMIDICCSettings noOutputs;
  DataModel::CCaptureText skin("");
  Core::TValue<bool> sendMIDI;
  sendMIDI.SetValue(false);
  CPluginSettingsDialog dialog(lastMessage, skin, inputs, copies, outputs, noOutputs, nullptr, nullptr, nullptr,
                               nullptr, &sendMIDI);
  dialog.SetSkinSelectionEnabled(false);
  ASSERT_TRUE(dialog.Open(nullptr, "Settings"));
  // The test learns on row 1, so at least two rows must be shown.
  ASSERT_GE(dialog.GetInputPage(0).GetShownRowCount(), 2);
  const auto& row = dialog.GetInputPage(0).GetRow(1);
  // Clicked once for both messages: the row goes on learning after the first, and the second
  // replaces what it took.
  row.learn->Click();

  // The two messages differ in kind, channel and number, so a value left over from the controller
  // would fail the checks for the note.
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
    // The order counts: the message is queued, the block carries it into the plug-in, and only
    // then does OnTimer have something new to hand on.
    host.Run(0.0f);
    lastMessage.OnTimer();
    EXPECT_EQ(copies.GetAt(1)->GetChannel(), m.channel);
    EXPECT_EQ(copies.GetAt(1)->GetNumber(), m.number);
    // The record is checked first and then the widgets, since either could change without the
    // other.
    EXPECT_EQ(std::string(row.channel->GetTextControl().GetValue()), std::to_string(m.channel));
    EXPECT_EQ(std::string(row.number->GetTextControl().GetValue()), std::to_string(m.number));
    EXPECT_EQ(row.type->GetItemText(row.type->GetSelectedIndex()), m.type);
  }
  // 61 is the note learnt last, which the copy now holds; the controller's own record must not
  // have it, as nothing has copied the values back.
  EXPECT_NE(controller.GetInputCCSettings().GetAt(1)->GetNumber(), 61) << "only the dialog's copy learnt";
  dialog.Close();
}

} // namespace
} // namespace Korva::Audio::Plugin
