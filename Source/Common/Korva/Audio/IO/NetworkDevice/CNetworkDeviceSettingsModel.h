#pragma once

#include <map>
#include <string>
#include <vector>

namespace Korva::Audio::IO {

class CNetworkAudioDevice;

// The model behind the network device's settings dialog: its values by the
// ids the dialog's controls use ("nickname", "rcv_port", ...), copied from
// the device when the dialog opens and back into it when it closes after a
// change, the "dirty" mark that tells a change from a mere look, and which
// rows the dialog shows. Main thread.
class CNetworkDeviceSettingsModel
{
public:
  // Copies the device's settings in; "dirty" is 0 afterwards.
  void LoadFrom(const CNetworkAudioDevice& device);
  // A control changed a value. Every value but "rcv_enabled" and
  // "drift_comp_enabled" marks the model dirty; unknown ids are ignored.
  void SetValue(const std::string& id, double value);
  void SetText(const std::string& id, const std::string& text);
  double GetValue(const std::string& id) const;
  std::string GetText(const std::string& id) const;
  bool IsDirty() const { return GetValue("dirty") != 0; }
  // "Cancel" clears the mark; "Ok" and the close box keep it.
  void Cancel() { m_values["dirty"] = 0; }
  // Copies the values back when dirty; answers whether it did (the caller
  // then notifies the device's settings event).
  bool ApplyTo(CNetworkAudioDevice& device) const;
  // The dialog's conditional rows and cells.
  bool IsVisible(const std::string& row) const;

  // The ids of the numbers and of the texts, in the order the device's
  // settings are applied ("dirty" and the capability flags first).
  static const std::vector<std::string>& GetValueIds();
  static const std::vector<std::string>& GetTextIds();
  // Whether opening the dialog copies this value into its controls: a
  // setting behind a capability the device lacks keeps the control's own
  // default.
  bool IsCopiedIn(const std::string& id) const;
  // Whether closing reads this value back (the capability flags are not).
  static bool IsReadBack(const std::string& id);

  // Numbers the controls hold are rounded to the nearest integer, halves
  // away from zero.
  static int Round(double value);

private:
  std::map<std::string, double> m_values;
  std::map<std::string, std::string> m_texts;
};

} // namespace Korva::Audio::IO
