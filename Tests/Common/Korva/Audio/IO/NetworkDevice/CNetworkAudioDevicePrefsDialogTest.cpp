// The network device's settings dialog on the off-screen back end: its
// built-in skin loads cleanly, opening copies the device in, the controls'
// values mark it dirty or not, "Ok", "Cancel" and the close box apply or
// drop the edits, and the conditional rows follow their values.
#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioDevice.h"
#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioDevicePrefsDialog.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"
#include "Korva/GUI/Interfaces/IButton.h"
#include "Korva/GUI/Resources/CDefaultButtonManager.h"
#include "Korva/Runtime/TInterfaceTraits.h"
#include "Platform/NativeGUI/Offscreen/COffscreenGUI.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Korva::Audio::IO {
namespace {
namespace NG = Platform::NativeGUI;

// Turns each notification into an increment of an int owned by someone else, which must outlive
// the command.
class CCountingCommand : public Core::ICommand
{
public:
  explicit CCountingCommand(int& count) : m_count(count) {}
  void Execute() override { ++m_count; }

private:
  int& m_count;
};

class NetworkAudioDevicePrefsDialog : public ::testing::Test
{
protected:
  // The values differ from a new device's (port 8080, compression 1), so a dialog showing defaults
  // instead of the device's settings would be noticed. The listener is added last to keep these
  // setters out of the count.
  void SetUp() override
  {
    device.SetServerPort(9100);
    device.SetClientHostName("studio.example");
    device.SetClientAudioCompression(2);
    device.GetSettingsChangedEvent()->AddListener(&counter);
  }
  // The order matters. The dialog refers to the device and goes first, and the listener is taken
  // off before the members are destroyed: counter is declared after device and so dies before it,
  // which would leave the event holding a dead pointer.
  void TearDown() override
  {
    dialog.reset();
    device.GetSettingsChangedEvent()->RemoveListener(&counter);
  }
  // May be called repeatedly in one test; the assignment destroys the previous dialog after the
  // new one is constructed. A failed ASSERT leaves only this helper, not the test that called it.
  void Open()
  {
    dialog = std::make_unique<CNetworkAudioDevicePrefsDialog>(device);
    ASSERT_TRUE(dialog->Create(static_cast<NG::INativeWindow*>(nullptr)));
    dialog->Show(true);
  }
  // Uses EXPECT because ASSERT needs a function returning void. An unknown id yields -1, which
  // none of the values expected in these tests equals.
  double Value(const char* id)
  {
    DataModel::ICaptureParam* param = dialog->FindParam(id);
    EXPECT_NE(param, nullptr) << id;
    return param != nullptr ? param->GetValue() : -1;
  }
  void Set(const char* id, double value)
  {
    DataModel::ICaptureParam* param = dialog->FindParam(id);
    ASSERT_NE(param, nullptr) << id;
    param->SetValue(value);
  }
  void SetText(const char* id, const char* text)
  {
    DataModel::ICaptureString* string = dialog->FindString(id);
    ASSERT_NE(string, nullptr) << id;
    string->SetValue(text);
  }
  // Runs a skin action by its id, without going through a button. The static_cast holds only
  // because GetInterface is asked for the id of that same interface; the type in both places must
  // change together.
  void RunAction(const char* id)
  {
    Runtime::IDynamicObject* object = dialog->GetSkinWidget().GetModel().GetObjects().GetObject(id);
    ASSERT_NE(object, nullptr) << id;
    auto* action = static_cast<DataModel::Objects::IConstAction*>(
        object->GetInterface(Runtime::TInterfaceTraits<DataModel::Objects::IConstAction>::GetInterfaceId()));
    ASSERT_NE(action, nullptr) << id;
    action->Execute();
  }
  // The close the skin asked for runs once the script is over.
  void FinishClosing()
  {
    // Closing is finished by work on the main run loop, which no one else turns in a test. Ten
    // turns at most are given, so that a dialog that stays open fails the check below instead of
    // hanging the test.
    for (int turn = 0; turn < 10 && dialog->HasNativeWindow(); ++turn)
      NG::CRunLoop::GetMain().DispatchPending();
    EXPECT_FALSE(dialog->HasNativeWindow());
  }

  // Declared first and so destroyed last, after the counter and the dialog that refer to it.
  CNetworkAudioDevice device{nullptr};
  int notified = 0;
  CCountingCommand counter{notified};
  std::unique_ptr<CNetworkAudioDevicePrefsDialog> dialog;
};

// Ids with rcv_ show the device's server side and those with send_ its client side: rcv_port reads
// 9100 from SetServerPort, and send_compression reads 2 from SetClientAudioCompression.
TEST_F(NetworkAudioDevicePrefsDialog, OpensWithTheSkinsTitleAndTheDevicesSettings)
{
  Open();
  ASSERT_TRUE(dialog->GetSkinWidget().IsLoaded());
  EXPECT_EQ(dialog->GetSkinWidget().GetLastLoadErrorCount(), 0);
  EXPECT_EQ(dialog->GetTitle(), std::string("Dravix Slave Settings"));
  EXPECT_EQ(dialog->GetSkinWidget().GetSize().width, 320);
  EXPECT_EQ(Value("rcv_port"), 9100);
  EXPECT_EQ(Value("send_compression"), 2);
  EXPECT_EQ(Value("send_enabled"), 1);
  EXPECT_EQ(Value("send_scope"), 0);
  EXPECT_EQ(std::string(dialog->FindString("send_hostname")->GetValue()), "studio.example");
  EXPECT_EQ(std::string(dialog->FindString("nickname")->GetValue()), device.GetDisplayName());
  EXPECT_EQ(Value("dirty"), 0) << "copying in is no change";
}

// Each control's value, changed alone in a freshly opened dialog.
TEST_F(NetworkAudioDevicePrefsDialog, ChangesMarkTheDialogDirtyExceptTheTwoQuietOnes)
{
  struct SCase
  {
    const char* id;
    double value; // a text case when negative
    const char* text;
    bool dirty;
  };
  const SCase cases[] = {
      {"nickname", -1, "Studio B", true},
      {"send_hostname", -1, "10.0.0.9", true},
      {"buffer_size", 256, nullptr, true},
      {"rcv_scope", 1, nullptr, true},
      {"rcv_port", 9200, nullptr, true},
      {"rcv_resampling_quality", 2, nullptr, true},
      {"rcv_upnp_enabled", 1, nullptr, true},
      {"send_enabled", 0, nullptr, true},
      {"send_scope", 1, nullptr, true},
      {"send_port", 9300, nullptr, true},
      {"send_compression", 5, nullptr, true},
      {"rcv_enabled", 0, nullptr, false},
      {"drift_comp_enabled", 1, nullptr, false},
  };
  // A dialog that is already dirty would hide whether the next control marks it, hence a new one
  // for each row. A row's value must also differ from the one the device holds, as 9200 does from
  // 9100, or nothing would change.
  for (const SCase& test : cases)
  {
    SCOPED_TRACE(test.id);
    Open();
    if (test.value < 0)
      SetText(test.id, test.text);
    else
      Set(test.id, test.value);
    EXPECT_EQ(Value("dirty"), test.dirty ? 1 : 0);
    dialog.reset();
  }
}

// With dirty at 0 the Apply action only closes the dialog, so listeners are not told of a change
// that did not happen.
TEST_F(NetworkAudioDevicePrefsDialog, OkWithoutChangesLeavesTheDeviceAndFiresNothing)
{
  Open();
  RunAction("Apply"); // what "Ok" runs
  FinishClosing();
  EXPECT_EQ(notified, 0);
  EXPECT_EQ(device.GetServerPort(), 9100);
}

TEST_F(NetworkAudioDevicePrefsDialog, OkAppliesTheEditsRoundedAndNotifiesOnce)
{
  Open();
  // A fractional value shows that the port is rounded and not cut off, which would give 9001.
  Set("rcv_port", 9001.5);
  Set("send_scope", 1);
  Set("send_compression", 4);
  SetText("send_hostname", "10.1.2.3");
  SetText("nickname", "Studio B");
  RunAction("Apply");
  FinishClosing();
  // Five settings were edited, yet listeners run once for the whole set and not once per setter.
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(device.GetServerPort(), 9002) << "halves round away from zero";
  EXPECT_FALSE(device.IsLocalClient());
  EXPECT_EQ(device.GetClientAudioCompression(), 4);
  EXPECT_EQ(device.GetClientHostName(), "10.1.2.3");
  EXPECT_EQ(device.GetDisplayName(), "Studio B");
  EXPECT_TRUE(device.IsServerEnabled()) << "without the capability the server stays enabled";
}

TEST_F(NetworkAudioDevicePrefsDialog, ReturnPressesOk)
{
  Open();
  GUI::IButton* ok = dialog->GetDefaultButtonManager().GetDefaultButton();
  ASSERT_NE(ok, nullptr) << "the skin's default button is the window's";
  Set("send_port", 9400);
  ok->Click(); // what the window does with a Return no view took
  FinishClosing();
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(device.GetClientPort(), 9400);
}

// Both halves make the same edit, so the way of closing alone decides the outcome. The count runs
// on through the test: still 0 after Cancel, then 1 after the close box.
TEST_F(NetworkAudioDevicePrefsDialog, CancelDropsTheEditsAndTheCloseBoxKeepsThem)
{
  Open();
  Set("rcv_port", 9500);
  RunAction("Cancel");
  FinishClosing();
  EXPECT_EQ(notified, 0);
  EXPECT_EQ(device.GetServerPort(), 9100);

  Open();
  Set("rcv_port", 9500);
  // Applies the edits before it returns, so the checks follow directly without turning the run
  // loop.
  dialog->Close();
  EXPECT_EQ(notified, 1) << "closed by the window's own control, a dirty dialog applies";
  EXPECT_EQ(device.GetServerPort(), 9500);
}

// An id ending in .display reads a widget's visibility through the same lookup as a control's
// value, 1 for shown and 0 for hidden. A scope of 0 means this machine and 1 the network, and each
// Set must update the dependent rows at once.
TEST_F(NetworkAudioDevicePrefsDialog, RowsFollowTheirValues)
{
  Open();
  // This system's device has every capability flag off.
  for (const char* hidden : {"buffer_size_cell.display", "drift_comp_row.display", "rcv_enabled_check_box.display",
                             "rcv_enabled_button.display", "upnp_row.display", "hostname_row.display"})
    EXPECT_EQ(Value(hidden), 0) << hidden;
  EXPECT_EQ(Value("rcv_from_cell.display"), 1);
  EXPECT_EQ(Value("send_to_cell.display"), 1);
  Set("rcv_scope", 1);
  EXPECT_EQ(Value("upnp_row.display"), 1) << "a network server offers the UPnP redirect";
  Set("rcv_scope", 0);
  EXPECT_EQ(Value("upnp_row.display"), 0);
  Set("send_scope", 1);
  EXPECT_EQ(Value("hostname_row.display"), 1);
  Set("send_enabled", 0);
  EXPECT_EQ(Value("send_to_cell.display"), 0);
}

TEST_F(NetworkAudioDevicePrefsDialog, ShowSettingsDialogRunsItModally)
{
  ASSERT_TRUE(device.HasSettingsDialog());
  // The modal loop runs what is posted to it, as a user's edits.
  NG::COffscreenGUI& gui = NG::COffscreenGUI::GetInstance();
  const int windows = gui.GetWindowCount();
  int shown = 0;
  // Has to be posted before the call below, which blocks in the modal loop; the loop then runs the
  // lambda while the dialog is up. Capturing by reference works because the locals outlive that
  // call.
  gui.Post([&] { shown = gui.GetWindowCount() - windows; });
  device.ShowSettingsDialog(nullptr);
  EXPECT_EQ(shown, 1) << "the dialog's window while the modal loop runs";
  EXPECT_EQ(gui.GetWindowCount(), windows) << "the dialog is gone when the call returns";
  EXPECT_EQ(notified, 0);
}
} // namespace
} // namespace Korva::Audio::IO
