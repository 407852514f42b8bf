// The network device's settings dialog on an Xvfb of the test's own: its
// window shows the skin's rows, the "UPnP Redirect:" row appears with a
// network server, and Return presses "Ok", which applies the edits. The
// pictures are saved under the build folder (NetworkDevice-settings*.png).
#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioDevice.h"
#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioDevicePrefsDialog.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Support/CX11ServerTest.h"
#include "Support/CX11WindowPicture.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace Korva::Audio::IO {
namespace {

class X11NetworkAudioDevicePrefsDialog : public Korva::Testing::CX11ServerTest
{
protected:
  void TearDown() override
  {
    dialog.reset();
    CX11ServerTest::TearDown();
  }
  Window Native() const { return static_cast<Window>(dialog->GetNativeWindow()->GetNativeHandle()); }
  // Saves the picture; answers its height and how many colours it has.
  std::pair<int, size_t> Save(const std::string& name)
  {
    const Korva::Testing::CX11WindowPicture picture(m_user, Native());
    EXPECT_TRUE(picture.IsValid());
    if (!picture.IsValid())
      return {0, 0};
    picture.SavePNG(std::string(KORVA_TEST_BINARY_DIR) + "/" + name);
    std::set<unsigned long> colours;
    for (int y = 0; y < picture.GetHeight(); y += 2)
      for (int x = 0; x < picture.GetWidth(); x += 2)
        colours.insert(picture.GetPixel(x, y));
    return {picture.GetHeight(), colours.size()};
  }

  CNetworkAudioDevice device{nullptr};
  std::unique_ptr<CNetworkAudioDevicePrefsDialog> dialog;
};

TEST_F(X11NetworkAudioDevicePrefsDialog, ShowsItsRowsAndTheUPnPRowWithANetworkServer)
{
  device.SetClientHostName("studio.example");
  dialog = std::make_unique<CNetworkAudioDevicePrefsDialog>(device);
  dialog->SetPosition(Core::C2DPoint(40, 40));
  ASSERT_TRUE(dialog->Create(static_cast<Platform::NativeGUI::INativeWindow*>(nullptr)));
  dialog->Show(true);
  Pump(8);
  const std::string title = m_server->Run("xprop -id " + std::to_string(Native()) + " WM_NAME");
  EXPECT_NE(title.find("Dravix Slave Settings"), std::string::npos) << title;
  const auto [height, colours] = Save("NetworkDevice-settings.png");
  EXPECT_GT(colours, 4u) << "the controls and their texts are drawn";

  dialog->FindParam("rcv_scope")->SetValue(1);
  dialog->FindParam("send_scope")->SetValue(1);
  Pump(8);
  const auto [taller, ignored] = Save("NetworkDevice-settings-network.png");
  EXPECT_GT(taller, height) << "the UPnP and host name rows take room";
  (void)ignored;
  // Return, typed as a user types it, presses "Ok": the edits apply.
  dialog->SetFocus(true);
  Pump();
  XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, XK_Return), True, 0);
  XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, XK_Return), False, 0);
  PumpUntil([&] { return !dialog->HasNativeWindow(); });
  EXPECT_FALSE(dialog->HasNativeWindow());
  EXPECT_FALSE(device.IsLocalServer());
  EXPECT_FALSE(device.IsLocalClient());
}
} // namespace
} // namespace Korva::Audio::IO
