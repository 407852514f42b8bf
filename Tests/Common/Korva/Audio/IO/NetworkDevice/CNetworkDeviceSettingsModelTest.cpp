/*
 * Edits a device's settings through a model addressed by string ids, with no dialog involved.
 * LoadFrom takes the values from a device, SetValue and SetText change them in the model alone,
 * and ApplyTo writes them to the device and answers whether it had anything to write. Each test
 * loads from its own device before it edits, since IsDirty and ApplyTo judge edits against that
 * load.
 */
#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioDevice.h"
#include "Korva/Audio/IO/NetworkDevice/CNetworkDeviceSettingsModel.h"
#include "Korva/Core/Events/ICommand.h"

#include <gtest/gtest.h>

namespace Korva::Audio::IO {
namespace {

TEST(CNetworkDeviceSettingsModelTest, OpeningAndClosingUntouchedChangesNothing)
{
  CNetworkAudioDevice device(nullptr);
  // 9100 is not the default port (8080), so reading it back shows that the value came from this
  // device.
  device.SetServerPort(9100);
  CNetworkDeviceSettingsModel model;
  model.LoadFrom(device);
  EXPECT_FALSE(model.IsDirty());
  EXPECT_EQ(model.GetValue("rcv_port"), 9100);
  EXPECT_EQ(model.GetText("nickname"), device.GetDisplayName());
  EXPECT_FALSE(model.ApplyTo(device)) << "no change: no settings event";
}

TEST(CNetworkDeviceSettingsModelTest, EditsApplyRoundedAndCancelDropsThem)
{
  CNetworkAudioDevice device(nullptr);
  CNetworkDeviceSettingsModel model;
  model.LoadFrom(device);
  model.SetValue("rcv_port", 9000.5);
  model.SetValue("send_compression", 3.4);
  model.SetValue("send_scope", 1);
  model.SetText("send_hostname", "studio.example");
  ASSERT_TRUE(model.IsDirty());
  model.Cancel();
  EXPECT_FALSE(model.ApplyTo(device));
  EXPECT_EQ(device.GetServerPort(), 8080);

  // Cancel leaves the edited values in the model and only keeps ApplyTo from writing them. This
  // one new edit makes ApplyTo write the earlier ones as well: compression 3.4 arrives as 3, along
  // with the scope and the host name.
  model.SetValue("rcv_port", 9001.5);
  ASSERT_TRUE(model.ApplyTo(device));
  EXPECT_EQ(device.GetServerPort(), 9002) << "halves round away from zero";
  EXPECT_EQ(device.GetClientAudioCompression(), 3);
  EXPECT_FALSE(device.IsLocalClient());
  EXPECT_EQ(device.GetClientHostName(), "studio.example");
}

TEST(CNetworkDeviceSettingsModelTest, QuietValuesAndVisibility)
{
  CNetworkAudioDevice device(nullptr);
  CNetworkDeviceSettingsModel model;
  model.LoadFrom(device);
  model.SetValue("rcv_enabled", 0);
  model.SetValue("drift_comp_enabled", 1);
  EXPECT_FALSE(model.IsDirty()) << "these two alone do not make the dialog dirty";

  model.LoadFrom(device);
  EXPECT_FALSE(model.IsVisible("upnp_row"));
  // Visibility follows the model's unsaved value at once; ApplyTo is not needed.
  model.SetValue("rcv_scope", 1);
  EXPECT_TRUE(model.IsVisible("upnp_row"));
  model.SetValue("rcv_scope", 0);
  EXPECT_FALSE(model.IsVisible("upnp_row"));
  // This system's device has no capability flags set.
  for (const char* hidden : {"buffer_size_cell", "drift_comp_row", "rcv_enabled_check_box"})
    EXPECT_FALSE(model.IsVisible(hidden)) << hidden;
  EXPECT_FALSE(model.IsVisible("hostname_row"));
  model.SetValue("send_scope", 1);
  EXPECT_TRUE(model.IsVisible("hostname_row"));
  // An unknown id is no error: the write is dropped and the read gives 0.
  model.SetValue("unknown_id", 5);
  EXPECT_EQ(model.GetValue("unknown_id"), 0.0);
}

} // namespace
} // namespace Korva::Audio::IO
