/*
 * Holds a copy of the network device's settings in two maps, numbers and texts, while a dialog
 * edits them. LoadFrom fills the maps and must come first, because the capability flags it stores
 * steer IsCopiedIn and IsVisible. SetValue and SetText change the copy and raise "dirty", and
 * ApplyTo writes to the device only while that mark is set. The device itself stays untouched in
 * between.
 */
#include "Korva/Audio/IO/NetworkDevice/CNetworkDeviceSettingsModel.h"

#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioDevice.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::IO {

namespace {
// Changing one of these alone does not make the dialog dirty.
bool IsQuietValue(const std::string& id)
{
  // "dirty" has to be quiet too: otherwise SetValue("dirty", 0) on a dirty model would count as a
  // change and set the mark straight back to 1.
  return id == "rcv_enabled" || id == "drift_comp_enabled" || id == "dirty";
}

bool IsKnownValue(const std::string& id)
{
  const std::vector<std::string>& ids = CNetworkDeviceSettingsModel::GetValueIds();
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}
} // namespace

const std::vector<std::string>& CNetworkDeviceSettingsModel::GetValueIds()
{
  // SetValue drops ids that are not in this list, so a new number has to be added here as well as
  // in LoadFrom and ApplyTo.
  static const std::vector<std::string> kIds = {
      "dirty",        "has_buffer_size",  "has_drift_comp",     "can_disable_server", "rcv_enabled",
      "rcv_scope",    "rcv_port",         "rcv_resampling_quality", "rcv_upnp_enabled", "send_enabled",
      "send_compression", "send_scope",   "send_port",          "buffer_size",        "drift_comp_enabled"};
  return kIds;
}

const std::vector<std::string>& CNetworkDeviceSettingsModel::GetTextIds()
{
  // SetText compares against its own two ids and does not read this list, so a new text must be
  // added in both places.
  static const std::vector<std::string> kIds = {"nickname", "send_hostname"};
  return kIds;
}

bool CNetworkDeviceSettingsModel::IsCopiedIn(const std::string& id) const
{
  // These answers rest on the flags LoadFrom stored. Before it has run the flags read as 0, and
  // the three settings below count as not copied in.
  if (id == "rcv_enabled")
    return GetValue("can_disable_server") != 0;
  if (id == "buffer_size")
    return GetValue("has_buffer_size") != 0;
  if (id == "drift_comp_enabled")
    return GetValue("has_drift_comp") != 0;
  return true;
}

bool CNetworkDeviceSettingsModel::IsReadBack(const std::string& id)
{
  return id != "has_buffer_size" && id != "has_drift_comp" && id != "can_disable_server";
}

int CNetworkDeviceSettingsModel::Round(double value)
{
  return static_cast<int>(std::round(value));
}

void CNetworkDeviceSettingsModel::LoadFrom(const CNetworkAudioDevice& device)
{
  // Starting empty keeps nothing from an earlier load, including its dirty mark.
  m_values.clear();
  m_texts.clear();
  m_texts["nickname"] = device.GetDisplayName();
  m_values["can_disable_server"] = device.CanDisableServer() ? 1 : 0;
  // A server that cannot be disabled counts as enabled, which keeps the rows that depend on
  // "rcv_enabled" visible.
  m_values["rcv_enabled"] = 1;
  if (device.CanDisableServer())
    m_values["rcv_enabled"] = device.IsServerEnabled() ? 1 : 0;
  m_values["rcv_scope"] = device.IsLocalServer() ? 0 : 1;
  m_values["rcv_port"] = device.GetServerPort();
  m_values["rcv_resampling_quality"] = device.GetServerResamplingQuality();
  m_values["rcv_upnp_enabled"] = device.IsServerUpnpEnabled() ? 1 : 0;
  m_values["send_enabled"] = device.IsClientEnabled() ? 1 : 0;
  m_values["send_scope"] = device.IsLocalClient() ? 0 : 1;
  m_values["send_port"] = device.GetClientPort();
  m_texts["send_hostname"] = device.GetClientHostName();
  m_values["send_compression"] = device.GetClientAudioCompression();
  m_values["has_buffer_size"] = device.HasPreferredBufferSize() ? 1 : 0;
  // Placeholder for a device without a preferred buffer size; ApplyTo asks the device again and
  // does not write it back in that case.
  m_values["buffer_size"] = 128;
  if (device.HasPreferredBufferSize())
    m_values["buffer_size"] = device.GetPreferredBufferSize();
  m_values["has_drift_comp"] = device.HasDriftCompensation() ? 1 : 0;
  m_values["drift_comp_enabled"] = 0;
  if (device.HasDriftCompensation())
    m_values["drift_comp_enabled"] = device.IsDriftCompensationEnabled() ? 1 : 0;
  // Last, so that copying the values in is no change.
  m_values["dirty"] = 0;
}

void CNetworkDeviceSettingsModel::SetValue(const std::string& id, double value)
{
  if (!IsKnownValue(id))
    return;
  // Read before the store below, or the comparison would see the new value on both sides.
  const double before = GetValue(id);
  m_values[id] = value;
  // The comparison uses the unrounded number and only ever raises the mark: going from 128 to 256
  // and back to 128 leaves the model dirty.
  if (value != before && !IsQuietValue(id))
    m_values["dirty"] = 1;
}

void CNetworkDeviceSettingsModel::SetText(const std::string& id, const std::string& text)
{
  if (id != "nickname" && id != "send_hostname")
    return;
  const bool changed = m_texts[id] != text;
  m_texts[id] = text;
  if (changed)
    m_values["dirty"] = 1;
}

double CNetworkDeviceSettingsModel::GetValue(const std::string& id) const
{
  // A missing id reads as 0 and is not inserted, so a model that was never loaded is not dirty.
  const auto found = m_values.find(id);
  return found != m_values.end() ? found->second : 0.0;
}

std::string CNetworkDeviceSettingsModel::GetText(const std::string& id) const
{
  const auto found = m_texts.find(id);
  return found != m_texts.end() ? found->second : std::string();
}

bool CNetworkDeviceSettingsModel::ApplyTo(CNetworkAudioDevice& device) const
{
  // A change to a quiet value alone ends here; it reaches the device only along with a change that
  // set the mark. The mark is not cleared afterwards, so a second call would write everything
  // again.
  if (!IsDirty())
    return false;
  device.SetDisplayName(GetText("nickname"));
  // The optional settings are guarded by the device's own capabilities, not by the flags stored at
  // loading.
  if (device.CanDisableServer())
    device.SetServerEnabled(GetValue("rcv_enabled") != 0);
  // Scope 0 means local and 1 means remote, the reverse of LoadFrom's mapping; a control value of
  // 0.4 rounds to 0 and selects local.
  device.SetLocalServer(Round(GetValue("rcv_scope")) == 0);
  device.SetServerPort(Round(GetValue("rcv_port")));
  device.SetServerResamplingQuality(Round(GetValue("rcv_resampling_quality")));
  device.SetServerUpnpEnabled(Round(GetValue("rcv_upnp_enabled")) != 0);
  device.SetClientEnabled(Round(GetValue("send_enabled")) != 0);
  device.SetClientAudioCompression(Round(GetValue("send_compression")));
  device.SetLocalClient(Round(GetValue("send_scope")) == 0);
  device.SetClientPort(Round(GetValue("send_port")));
  device.SetClientHostName(GetText("send_hostname"));
  if (device.HasPreferredBufferSize())
    device.SetBufferSize(Round(GetValue("buffer_size")));
  if (device.HasDriftCompensation())
    device.SetDriftCompensation(GetValue("drift_comp_enabled") != 0);
  return true;
}

bool CNetworkDeviceSettingsModel::IsVisible(const std::string& row) const
{
  // Rows without a condition of their own fall through to the end and are shown.
  if (row == "buffer_size_cell")
    return GetValue("has_buffer_size") == 1;
  if (row == "rcv_enabled_check_box" || row == "rcv_enabled_button")
    return GetValue("can_disable_server") == 1;
  if (row == "rcv_from_cell")
    return GetValue("rcv_enabled") != 0;
  // Needs both conditions: with the server enabled, scope 1 shows the row and scope 0 hides it.
  if (row == "upnp_row")
    return GetValue("rcv_enabled") != 0 && GetValue("rcv_scope") == 1;
  if (row == "drift_comp_row")
    return GetValue("rcv_enabled") != 0 && GetValue("has_drift_comp") == 1;
  if (row == "send_to_cell")
    return GetValue("send_enabled") != 0;
  if (row == "hostname_row")
    return GetValue("send_enabled") != 0 && GetValue("send_scope") == 1;
  return true;
}

} // namespace Korva::Audio::IO
